#ifndef DOS_DOS_FIND_H_
#define DOS_DOS_FIND_H_

// The directory search services of interrupt 21h: set disk transfer address
// 1Ah, find first 4Eh, find next 4Fh, over the real Linux directory.
//
// Find first takes DS:DX, a NUL-terminated Shift JIS pattern (an optional
// drive, a directory part resolved case-blind or by 8.3 alias, and a last
// component with the wildcards * and ?), and CX, the attribute mask. Each
// entry found is written as the 43 bytes of MS-DOS's find data to the
// transfer area: search state (0 to 20), attribute (21), time (22) and date
// (24) of the last write in MS-DOS's packed form, size (26, capped at
// FFFFFFFFh) and the NUL-terminated 8.3 name (30). Find next goes on from
// the state in the transfer area, which is the whole state of the search:
// any number of searches may be open at once, and one abandoned costs
// nothing. An entry is found when its hidden, system and directory bits are
// all in the mask; "." and ".." come first in every directory but "/", the
// other entries follow in an order fixed by their names alone (not
// alphabetical). Names are upper case 8.3 names in Shift JIS; a Linux name
// that has none gets an alias (LONGNA~1.TXT).
//
// While a search is open its directory may change. An entry that stays is
// found exactly once and keeps its 8.3 name (a new entry never takes the
// alias of one that stayed); an entry removed before the search reaches it
// is not found; an entry added may or may not be. The attribute, time and
// size are those the entry has when it is found. The listings of the 16
// directories searched last are kept; a search set aside longer reads its
// directory again and goes on where it stopped, and only an alias whose
// fellows of the same stem came or went in the meantime may then be
// numbered afresh.
//
// Failures (carry set, AX): 18 no matching entry or no more, 3 no such
// directory, 2 a last component that names nothing ("SUB\", "A.B.C").
// A directory that cannot be read (refused, an I/O error, no memory for its
// listing) is a fault of the disk, not an answer of the search: as an
// unanswered critical error ends an MS-DOS program, it raises its number
// (75, 57, 7) and the search gives no entry at all. Find first reads the
// whole directory; find next reads it only when its listing is no longer
// kept, and a failure then raises alike. A transfer area that was never
// set, or a transfer area or pattern that does not lie wholly inside a
// registered buffer, raises 5 as every address of DosInterrupt does.

#include "pc98/registers.h"

namespace dos {

// Serves AH = 1Ah, 4Eh and 4Fh as DosInterrupt does.
void DosFindService(const pc98::DosRegisters& in, pc98::DosRegisters& out);

}  // namespace dos

#endif  // DOS_DOS_FIND_H_
