/*
 * Spawns the remote in its own process group, then polls for its end, so the caller blocks for a
 * bounded time. Each path after a successful spawn ends with the child reaped or waitpid failing.
 */
#include "host/input_method_remote.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <array>

#include "host/retry.h"

extern char** environ;

namespace host {
namespace {

constexpr int kPatienceMs = 1000;
constexpr int kPollMs = 10;

}  // namespace

bool RunInputMethodRemote(const char* argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // A group of its own, so that a hung remote is killed with whatever it
  // started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP |
                                            POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETSIGMASK);
  // Group 0 makes the child's pid its group id, which the kill(-pid) below relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  // The mask is taken while the set is still empty, so the child starts with no signal blocked;
  // the same set is then filled for the default actions.
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &signals);

  char name[] = "fcitx5-remote";
  std::array<char, 3> option{};
  char* argv[3] = {name, nullptr, nullptr};
  if (argument != nullptr) {
    // Exactly two characters are copied, so "-o" becomes '-', 'o', 0; a longer option would be
    // cut.
    option = {argument[0], argument[1], '\0'};
    argv[1] = option.data();
  }
  pid_t pid;
  int spawned = posix_spawnp(&pid, name, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    return false;
  }

  int status = 0;
  for (int waited = 0;; waited += kPollMs) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (done < 0 && errno != EINTR) {
      return false;
    }
    // Only the pauses are counted: 100 of 10 ms reach the limit.
    if (waited >= kPatienceMs) {
      kill(-pid, SIGKILL);
      // SIGKILL cannot be ignored, so this blocking wait is short; it keeps the child from staying
      // a zombie.
      RetryInterrupted([&] { return waitpid(pid, &status, 0); });
      return false;
    }
    const timespec pause{0, kPollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace host
