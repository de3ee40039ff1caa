#ifndef PLATFORM_FILE_SERVICES_H_
#define PLATFORM_FILE_SERVICES_H_

// MS-DOS file services. Files are opened by number (1 to 15) and closed all
// at once. Names are Shift JIS texts as the system holds them: they are
// converted to the host's codeset, a backslash separates directories, and
// each component is found case-blind (an exact match first). Failures raise
// the system's numbers: 53 no such file, 76 no such directory, 61 disk full,
// 64 a refused name, 67 cannot create, 70 read-only or locked, 75 access
// denied or a directory, 57 an I/O fault.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Opens an existing file for reading. Its input ends at the physical end or
// at the first 0x1A byte, whichever comes first.
void OpenInput(int file, const std::string& name);

// Creates a file for writing, or empties one that exists. A symbolic link
// standing at the name is replaced by the new file, never written through.
void OpenOutput(int file, const std::string& name);

// True when the next byte of an input file would be its end. Reads nothing.
bool AtEnd(int file);

// The next byte (0 to 255) of an input file, or -1 at its end.
int ReadByte(int file);

// Puts the byte last read back; it becomes the next byte read. One byte of
// look-ahead only.
void PutBack(int file);

// The buffered input from the next byte on: at least `at_least` bytes unless
// the input ends first (at most 1 MiB may be asked). Empty at the end. The
// view stays valid until the next call on the file.
std::string_view PeekInput(int file, std::size_t at_least);

// Skips `count` bytes of the view PeekInput gave.
void ConsumeInput(int file, std::size_t count);

// Appends bytes to an output file (buffered).
void Write(int file, std::string_view bytes);

// Closes one file, writing out what is buffered.
void Close(int file);

// Closes every open file, writing out what is buffered. Every file is
// closed even when one fails; the first failure is raised afterwards.
void CloseAllFiles();

// Deletes a file by name: 53 when it is not there, 75 when it cannot be.
void DeleteFile(const std::string& name);

// The name as the host file system knows it: converted from Shift JIS,
// backslashes as slashes, each existing component matched case-blind.
std::string HostPath(const std::string& name);

}  // namespace platform

#endif  // PLATFORM_FILE_SERVICES_H_
