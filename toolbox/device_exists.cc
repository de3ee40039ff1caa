/*
 * Appends the NUL that MS-DOS expects, tries the open and takes the carry flag as the answer; only
 * a successful open leads to the second call, which closes the handle.
 */
#include "toolbox/device_exists.h"

#include <cstdint>
#include <vector>

#include "dos/dos_calls.h"
#include "pc98/registers.h"

namespace toolbox {

int DeviceExists(const shiftjis::Text& name) {
  std::vector<std::uint8_t> path(name.begin(), name.end());
  path.push_back(0);
  pc98::RealModeBuffer buffer(path);
  pc98::DosRegisters regs;
  pc98::DosRegisters result;
  regs.ax = dos::kDosOpen << 8 | dos::kOpenReadAccess;
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
  dos::DosInterrupt(regs, result);
  if ((result.flags & pc98::kCarryFlag) != 0) {
    return 0;
  }
  regs.ax = dos::kDosClose << 8;
  // The successful open left its handle in AX, and close wants it in BX.
  regs.bx = result.ax;
  dos::DosInterrupt(regs, result);
  return -1;
}

}  // namespace toolbox
