#ifndef TESTS_DOS_FILES_FIXTURE_H_
#define TESTS_DOS_FILES_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "pc98/console.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/scripted_console.h"

namespace files_test {

// A scripted console installed for its lifetime; Take gives what was
// written since the last Take, "\n" for each line end.
class RecordingConsole : public test_support::ScriptedConsole {
 public:
  RecordingConsole() { pc98::InstallConsole(this); }
  ~RecordingConsole() override { pc98::InstallConsole(nullptr); }

  const std::string& written() const { return Transcript(); }
  std::string Take() { return TakeTranscript(); }
};

using test_support::ScratchMount;

// The Shift JIS form of a UTF-8 test literal.
std::string Sjis(std::string_view utf8);

// True when permission bits do not stop us (root): a directory without
// write permission still takes a new file.
bool PermissionsAreBypassed(const std::string& scratch_dir);

}  // namespace files_test

#endif  // TESTS_DOS_FILES_FIXTURE_H_
