/*
 * Makes one step of a directory search per call: it points the transfer address at the caller's
 * record, issues find-first or find-next as the counter decides, then reads the name and attribute
 * out of that record. Nothing is kept here between calls, so one search needs the same record and
 * counter throughout.
 */
#include "toolbox/find_dir_entry.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "dos/dos_calls.h"
#include "dos/find_data.h"
#include "pc98/registers.h"

namespace toolbox {
namespace {

void PointAt(pc98::DosRegisters& regs, const pc98::RealModeBuffer& buffer) {
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
}

}  // namespace

shiftjis::Text FindDirEntry(const shiftjis::Text& pattern,
                            std::int16_t& attribute, FindRecord& record,
                            std::int16_t& counter) {
  pc98::RealModeBuffer transfer(record);
  pc98::DosRegisters regs;
  pc98::DosRegisters result;
  // Set on every call and before the find, since find-next takes up its search state from the
  // current transfer area.
  regs.ax = dos::kDosSetTransferAddress << 8;
  PointAt(regs, transfer);
  dos::DosInterrupt(regs, result);

  regs = {};
  if (counter == 0) {
    std::vector<std::uint8_t> path(pattern.begin(), pattern.end());
    path.push_back(0);
    pc98::RealModeBuffer path_buffer(path);
    regs.ax = dos::kDosFindFirst << 8;
    regs.cx = 0x00FF;
    PointAt(regs, path_buffer);
    dos::DosInterrupt(regs, result);
  } else {
    regs.ax = dos::kDosFindNext << 8;
    dos::DosInterrupt(regs, result);
  }
  if ((result.flags & pc98::kCarryFlag) != 0) {
    counter = 0;
    attribute = 0;
    return shiftjis::Text();
  }

  // The name's NUL is found character by character: in a name of double-byte
  // characters no second byte can pass for it.
  const shiftjis::Text field(record.begin() + dos::kFindName,
                             record.begin() + dos::kFindName + 14);
  // For "A.TXT" the NUL is character 6, so five characters are kept; with no NUL the whole field
  // is the name.
  const int nul = shiftjis::CharFind(field, shiftjis::Text(1, '\0'));
  const shiftjis::Text name =
      nul > 0 ? shiftjis::CharMid(field, 1, nul - 1) : field;
  if (counter < std::numeric_limits<std::int16_t>::max()) {
    ++counter;
  }
  attribute = record[dos::kFindAttribute];
  return name;
}

}  // namespace toolbox
