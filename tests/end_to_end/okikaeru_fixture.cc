/*
 * Runs the program as a child process in the test's directory, or on a small tmpfs mounted beneath
 * it, and handles files there by short name. Arguments are passed as separate strings after the
 * program path, so no shell quoting applies. MountDisk must come before RunOnDisk, as it sets the
 * disk's path. The two free functions build the expected report and the pair file's bytes.
 */
#include "tests/end_to_end/okikaeru_fixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace okikaeru_test {

test_support::ProgramResult Okikaeru::Run(const std::vector<std::string>& args,
                                          const std::string& input) {
  std::vector<std::string> argv = {OKIKAERU_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgram(argv, input, dir_->path());
}

test_support::ProgramResult Okikaeru::RunApart(
    const std::vector<std::string>& args, const std::string& input,
    const std::string& locale) {
  std::vector<std::string> argv = {OKIKAERU_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgramApart(argv, input, dir_->path(), locale);
}

void Okikaeru::Put(const std::string& name, const std::string& bytes) {
  test_support::WriteFileBytes(dir_->File(name), bytes);
}

std::string Okikaeru::Get(const std::string& name) const {
  return test_support::ReadFileBytes(dir_->File(name));
}

bool Okikaeru::Has(const std::string& name) const {
  return test_support::FileExists(dir_->File(name));
}

// The directory must exist before the mount. The skip returns only from this function, so a
// caller's SetUp continues, but the test body does not run.
void OkikaeruOnSmallDisk::MountDisk(const std::string& size) {
  disk_ = Path("disk");
  std::filesystem::create_directory(disk_);
  mount_ = std::make_unique<test_support::ScratchMount>(disk_, size);
  if (!mount_->ok()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  }
}

test_support::ProgramResult OkikaeruOnSmallDisk::RunOnDisk(
    const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv = {OKIKAERU_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgram(argv, input, disk_);
}

std::string ReportOf(int number, const std::string& name) {
  return "ERR     = " + std::to_string(number) + " \nFilename=" + name +
         "\nSTEP    = 0 \nｴﾗｰ ﾃﾞｽ｡OK? \n";
}

// Texts alternate search and replacement and are written unquoted: {"a", "bb"} gives "a\r\nbb\r\n"
// and then two empty lines.
std::string PairFile(const std::vector<std::string>& texts) {
  std::string file;
  for (const auto& text : texts) {
    file += text + "\r\n";
  }
  return file + "\r\n\r\n";
}

}  // namespace okikaeru_test
