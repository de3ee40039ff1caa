#ifndef TOOLBOX_FIND_DIR_ENTRY_H_
#define TOOLBOX_FIND_DIR_ENTRY_H_

// The directory entry search: the entries that match an MS-DOS path pattern,
// one per call, through the find-first and find-next services of MS-DOS.
//
//   toolbox::FindRecord record{};
//   std::int16_t attribute = 0, counter = 0;
//   for (auto name = toolbox::FindDirEntry("A:\\DOC\\*.TXT", attribute,
//                                          record, counter);
//        !name.empty(); name = toolbox::FindDirEntry("", attribute, record,
//                                                     counter)) { ... }

#include <array>
#include <cstdint>

#include "shiftjis/text.h"

namespace toolbox {

// The caller's find record, MS-DOS's disk transfer area for the search: the
// find data of the entry last found in its first 43 bytes (offsets in
// dos/find_data.h) and the search state of MS-DOS, to be left alone
// between the calls of one search.
using FindRecord = std::array<std::uint8_t, 44>;

// Gives the 8.3 name of the next entry of a search, or the empty text when
// there is none. With `counter` 0 it starts a search for `pattern` (a drive,
// path and name with the wildcards * and ?) over every kind of entry, hidden
// and system files and directories included; with any other counter it goes
// on from `record` and `pattern` is not looked at. Sets `attribute` to the
// entry's attribute byte and adds 1 to `counter` (it stays at 32767 once
// there, so a long search never reads as a fresh start); when the search
// fails or ends both become 0, so the next call starts afresh. Writes
// `record`, and leaves MS-DOS's transfer address pointing at it. Raises
// nothing of its own.
//   counter 0, "*.TXT" -> "A.TXT" (counter 1), "B.TXT" (2), "" (0)
shiftjis::Text FindDirEntry(const shiftjis::Text& pattern,
                            std::int16_t& attribute, FindRecord& record,
                            std::int16_t& counter);

}  // namespace toolbox

#endif  // TOOLBOX_FIND_DIR_ENTRY_H_
