#include "toolbox/set_input_method.h"

#include <array>
#include <cstdint>

#include "error/error.h"
#include "platform/dos_calls.h"
#include "platform/drivers.h"
#include "platform/file_services.h"
#include "platform/registers.h"
#include "shiftjis/character_numbers.h"
#include "toolbox/device_exists.h"

namespace toolbox {
namespace {

std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

void SwitchAtok(const shiftjis::Text& state) {
  platform::Registers regs;
  platform::Registers result;
  if (state == "ON") {
    regs.ax = 0x6600;
    platform::SoftwareInterrupt(platform::kAtokInterrupt, regs, result);
    regs.ax = result.ax;
    platform::SoftwareInterrupt(platform::kAtokInterrupt, regs, result);
  } else if (state == "OFF") {
    regs.ax = 0x0B00;
    platform::SoftwareInterrupt(platform::kAtokInterrupt, regs, result);
  }
}

void SwitchMsKanji(const shiftjis::Text& state) {
  const int file = platform::FreeFile();
  platform::OpenInput(file, platform::kMsKanjiDeviceName);

  std::array<std::uint8_t, 255> control{};
  platform::RealModeBuffer control_buffer(control);
  platform::DosRegisters regs;
  platform::DosRegisters result;
  regs.ax = platform::kDosIoctl << 8 | platform::kIoctlReadControlData;
  regs.bx = static_cast<std::uint16_t>(platform::FileHandle(file));
  regs.cx = control.size();
  regs.ds = control_buffer.address().segment;
  regs.dx = control_buffer.address().offset;
  platform::DosInterrupt(regs, result);
  if ((result.flags & platform::kCarryFlag) != 0) {
    error::Raise(result.ax == platform::kDosInvalidData
                     ? error::kDeviceIo
                     : error::kArgumentOutOfRange);
  }
  // Offset from the first two bytes, segment from the last two of the first
  // four: with only 2 or 3 bytes received those overlap the offset.
  const std::size_t received = result.ax;
  error::CheckRange(received >= 2);
  const std::size_t used = received < 4 ? received : 4;
  const platform::FarAddress entry{Word(control[used - 2], control[used - 1]),
                                   Word(control[0], control[1])};

  std::array<std::uint8_t, 4> request{};
  platform::RealModeBuffer request_buffer(request);
  request[0] = platform::LowByte(platform::kMsKanjiSetMode);
  request[1] = platform::HighByte(platform::kMsKanjiSetMode);
  std::uint16_t mode = 0;
  if (state == "ON") {
    mode = platform::kMsKanjiModeOn;
  } else if (state == "OFF") {
    mode = platform::kMsKanjiModeOff;
  }
  if (mode != 0) {
    request[2] = platform::LowByte(mode);
    request[3] = platform::HighByte(mode);
    // The far pointer to the request: offset word below the segment word.
    const std::array<std::uint16_t, 2> stack{request_buffer.address().offset,
                                             request_buffer.address().segment};
    platform::FarCall(entry, stack);
  }
  platform::Close(file);
}

}  // namespace

void SetInputMethod(shiftjis::Text& state) {
  state = shiftjis::UpperCase(state);
  if (DeviceExists(platform::kAtokDeviceName)) {
    SwitchAtok(state);
  } else if (DeviceExists(platform::kMsKanjiDeviceName)) {
    SwitchMsKanji(state);
  }
}

}  // namespace toolbox
