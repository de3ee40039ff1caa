#ifndef DOS_DOS_CALLS_H_
#define DOS_DOS_CALLS_H_

// MS-DOS services of interrupt 21h, called through a register record. AH
// selects the service; addresses in the record (DS:DX and so on) point into
// buffers registered with RealModeBuffer. A service that fails sets
// kCarryFlag in `out.flags` and leaves the MS-DOS error code in `out.ax`;
// one that succeeds clears it. An address that does not lie wholly inside
// a registered buffer raises 5; a directory that cannot be read (find first,
// or a name found case-blind) raises its number (75, 57, 7), as a disk fault
// ends an MS-DOS program; nothing else raises an error of the system.
//
//   pc98::DosRegisters regs, result;
//   regs.ax = 0x3D00;  // open, read access
//   regs.ds = path.address().segment;  regs.dx = path.address().offset;
//   dos::DosInterrupt(regs, result);
//   if ((result.flags & pc98::kCarryFlag) == 0) { handle = result.ax; }

#include <cstdint>

#include "pc98/registers.h"

namespace dos {

// Service numbers (AH).
inline constexpr std::uint8_t kDosSetTransferAddress = 0x1A;
inline constexpr std::uint8_t kDosOpen = 0x3D;
inline constexpr std::uint8_t kDosClose = 0x3E;
inline constexpr std::uint8_t kDosIoctl = 0x44;
inline constexpr std::uint8_t kDosFindFirst = 0x4E;
inline constexpr std::uint8_t kDosFindNext = 0x4F;

// IOCTL subfunctions (AL of service 44h).
inline constexpr std::uint8_t kIoctlReadControlData = 0x02;

// Open access codes (AL of service 3Dh).
inline constexpr std::uint8_t kOpenReadAccess = 0x00;

// MS-DOS error codes, as AX holds them after a failed call.
inline constexpr std::uint16_t kDosInvalidFunction = 1;
inline constexpr std::uint16_t kDosFileNotFound = 2;
inline constexpr std::uint16_t kDosPathNotFound = 3;
inline constexpr std::uint16_t kDosTooManyOpenFiles = 4;
inline constexpr std::uint16_t kDosAccessDenied = 5;
inline constexpr std::uint16_t kDosInvalidHandle = 6;
inline constexpr std::uint16_t kDosInvalidAccessCode = 12;
inline constexpr std::uint16_t kDosInvalidData = 13;
inline constexpr std::uint16_t kDosNoMoreFiles = 18;

// Open 3Dh (AL = 0, read access; DS:DX the NUL-terminated name): an
// installed character device of that name, else the file, as the file
// services find names. AX = the handle. Fails with 2, 3, 4, 5 (a directory
// too) or 12 (another access code).
// Close 3Eh (BX the handle): fails with 6 for a handle not open.
// IOCTL 44h, AL = 02h, read control data (BX the handle, CX the most bytes,
// DS:DX the buffer): AX = the bytes read. Fails with 6 for a handle not
// open, 1 for a file or a device without control data, or the device's own
// code (13 for invalid data). Other subfunctions fail with 1.
//
// Interrupt 21h: `out` receives the registers as the service returns them
// (those it does not set come back as `in` had them). An unknown service
// fails with carry set and AX = 1.
void DosInterrupt(const pc98::DosRegisters& in, pc98::DosRegisters& out);

}  // namespace dos

#endif  // DOS_DOS_CALLS_H_
