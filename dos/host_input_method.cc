/*
 * Bridges MS-KANJI calls from a DOS program to the desktop. The program reads a far address from
 * the device's control data and calls it; the entry then follows a pointer on the caller's stack
 * to the request and runs the remote. The cached answer in `answered` decides whether device and
 * entry get installed, and the test reset relies on it to undo both.
 */
#include "dos/host_input_method.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "dos/dos_devices.h"
#include "host/input_method_remote.h"
#include "pc98/drivers.h"
#include "pc98/registers.h"

namespace dos {
namespace {

// Far from the segments that RealModeBuffer hands out.
constexpr pc98::FarAddress kEntry{0xE800, 0x0000};

class KanjiDevice : public CharacterDevice {
 public:
  std::uint16_t ReadControlData(std::uint16_t, std::span<std::uint8_t> buffer,
                                std::uint16_t& count) override {
    // Offset first, low byte first: E800:0000 is given as 00 00 00 E8. A shorter buffer gets only
    // the leading bytes, and `count` tells how many.
    const std::array<std::uint8_t, 4> data{
        pc98::LowByte(kEntry.offset), pc98::HighByte(kEntry.offset),
        pc98::LowByte(kEntry.segment), pc98::HighByte(kEntry.segment)};
    count = static_cast<std::uint16_t>(std::min(buffer.size(), data.size()));
    std::copy_n(data.begin(), count, buffer.begin());
    return 0;
  }
};

class KanjiEntry : public pc98::FarEntry {
 public:
  void Call(std::span<const std::uint16_t> stack) override {
    if (stack.size() < 2) {
      return;
    }
    // The stack holds the request's offset, then its segment. Its words are little-endian, so mode
    // bytes 0A 80 make 800Ah.
    auto request = pc98::ResolveFarAddress({stack[1], stack[0]}, 4);
    const auto function =
        static_cast<std::uint16_t>(request[0] | request[1] << 8);
    const auto mode = static_cast<std::uint16_t>(request[2] | request[3] << 8);
    if (function != pc98::kMsKanjiSetMode) {
      return;
    }
    if (mode == pc98::kMsKanjiModeOn) {
      host::RunInputMethodRemote("-o");
    } else if (mode == pc98::kMsKanjiModeOff) {
      host::RunInputMethodRemote("-c");
    }
  }
};

KanjiDevice device;
KanjiEntry entry;
std::optional<bool> answered;

}  // namespace

bool InstallHostInputMethod() {
  // A false answer is kept too, so a failed remote is not run again.
  if (!answered) {
    // With no option the remote only tells the state. It aborts without a
    // session bus; a bus that starts fcitx5 on demand starts it for this.
    answered = host::RunInputMethodRemote(nullptr);
    if (*answered) {
      InstallDevice(pc98::kMsKanjiDeviceName, &device);
      pc98::InstallFarEntry(kEntry, &entry);
    }
  }
  return *answered;
}

void ResetHostInputMethodForTest() {
  if (answered.value_or(false)) {
    InstallDevice(pc98::kMsKanjiDeviceName, nullptr);
    pc98::InstallFarEntry(kEntry, nullptr);
  }
  answered.reset();
}

}  // namespace dos
