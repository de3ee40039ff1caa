/*
 * Answers DOS calls by the function number in AH. DosInterrupt copies the caller's registers,
 * clears the carry flag and dispatches. Open, close and ioctl calls end in Finish, which reports
 * either a result or an error code, while the search calls go whole to DosFindService.
 */
#include "platform/dos_calls.h"

#include "platform/posix/dos_find.h"
#include "platform/posix/dos_handles.h"

namespace platform {
namespace {

// A nonzero code wins over ax and sets carry. Success leaves the flags alone, so carry must
// already be clear, as DosInterrupt sees to.
void Finish(DosRegisters& out, std::uint16_t code, std::uint16_t ax) {
  if (code != 0) {
    out.flags |= kCarryFlag;
    out.ax = code;
  } else {
    out.ax = ax;
  }
}

void Open(const DosRegisters& in, DosRegisters& out) {
  // Only read access; the sharing bits mean nothing to a single program.
  if ((LowByte(in.ax) & 0x07) != kOpenReadAccess) {
    Finish(out, kDosInvalidAccessCode, 0);
    return;
  }
  std::string name = ResolveFarString({in.ds, in.dx});
  std::uint16_t handle = 0;
  std::uint16_t code = posix::OpenHandle(name, handle);
  Finish(out, code, handle);
}

void Ioctl(const DosRegisters& in, DosRegisters& out) {
  if (LowByte(in.ax) != kIoctlReadControlData) {
    Finish(out, kDosInvalidFunction, 0);
    return;
  }
  auto buffer = ResolveFarAddress({in.ds, in.dx}, in.cx);
  std::uint16_t count = 0;
  std::uint16_t code = posix::ReadControlData(in.bx, buffer, count);
  Finish(out, code, count);
}

}  // namespace

void DosInterrupt(const DosRegisters& in, DosRegisters& out) {
  out = in;
  out.flags &= static_cast<std::uint16_t>(~kCarryFlag);
  switch (HighByte(in.ax)) {
  case kDosOpen:
    Open(in, out);
    return;
  case kDosClose:
    // A successful close hands the caller's own AX back.
    Finish(out, posix::CloseHandle(in.bx), in.ax);
    return;
  case kDosIoctl:
    Ioctl(in, out);
    return;
  case kDosSetTransferAddress:
  case kDosFindFirst:
  case kDosFindNext:
    posix::DosFindService(in, out);
    return;
  default:
    Finish(out, kDosInvalidFunction, 0);
    return;
  }
}

}  // namespace platform
