#include "platform/posix/dos_find.h"

#include "platform/dos_calls.h"

namespace platform::posix {

// Not served yet: every call fails as an unknown function would.
void DosFindService(const DosRegisters& in, DosRegisters& out) {
  out = in;
  out.flags |= kCarryFlag;
  out.ax = kDosInvalidFunction;
}

}  // namespace platform::posix
