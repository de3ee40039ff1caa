#ifndef PLATFORM_POSIX_DOS_FIND_H_
#define PLATFORM_POSIX_DOS_FIND_H_

// The directory search services of interrupt 21h: set disk transfer address
// 1Ah, find first 4Eh, find next 4Fh.

#include "platform/registers.h"

namespace platform::posix {

// Serves AH = 1Ah, 4Eh and 4Fh as DosInterrupt does.
void DosFindService(const DosRegisters& in, DosRegisters& out);

}  // namespace platform::posix

#endif  // PLATFORM_POSIX_DOS_FIND_H_
