/*
 * Offers the host's fcitx5 input method to the program as a DOS device and a far entry point.
 * InstallHostInputMethod probes the remote once and installs both if it answers. The program reads
 * the entry's address from the device's control data, then calls that address with a far pointer
 * to a request, and KanjiEntry runs the remote to switch the input method on or off.
 */
#include "platform/host_input_method.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/dos_devices.h"
#include "platform/drivers.h"
#include "platform/registers.h"

extern char** environ;

namespace platform {
namespace {

// Far from the segments that RealModeBuffer hands out.
constexpr FarAddress kEntry{0xE800, 0x0000};
constexpr int kPatienceMs = 1000;
constexpr int kPollMs = 10;

// Runs fcitx5-remote with at most one argument; true when it exits 0.
bool RunRemote(const char* argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The remote can neither take keystrokes meant for the program nor write over its screen.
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
  posix_spawnattr_setpgroup(&attributes, 0);
  // A blocked mask and ignored signals survive exec, so the child gets an empty mask and the
  // default action for these three signals.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &signals);

  char name[] = "fcitx5-remote";
  std::array<char, 3> option{};
  char* argv[3] = {name, nullptr, nullptr};
  // Exactly two characters are copied, enough for options such as "-o"; a longer argument would be
  // cut.
  if (argument != nullptr) {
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
  // Polls without blocking and counts only the sleeps: after 100 pauses of 10 ms waited reaches
  // 1000 and the remote is given up.
  for (int waited = 0;; waited += kPollMs) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (done < 0 && errno != EINTR) {
      return false;
    }
    if (waited >= kPatienceMs) {
      // The negative number addresses the whole group, whose id is the child's pid because the
      // group was set to 0 above.
      kill(-pid, SIGKILL);
      // Collects the killed child so that no zombie stays behind; a signal merely restarts the
      // wait.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    const timespec pause{0, kPollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

class KanjiDevice : public CharacterDevice {
 public:
  std::uint16_t ReadControlData(std::uint16_t, std::span<std::uint8_t> buffer,
                                std::uint16_t& count) override {
    // The far address goes out offset first, low byte first: E800:0000 becomes 00 00 00 E8. A
    // buffer shorter than four bytes gets only the beginning, and count tells how much.
    const std::array<std::uint8_t, 4> data{
        LowByte(kEntry.offset), HighByte(kEntry.offset),
        LowByte(kEntry.segment), HighByte(kEntry.segment)};
    count = static_cast<std::uint16_t>(std::min(buffer.size(), data.size()));
    std::copy_n(data.begin(), count, buffer.begin());
    return 0;
  }
};

class KanjiEntry : public FarEntry {
 public:
  void Call(std::span<const std::uint16_t> stack) override {
    if (stack.size() < 2) {
      return;
    }
    // The stack holds the request's offset first and its segment second. The request is two
    // little-endian words, function and mode, so the bytes 01 00 read as 1.
    auto request = ResolveFarAddress({stack[1], stack[0]}, 4);
    const auto function =
        static_cast<std::uint16_t>(request[0] | request[1] << 8);
    const auto mode = static_cast<std::uint16_t>(request[2] | request[3] << 8);
    if (function != kMsKanjiSetMode) {
      return;
    }
    if (mode == kMsKanjiModeOn) {
      RunRemote("-o");
    } else if (mode == kMsKanjiModeOff) {
      RunRemote("-c");
    }
  }
};

KanjiDevice device;
KanjiEntry entry;
// Empty until the first probe. A failed probe is remembered too, so later calls do not start the
// remote again.
std::optional<bool> answered;

}  // namespace

bool InstallHostInputMethod() {
  if (!answered) {
    // With no option the remote only tells the state. It aborts without a
    // session bus; a bus that starts fcitx5 on demand starts it for this.
    answered = RunRemote(nullptr);
    if (*answered) {
      InstallDevice(kMsKanjiDeviceName, &device);
      InstallFarEntry(kEntry, &entry);
    }
  }
  return *answered;
}

void ResetHostInputMethodForTest() {
  // Removes the device and the entry only if the probe had installed them; clearing the answer
  // makes the next install probe again.
  if (answered.value_or(false)) {
    InstallDevice(kMsKanjiDeviceName, nullptr);
    InstallFarEntry(kEntry, nullptr);
  }
  answered.reset();
}

}  // namespace platform
