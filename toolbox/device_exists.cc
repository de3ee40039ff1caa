#include "toolbox/device_exists.h"

#include <cstdint>
#include <vector>

#include "platform/dos_calls.h"
#include "platform/registers.h"

namespace toolbox {

int DeviceExists(const shiftjis::Text& name) {
  std::vector<std::uint8_t> path(name.begin(), name.end());
  path.push_back(0);
  platform::RealModeBuffer buffer(path);
  platform::DosRegisters regs;
  platform::DosRegisters result;
  regs.ax = platform::kDosOpen << 8 | platform::kOpenReadAccess;
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
  platform::DosInterrupt(regs, result);
  if ((result.flags & platform::kCarryFlag) != 0) {
    return 0;
  }
  regs.ax = platform::kDosClose << 8;
  regs.bx = result.ax;
  platform::DosInterrupt(regs, result);
  return -1;
}

}  // namespace toolbox
