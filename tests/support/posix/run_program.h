#ifndef TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_
#define TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
};

// Runs `argv` (no shell) in directory `dir` with `input` on its standard
// input and LANG=C.UTF-8; gives its exit status and standard output.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::string& input, const std::string& dir);

}  // namespace test_support

#endif  // TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_
