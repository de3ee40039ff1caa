#ifndef TESTS_PLATFORM_FILES_FILES_FIXTURE_H_
#define TESTS_PLATFORM_FILES_FILES_FIXTURE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "tests/support/scratch_mount.h"

namespace files_test {

// A console that keeps what is written, "\n" for each line end; installed
// for its lifetime.
class RecordingConsole : public platform::ConsoleDevice {
 public:
  RecordingConsole() { platform::InstallConsole(this); }
  ~RecordingConsole() override { platform::InstallConsole(nullptr); }

  const std::string& written() const { return written_; }
  // What was written since the last Take.
  std::string Take() { return std::exchange(written_, {}); }

  void ClearScreen() override {}
  void WriteText(std::string_view text) override { written_ += text; }
  void WriteLineEnd() override { written_ += '\n'; }
  std::string ReadConsoleLine() override { return {}; }
  std::string PollKey() override { return "\r"; }
  int CursorRow() override { return 1; }
  int CursorColumn() override { return 1; }
  void PlaceCursor(int, int) override {}
  void PlaceCursor(int, int, bool, int, int) override {}
  void SetColor(int, int) override {}
  int CellCharacter(int, int) override { return 0; }

 private:
  std::string written_;
};

using test_support::ScratchMount;

// The Shift JIS form of a UTF-8 test literal.
std::string Sjis(std::string_view utf8);

// The names in a directory, sorted.
std::vector<std::string> Entries(const std::string& dir);

// True when permission bits do not stop us (root): a directory without
// write permission still takes a new file.
bool PermissionsAreBypassed(const std::string& scratch_dir);

}  // namespace files_test

#endif  // TESTS_PLATFORM_FILES_FILES_FIXTURE_H_
