/*
 * Mounts, remounts and unmounts a tmpfs through shell commands judged by exit status; `mounted_`
 * keeps the first result, and without it nothing is unmounted.
 */
#include "tests/support/scratch_mount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test_support {

ScratchMount::ScratchMount(const std::string& dir, const std::string& size)
    : dir_(dir) {
  std::string command =
      "mount -t tmpfs -o size=" + size + " tmpfs '" + dir + "' >/dev/null 2>&1";
  mounted_ = std::system(command.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
  if (mounted_) {
    std::string command = "umount '" + dir_ + "' >/dev/null 2>&1";
    // A plain umount fails while something still uses the mount; the lazy one detaches it now and
    // finishes when the last use ends.
    if (std::system(command.c_str()) != 0) {
      std::string lazy = "umount -l '" + dir_ + "' >/dev/null 2>&1";
      if (std::system(lazy.c_str()) != 0) {
        ADD_FAILURE() << dir_ << " is left mounted";
      }
    }
  }
}

bool ScratchMount::MakeReadOnly() {
  std::string command = "mount -o remount,ro '" + dir_ + "' >/dev/null 2>&1";
  return mounted_ && std::system(command.c_str()) == 0;
}

}  // namespace test_support
