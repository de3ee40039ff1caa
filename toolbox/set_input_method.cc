/*
 * Switches the Japanese input method through the driver whose device exists, trying ATOK first and
 * MS-KANJI only when ATOK is absent. SetInputMethod upper-cases the caller's text and hands it to
 * one of two switchers, which compare it exactly. The ATOK one needs only software interrupts; the
 * MS-KANJI one must open the device and read the driver's entry address from its control data
 * before it can make a far call.
 */
#include "toolbox/set_input_method.h"

#include <array>
#include <cstdint>

#include "dos/dos_calls.h"
#include "dos/file_services.h"
#include "error/error.h"
#include "pc98/drivers.h"
#include "pc98/registers.h"
#include "shiftjis/character_numbers.h"
#include "toolbox/device_exists.h"

namespace toolbox {
namespace {

std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

void SwitchAtok(const shiftjis::Text& state) {
  pc98::Registers regs;
  pc98::Registers result;
  if (state == "ON") {
    regs.ax = 0x6600;
    pc98::SoftwareInterrupt(pc98::kAtokInterrupt, regs, result);
    regs.ax = result.ax;
    pc98::SoftwareInterrupt(pc98::kAtokInterrupt, regs, result);
  } else if (state == "OFF") {
    regs.ax = 0x0B00;
    pc98::SoftwareInterrupt(pc98::kAtokInterrupt, regs, result);
  }
}

void SwitchMsKanji(const shiftjis::Text& state) {
  const int file = dos::FreeFile();
  dos::OpenInput(file, pc98::kMsKanjiDeviceName);

  std::array<std::uint8_t, 255> control{};
  pc98::RealModeBuffer control_buffer(control);
  pc98::DosRegisters regs;
  pc98::DosRegisters result;
  regs.ax = dos::kDosIoctl << 8 | dos::kIoctlReadControlData;
  // IOCTL works on a DOS handle, so the file number is translated first.
  regs.bx = static_cast<std::uint16_t>(dos::FileHandle(file));
  regs.cx = control.size();
  regs.ds = control_buffer.address().segment;
  regs.dx = control_buffer.address().offset;
  dos::DosInterrupt(regs, result);
  if ((result.flags & pc98::kCarryFlag) != 0) {
    error::Raise(result.ax == dos::kDosInvalidData
                     ? error::kDeviceIo
                     : error::kArgumentOutOfRange);
  }
  // Offset from the first two bytes, segment from the last two of the first
  // four: with only 2 or 3 bytes received those overlap the offset.
  const std::size_t received = result.ax;
  // AX holds the count of bytes read; below 2, used - 2 would wrap round and index outside
  // control.
  error::CheckRange(received >= 2);
  const std::size_t used = received < 4 ? received : 4;
  // Bytes 34h 12h 00h 20h give offset 1234h and segment 2000h.
  const pc98::FarAddress entry{Word(control[used - 2], control[used - 1]),
                               Word(control[0], control[1])};

  std::array<std::uint8_t, 4> request{};
  pc98::RealModeBuffer request_buffer(request);
  request[0] = pc98::LowByte(pc98::kMsKanjiSetMode);
  request[1] = pc98::HighByte(pc98::kMsKanjiSetMode);
  // Zero stands for no request: any text but ON and OFF skips the far call, yet the file is still
  // closed below.
  std::uint16_t mode = 0;
  if (state == "ON") {
    mode = pc98::kMsKanjiModeOn;
  } else if (state == "OFF") {
    mode = pc98::kMsKanjiModeOff;
  }
  if (mode != 0) {
    request[2] = pc98::LowByte(mode);
    request[3] = pc98::HighByte(mode);
    // The far pointer to the request: offset word below the segment word.
    const std::array<std::uint16_t, 2> stack{request_buffer.address().offset,
                                             request_buffer.address().segment};
    pc98::FarCall(entry, stack);
  }
  dos::Close(file);
}

}  // namespace

void SetInputMethod(shiftjis::Text& state) {
  state = shiftjis::UpperCase(state);
  if (DeviceExists(pc98::kAtokDeviceName)) {
    SwitchAtok(state);
  } else if (DeviceExists(pc98::kMsKanjiDeviceName)) {
    SwitchMsKanji(state);
  }
}

}  // namespace toolbox
