/*
 * Gives file tests the host conditions they need: a size-limited tmpfs that can turn read-only,
 * Shift JIS text, sorted directory listings and a check whether permission bits hold. Mounting
 * runs through shell commands and depends on the rights of the process. A failed mount is
 * remembered in mounted_, which the later steps consult.
 */
#include "tests/platform/files/files_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/encoding.h"

namespace files_test {
namespace fs = std::filesystem;

ScratchMount::ScratchMount(const std::string& dir, const std::string& size)
    : dir_(dir) {
  std::string command =
      "mount -t tmpfs -o size=" + size + " tmpfs '" + dir + "' >/dev/null 2>&1";
  // Any status but zero leaves mounted_ false; then MakeReadOnly returns false and the destructor
  // unmounts nothing.
  mounted_ = std::system(command.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
  if (mounted_) {
    std::string command = "umount '" + dir_ + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      // A plain umount fails while something in the mount is in use. The lazy form detaches it at
      // once and finishes when the last user lets go.
      std::string lazy = "umount -l '" + dir_ + "' >/dev/null 2>&1";
      int ignored = std::system(lazy.c_str());
      (void)ignored;
    }
  }
}

bool ScratchMount::MakeReadOnly() {
  std::string command = "mount -o remount,ro '" + dir_ + "' >/dev/null 2>&1";
  return mounted_ && std::system(command.c_str()) == 0;
}

std::string Sjis(std::string_view utf8) {
  // Tests run in the C locale, which the platform takes for UTF-8.
  return platform::posix::FromHost(utf8);
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so callers could not compare the list without this.
  std::sort(names.begin(), names.end());
  return names;
}

bool PermissionsAreBypassed(const std::string& scratch_dir) {
  fs::path locked = fs::path(scratch_dir) / "locked-probe";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  bool created = static_cast<bool>(std::ofstream(locked / "probe"));
  // Write permission must return before the removal, which may have to delete the probe file
  // inside.
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(locked);
  return created;
}

}  // namespace files_test
