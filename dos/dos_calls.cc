/*
 * Answers a register-based call by the service number in AH. DosInterrupt copies the input
 * registers to the output with carry clear, so a handler changes only what it returns. Open, close
 * and IOCTL end in Finish; the find services report through DosFindService instead.
 */
#include "dos/dos_calls.h"

#include "dos/dos_find.h"
#include "dos/dos_handles.h"

namespace dos {
namespace {

// A nonzero code wins; `ax` is then ignored.
void Finish(pc98::DosRegisters& out, std::uint16_t code, std::uint16_t ax) {
  if (code != 0) {
    out.flags |= pc98::kCarryFlag;
    out.ax = code;
  } else {
    out.ax = ax;
  }
}

void Open(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  // Only read access; the sharing bits mean nothing to a single program.
  if ((pc98::LowByte(in.ax) & 0x07) != kOpenReadAccess) {
    // AL = 42h masks to 2 and fails here; 40h masks to 0 and passes.
    Finish(out, kDosInvalidAccessCode, 0);
    return;
  }
  std::string name = pc98::ResolveFarString({in.ds, in.dx});
  std::uint16_t handle = 0;
  std::uint16_t code = dos::OpenHandle(name, handle);
  Finish(out, code, handle);
}

void Ioctl(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  if (pc98::LowByte(in.ax) != kIoctlReadControlData) {
    Finish(out, kDosInvalidFunction, 0);
    return;
  }
  // CX becomes the span's length, the most a device may fill.
  auto buffer = pc98::ResolveFarAddress({in.ds, in.dx}, in.cx);
  std::uint16_t count = 0;
  std::uint16_t code = dos::ReadControlData(in.bx, buffer, count);
  Finish(out, code, count);
}

}  // namespace

void DosInterrupt(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  out = in;
  out.flags &= static_cast<std::uint16_t>(~pc98::kCarryFlag);
  switch (pc98::HighByte(in.ax)) {
  case kDosOpen:
    Open(in, out);
    return;
  case kDosClose:
    Finish(out, dos::CloseHandle(in.bx), in.ax);
    // AX comes back unchanged on success.
    return;
  case kDosIoctl:
    Ioctl(in, out);
    return;
  case kDosSetTransferAddress:
  case kDosFindFirst:
  case kDosFindNext:
    dos::DosFindService(in, out);
    return;
  default:
    Finish(out, kDosInvalidFunction, 0);
    return;
  }
}

}  // namespace dos
