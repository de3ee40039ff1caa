#include "platform/dos_calls.h"

#include "platform/posix/dos_find.h"

namespace platform {
namespace {

void Fail(DosRegisters& out, std::uint16_t code) {
  out.flags |= kCarryFlag;
  out.ax = code;
}

}  // namespace

void DosInterrupt(const DosRegisters& in, DosRegisters& out) {
  out = in;
  out.flags &= static_cast<std::uint16_t>(~kCarryFlag);
  switch (HighByte(in.ax)) {
  case kDosSetTransferAddress:
  case kDosFindFirst:
  case kDosFindNext:
    posix::DosFindService(in, out);
    return;
  default:
    Fail(out, kDosInvalidFunction);
    return;
  }
}

}  // namespace platform
