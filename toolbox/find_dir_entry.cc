#include "toolbox/find_dir_entry.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/dos_calls.h"
#include "platform/find_data.h"
#include "platform/registers.h"

namespace toolbox {
namespace {

void PointAt(platform::DosRegisters& regs,
             const platform::RealModeBuffer& buffer) {
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
}

}  // namespace

shiftjis::Text FindDirEntry(const shiftjis::Text& pattern,
                            std::int16_t& attribute, FindRecord& record,
                            std::int16_t& counter) {
  platform::RealModeBuffer transfer(record);
  platform::DosRegisters regs;
  platform::DosRegisters result;
  regs.ax = platform::kDosSetTransferAddress << 8;
  PointAt(regs, transfer);
  platform::DosInterrupt(regs, result);

  regs = {};
  if (counter == 0) {
    std::vector<std::uint8_t> path(pattern.begin(), pattern.end());
    path.push_back(0);
    platform::RealModeBuffer path_buffer(path);
    regs.ax = platform::kDosFindFirst << 8;
    regs.cx = 0x00FF;
    PointAt(regs, path_buffer);
    platform::DosInterrupt(regs, result);
  } else {
    regs.ax = platform::kDosFindNext << 8;
    platform::DosInterrupt(regs, result);
  }
  if ((result.flags & platform::kCarryFlag) != 0) {
    counter = 0;
    attribute = 0;
    return shiftjis::Text();
  }

  // The name's NUL is found character by character: in a name of double-byte
  // characters no second byte can pass for it.
  const shiftjis::Text field(record.begin() + platform::kFindName,
                             record.begin() + platform::kFindName + 14);
  const int nul = shiftjis::CharFind(field, shiftjis::Text(1, '\0'));
  const shiftjis::Text name =
      nul > 0 ? shiftjis::CharMid(field, 1, nul - 1) : field;
  if (counter < std::numeric_limits<std::int16_t>::max()) {
    ++counter;
  }
  attribute = record[platform::kFindAttribute];
  return name;
}

}  // namespace toolbox
