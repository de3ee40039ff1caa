/*
 * Starts programs on pipes and collects their output and exit status. Spawn does the starting for
 * both styles of use: RunProgram and RunProgramApart hand the pipes to Converse, which runs the
 * exchange to its end, while RunningProgram keeps them open so that a test can send, wait and kill
 * in steps. In the second style output gathers in output_ through ReadBefore, and Finish hands it
 * over and reaps the process. The destructor kills and reaps a program that was not finished.
 */
#include "tests/support/posix/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {

namespace {

// Starts `argv` in `dir` with `locale_entry` for its locale (every LANG and
// LC_ variable else left out), its input and output on pipes; gives the pid
// and the test's ends of the pipes. Standard error goes to `*error` where
// that is given, else with the output.
int Spawn(const std::vector<std::string>& argv, const std::string& dir, int* in,
          int* out, int* error = nullptr,
          const std::string& locale_entry = "LANG=C.UTF-8") {
  // A program that ends without reading its input must not kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2];
  int out_pipe[2];
  int error_pipe[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the started program, apart from the copies dup2 makes
  // as 0, 1 and 2. A stray write end held there would keep its own input from ever ending.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      (error != nullptr && pipe2(error_pipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(
      &actions, error != nullptr ? error_pipe[1] : out_pipe[1], 2);
  // The directory changes before the program is executed, so a relative argv[0] is looked up from
  // dir. posix_spawn does not search PATH; FindProgram serves for that.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("LANG=", 0) != 0 && entry.rfind("LC_", 0) != 0) {
      env_strings.push_back(entry);
    }
  }
  env_strings.push_back(locale_entry);
  // The pointers are taken only once env_strings is complete, since a later push_back could move
  // the strings they point into.
  std::vector<char*> envp;
  for (auto& s : env_strings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) {
    argp.push_back(s.data());
  }
  argp.push_back(nullptr);

  pid_t pid;
  int rc =
      posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. If the test kept the write end of the output pipe,
  // reading would never reach the end of the output.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (error != nullptr) {
    close(error_pipe[1]);
  }
  // posix_spawn returns its error instead of setting errno. The test's own pipe ends are closed
  // before throwing, since no caller has received them yet.
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    if (error != nullptr) {
      close(error_pipe[0]);
    }
    throw std::runtime_error("spawn failed");
  }
  *in = in_pipe[1];
  *out = out_pipe[0];
  if (error != nullptr) {
    *error = error_pipe[0];
  }
  return pid;
}

// Exit code 3 gives 3; death by a signal gives 128 plus its number, so SIGKILL (9) gives 137, as
// shells report it.
int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds `input` to the program and reads its output (and standard error,
// where `error` is open) until both end; then waits for its end.
ProgramResult Converse(pid_t pid, int in, int out, int error,
                       const std::string& input) {
  ProgramResult result;
  std::size_t written = 0;
  bool input_open = true;
  // With nothing to send, the program sees the end of its input at once.
  if (input.empty()) {
    close(in);
    input_open = false;
  }
  std::string* into[2] = {&result.output, &result.error};
  int from[2] = {out, error};
  while (from[0] >= 0 || from[1] >= 0) {
    // poll skips negative descriptors and leaves their revents 0, so closed streams can keep their
    // places in the array.
    pollfd fds[3] = {{from[0], POLLIN, 0},
                     {from[1], POLLIN, 0},
                     {input_open ? in : -1, POLLOUT, 0}};
    int count = poll(fds, 3, -1);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // POLLERR means the program no longer reads; the write then fails, because SIGPIPE is ignored,
    // and the input is closed below.
    if (input_open && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      }
      if (n < 0 || written == input.size()) {
        close(in);
        input_open = false;
      }
    }
    for (int k = 0; k < 2; ++k) {
      // A hang-up can come while bytes are still in the pipe, so reading goes on until read gives
      // 0, and only then is the stream marked as ended with -1.
      if (from[k] >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        ssize_t n = read(from[k], buffer, sizeof buffer);
        if (n <= 0) {
          close(from[k]);
          from[k] = -1;
        } else {
          into[k]->append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
  }
  // The program may end or close its output before taking its whole input.
  if (input_open) {
    close(in);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = StatusOf(status);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::string& input, const std::string& dir) {
  int in = -1;
  int out = -1;
  const pid_t pid = Spawn(argv, dir, &in, &out);
  // An error descriptor of -1 counts as already ended, so result.error stays empty and standard
  // error arrives mixed into the output.
  return Converse(pid, in, out, -1, input);
}

ProgramResult RunProgramApart(const std::vector<std::string>& argv,
                              const std::string& input, const std::string& dir,
                              const std::string& locale) {
  int in = -1;
  int out = -1;
  int error = -1;
  // LC_ALL outranks LANG and the other LC_ variables, so this one entry settles the locale.
  const pid_t pid = Spawn(argv, dir, &in, &out, &error, "LC_ALL=" + locale);
  return Converse(pid, in, out, error, input);
}

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const std::string& dir) {
  pid_ = Spawn(argv, dir, &in_, &out_);
}

RunningProgram::~RunningProgram() {
  // Finish sets pid_ to -1 after reaping, which keeps this from signalling a process that is
  // already gone.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseInput();
  if (out_ >= 0) {
    close(out_);
  }
}

void RunningProgram::Send(const std::string& input) {
  std::size_t written = 0;
  // An interrupted write adds 0 and is tried again; another failure drops the rest of the input
  // without telling the caller.
  while (in_ >= 0 && written < input.size()) {
    ssize_t n = write(in_, input.data() + written, input.size() - written);
    if (n < 0 && errno != EINTR) {
      break;
    }
    written += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

// Appends one read's worth to output_ and gives its size, 0 at the end of the output or on a read
// error, and -1 when the deadline passes first. Callers rely on telling 0 from -1.
int RunningProgram::ReadBefore(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Worked out afresh after an interruption, so signals do not lengthen the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    pollfd ready{out_, POLLIN, 0};
    int count = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return -1;
    }
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      return 0;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return static_cast<int>(n);
  }
}

bool RunningProgram::WaitForOutput(const std::string& text, int seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The search covers the output gathered since the start, so text that came before this call
  // counts, and so does text split between two reads.
  while (output_.find(text) == std::string::npos) {
    if (ReadBefore(deadline) <= 0) {
      return false;
    }
  }
  return true;
}

// The process is not reaped here: pid_ stays set so that Finish or the destructor can still wait
// for it.
void RunningProgram::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
  }
}

void RunningProgram::CloseInput() {
  if (in_ >= 0) {
    close(in_);
    // The -1 makes a second call harmless, as when the destructor runs after Finish, and stops
    // Send from writing.
    in_ = -1;
  }
}

ProgramResult RunningProgram::Finish(int seconds) {
  CloseInput();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Reads to the end of the output before waiting, so a program blocked on a full pipe can go on
  // and exit. Past the deadline it is killed, and if the signal ends it the status is 137.
  for (int got = ReadBefore(deadline); got != 0; got = ReadBefore(deadline)) {
    if (got < 0) {
      kill(pid_, SIGKILL);
      break;
    }
  }
  ProgramResult result;
  result.output = std::move(output_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  result.status = StatusOf(status);
  return result;
}

// Gives the first match in PATH order, skipping empty entries, or an empty string when there is
// none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) {
      return dir + "/" + name;
    }
  }
  return "";
}

}  // namespace test_support
