#ifndef DOS_FILE_SERVICES_H_
#define DOS_FILE_SERVICES_H_

// MS-DOS file services. Files are opened by number (1 to 15) and closed all
// at once. Names are Shift JIS texts as the system holds them: they are
// converted to the host's codeset, a backslash separates directories, and
// each component is found case-blind (an exact match first). Failures raise
// the system's numbers: 53 no such file, 76 no such directory, 61 disk full,
// 64 a refused name, 67 cannot create, 70 read-only or locked, 75 access
// denied or a directory, 57 an I/O fault. A file number outside 1 to 15, a
// number that is already open (opening), or one not open for the operation
// (reading, writing) raises 5.
//
// The body is Linux code, file_services.cc beside this header, over the
// system calls of host/system_calls.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Where the text of an input file ends before its physical end.
enum class TextEnd {
  // At the first 0x1A (Ctrl-Z) byte, whatever follows it.
  kFirstCtrlZ,
  // At a 0x1A byte only where nothing but 0x1A bytes, CRs and LFs follow
  // it, as MS-DOS editors leave the end of a file; anywhere else 0x1A is a
  // byte of the text. "ab\x1A\r\n\x1A" gives "ab"; "ab\x1Acd" all of it.
  kTrailingCtrlZ,
  // Nowhere: every byte of the file, as a comparison of files needs it.
  kWholeFile,
};

// Opens an existing file for reading. Its input ends at the physical end or
// where `end` puts the end of its text, whichever comes first. Raises 53 or
// 76 when it is not there, 75 for a directory or anything else on the disk
// that is not a regular file (a pipe, a socket, a device: refused at once,
// never waited on), 64 for an empty name, 57 when reading its end (for
// kTrailingCtrlZ) fails. A name that an installed character device has
// (dos_devices.h) opens that device, whose input is empty; 67 when no MS-DOS
// handle is free for it.
void OpenInput(int file, const std::string& name,
               TextEnd end = TextEnd::kFirstCtrlZ);

// The lowest file number not in use. Raises 67 when all are.
int FreeFile();

// The MS-DOS handle of an open file, for the services of interrupt 21h.
// Raises 5 when the file is not open.
int FileHandle(int file);

// Creates a file for writing, or empties one that exists. Whatever stands at
// the name is unlinked and a new file made (mode 0666 less the umask), so an
// existing file is never truncated in place: a symbolic link is replaced,
// never written through, and another hard link keeps the old bytes. Raises
// 75 for a directory, a device or a file the user may not write, 70 on a
// read-only file system, 76 when the directory part is missing.
void OpenOutput(int file, const std::string& name);

// Opens a new file for writing that takes the name's place only when Close
// is called: until then whatever stands at the name stays as it was, and a
// process killed before the close leaves it so. The new file is made beside
// the name (mode 0666 less the umask), without a name of its own where the
// file system allows; Close writes it out, flushes it to the disk, renames
// it over the name (a symbolic link there is replaced, never written
// through) and flushes the directory, raising the number of a failure (61,
// 57...). A failure before the rename removes the new file. CloseAllFiles
// abandons a replacement not yet closed: the new file is removed and the
// name keeps what it held. Raises as OpenOutput does for what stands at the
// name.
void OpenReplacement(int file, const std::string& name);

// True when the next byte of an input file would be its end. Reads nothing.
bool AtEnd(int file);

// The next byte (0 to 255) of an input file, or -1 at its end.
int ReadByte(int file);

// Puts the byte last read back; it becomes the next byte read. One byte of
// look-ahead only: raises 5 when no byte was read since the last PutBack.
void PutBack(int file);

// The buffered input from the next byte on: at least `at_least` bytes unless
// the input ends first (at most 1 MiB may be asked). Empty at the end. The
// view stays valid until the next call on the file.
std::string_view PeekInput(int file, std::size_t at_least);

// Skips `count` bytes of the view PeekInput gave (5 when it holds fewer).
// The last byte skipped can be put back.
void ConsumeInput(int file, std::size_t count);

// Reads an input file's bytes from `offset` on into `into`, as a reading
// that began there would see them: `size` bytes, or fewer when the input
// ends first, at its physical end or at the end of its text (kFirstCtrlZ:
// the first 0x1A byte from `offset` on; kTrailingCtrlZ: where the whole
// file's text ends, as ReadByte and PeekInput see it). Leaves the file's
// own reading where it is (a view PeekInput gave stays valid), and may be
// called from several threads at once. A device's input is empty. A failed
// read raises its number (57 for an I/O fault).
std::size_t ReadInputAt(int file, std::uint64_t offset, char* into,
                        std::size_t size);

// Appends bytes to an output file (buffered; 61 when the disk is full). A
// part that failed is dropped, so closing does not raise its error again.
void Write(int file, std::string_view bytes);

// Writes out what every output file holds buffered, so that it is in the
// file whatever happens to the process next; a replacement is left, as it is
// not seen before its close. Raises nothing: a failure is kept, and the
// file's close raises it.
void FlushFiles();

// Closes one file, writing out what is buffered (61 when the disk fills
// then). The file is closed even when that fails. A number not open: nothing.
void Close(int file);

// Closes every open file, writing out what is buffered; a replacement not
// closed yet is abandoned (see OpenReplacement). Every file is closed even
// when one fails; the first failure is raised afterwards.
void CloseAllFiles();

// Deletes exactly the named file (no wildcards; a symbolic link itself):
// 53 or 76 when it is not there, 75 when it cannot be (a directory, a
// read-only file, no permission), 70 on a read-only file system.
void DeleteFile(const std::string& name);

// True when the name leads to the entry `entry` (an ASCII name, compared
// case-blind) of the current directory: directly, through `..` or other
// directories, or through symbolic links; whether or not it exists.
bool LeadsToEntryHere(const std::string& name, const std::string& entry);

// What tells one state of a file from another: which file it is, its size
// and the time it was last written.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the named file (through symbolic links). Raises 53 or 76
// when it is not there, 64 for an empty name.
FileStamp StampOf(const std::string& name);

// The name as the host file system knows it: converted from Shift JIS,
// backslashes as slashes, each existing component matched case-blind.
std::string HostPath(const std::string& name);

}  // namespace dos

#endif  // DOS_FILE_SERVICES_H_
