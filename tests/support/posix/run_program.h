#ifndef TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_
#define TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
  // Its standard error where that is kept apart (RunProgramApart); else
  // standard error is in `output`.
  std::string error;
};

// The full path of a program found on PATH, or the empty text.
std::string FindProgram(const std::string& name);

// Runs `argv` (no shell) in directory `dir` with `input` on its standard
// input and LANG=C.UTF-8; gives its exit status and standard output.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::string& input, const std::string& dir);

// Runs `argv` as RunProgram does, with standard error kept apart and the
// locale `locale`: LC_ALL is set to it, LANG and the other LC_ variables
// are left out.
ProgramResult RunProgramApart(const std::vector<std::string>& argv,
                              const std::string& input, const std::string& dir,
                              const std::string& locale);

// A program started like RunProgram with its standard input left open, for
// a test that acts while it runs. Killed at the end if it still runs.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& argv, const std::string& dir);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Send(const std::string& input);
  // Reads its output until it holds `text` (true), it ends or `seconds`
  // pass (false). What was read is kept for Finish.
  bool WaitForOutput(const std::string& text, int seconds = 30);
  void CloseInput();
  // Sends it SIGKILL (when it still runs).
  void Kill();
  // Closes its input and waits for its end; one that has not ended within
  // `seconds` is killed (status 128 + 9).
  ProgramResult Finish(int seconds = 60);

 private:
  // Reads what the program wrote next into output_, waiting no later than
  // `deadline`: how many bytes, 0 at the end of its output, -1 when the
  // deadline passed first.
  int ReadBefore(std::chrono::steady_clock::time_point deadline);

  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_POSIX_RUN_PROGRAM_H_
