/*
 * Lets a test write input files, run the program at OKIKAERU_PATH and inspect the results, with
 * every file name resolved in the one directory that is also handed to RunProgram.
 */
#include "tests/utility/okikaeru_fixture.h"

#include <string>
#include <vector>

namespace okikaeru_test {

test_support::ProgramResult Okikaeru::Run(const std::vector<std::string>& args,
                                          const std::string& input) {
  std::vector<std::string> argv = {OKIKAERU_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgram(argv, input, dir_->path());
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

std::string ReportOf(int number, const std::string& name) {
  return "ERR     = " + std::to_string(number) + " \nFilename=" + name +
         "\nSTEP    = 0 \nｴﾗｰ ﾃﾞｽ｡OK? \n";
}

// Ends each text with CRLF and closes with two more, so {"a", "b"} gives "a\r\nb\r\n\r\n\r\n" and
// an empty list gives just the closing pair.
std::string PairFile(const std::vector<std::string>& texts) {
  std::string file;
  for (const auto& text : texts) {
    file += text + "\r\n";
  }
  return file + "\r\n\r\n";
}

}  // namespace okikaeru_test
