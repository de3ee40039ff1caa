#ifndef DOS_DOS_HANDLES_H_
#define DOS_DOS_HANDLES_H_

// The process's MS-DOS handles: each stands for an installed character
// device or a host file descriptor. Shared by interrupt 21h and the file
// services, so that a numbered file has a handle that the IOCTL service
// knows. Handles 0 to 4 are the standard devices and never given out; a new
// handle is the lowest free one.

#include <cstdint>
#include <span>
#include <string>

namespace dos {

// Opens `name` for reading as MS-DOS does: an installed device of that name,
// else the host file (resolved as the file services resolve names). Gives 0
// and the handle, or the MS-DOS error code: 2 no such file, 3 no such
// directory, 4 no handle free, 5 access denied (a directory too).
std::uint16_t OpenHandle(const std::string& name, std::uint16_t& handle);

// Gives a handle to a descriptor the caller keeps owning; ReleaseHandle
// gives it back without closing it. Gives 0, or 4 when no handle is free.
std::uint16_t LendDescriptor(int fd, std::uint16_t& handle);
void ReleaseHandle(std::uint16_t handle);

// Closes a handle (and its descriptor, unless lent). Gives 0, or 6 for a
// handle that is not open.
std::uint16_t CloseHandle(std::uint16_t handle);

// IOCTL read of the control data. Gives 0, or the MS-DOS error code: 6 for
// a handle not open, 1 for a file or a device without control data, or
// whatever the device reports.
std::uint16_t ReadControlData(std::uint16_t handle,
                              std::span<std::uint8_t> buffer,
                              std::uint16_t& count);

}  // namespace dos

#endif  // DOS_DOS_HANDLES_H_
