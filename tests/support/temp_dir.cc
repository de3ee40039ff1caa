/*
 * Gives tests a scratch directory and small helpers to write, read, date and list files. TempDir
 * creates its directory on construction and deletes the whole tree on destruction. InTempDir also
 * changes the process's current directory, and its destructor goes back first, before the base
 * class removes the tree.
 */
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer; the finished name is
  // then kept.
  std::string pattern =
      std::string(base != nullptr ? base : "/tmp") + "/okikaeru-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

InTempDir::InTempDir() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path());
}

InTempDir::~InTempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}

bool SetLocalWriteTime(const std::string& path, int year, int month, int day,
                       int hour, int minute, int second) {
  struct tm local {};
  // struct tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out daylight saving time itself.
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::vector<std::string> EntryNames(const std::string& dir) {
  std::vector<std::string> names;
  // The iterator's order is unspecified, hence the sort; it skips "." and "..".
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
