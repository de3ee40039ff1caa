/*
 * Turns test literals into Shift JIS and probes, by trying it, whether permission bits bind the
 * current process.
 */
#include "tests/dos/files_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/sjis.h"

namespace files_test {
namespace fs = std::filesystem;

std::string Sjis(std::string_view utf8) {
  return test_support::Sjis(std::string(utf8));
}

bool PermissionsAreBypassed(const std::string& scratch_dir) {
  fs::path locked = fs::path(scratch_dir) / "locked-probe";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // The temporary stream closes by the end of the statement; only whether the file opened is kept.
  bool created = static_cast<bool>(std::ofstream(locked / "probe"));
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(locked);
  return created;
}

}  // namespace files_test
