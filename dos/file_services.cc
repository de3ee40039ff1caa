#include "dos/file_services.h"

#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_devices.h"
#include "dos/dos_handles.h"
#include "dos/dos_names.h"
#include "dos/new_file.h"
#include "dos/open_for_reading.h"
#include "error/error.h"
#include "host/errno_map.h"
#include "host/retry.h"
#include "host/system_calls.h"
#include "host/write_all.h"

namespace dos {
namespace {

using dos::DirectoryOf;
using dos::MakeNewFile;
using dos::NameNewFile;
using dos::SyncDirectory;
using host::Sys;

constexpr int kFirstFile = 1;
constexpr int kLastFile = 15;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kDirectWrite = std::size_t{64} << 10;
// MS-DOS text files end at a Ctrl-Z.
constexpr char kEndOfText = 0x1A;
// No end of text before the physical end.
constexpr std::uint64_t kNoTextEnd = std::numeric_limits<std::uint64_t>::max();
// The end of a file is read backwards in blocks of this size.
constexpr std::size_t kTailBlock = std::size_t{64} << 10;

enum class Mode { kClosed, kInput, kOutput };

struct OpenFile {
  Mode mode = Mode::kClosed;
  int fd = -1;
  // Input: bytes [begin, end) are waiting; the byte before `begin` is kept
  // for PutBack. Output: bytes [0, end) are waiting to be written.
  std::unique_ptr<char[]> buffer;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool input_ended = false;  // physical end or end of text: read no more
  // Input: the first Ctrl-Z ends the text, or else the text ends at
  // text_end, found when the file was opened and only read after that.
  bool ends_at_first_ctrl_z = true;
  std::uint64_t text_end = kNoTextEnd;
  std::uint64_t read_to = 0;  // input: the file's offset of buffer[end]
  bool can_put_back = false;
  off_t written = 0;   // output: bytes written to the file so far
  off_t hinted = 0;    // output: the disk has been asked for bytes up to here
  int handle = -1;     // its MS-DOS handle; a device has no descriptor
  int kept_error = 0;  // output: a failure of FlushFiles, for the close
  // A replacement: the host name it takes at its close, and the new file's
  // own name while it has one.
  std::string destination;
  std::string temporary;
};

OpenFile files[kLastFile + 1];

OpenFile& Slot(int file) {
  error::CheckRange(file >= kFirstFile && file <= kLastFile);
  return files[file];
}

OpenFile& Opened(int file, Mode mode) {
  OpenFile& slot = Slot(file);
  error::CheckRange(slot.mode == mode);
  return slot;
}

// Raises 64 for a name the file system cannot be given, else resolves it.
std::string HostNameOf(const std::string& name) {
  if (!dos::IsAcceptableName(name)) {
    error::Raise(error::kBadFileName);
  }
  return dos::ResolveHostPath(name);
}

// Reads more input so that at least `wanted` bytes wait, unless the input
// ends first. Gives 0 or an errno value.
int Fill(OpenFile& slot, std::size_t wanted) {
  if (slot.end - slot.begin >= wanted || slot.input_ended) {
    return 0;
  }
  // Keep the byte before `begin`: PutBack may still need it.
  std::size_t keep_from = slot.begin > 0 ? slot.begin - 1 : 0;
  if (keep_from > 0) {
    std::memmove(slot.buffer.get(), slot.buffer.get() + keep_from,
                 slot.end - keep_from);
    slot.begin -= keep_from;
    slot.end -= keep_from;
  }
  const std::size_t capacity = kBufferSize + 1;
  while (slot.end - slot.begin < wanted && !slot.input_ended) {
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(
        capacity - slot.end, slot.text_end - slot.read_to));
    const ssize_t got = room == 0 ? 0 : host::RetryInterrupted([&] {
      return host::Sys().read(slot.fd, slot.buffer.get() + slot.end, room);
    });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      slot.input_ended = true;
      break;
    }
    const char* fresh = slot.buffer.get() + slot.end;
    if (const void* stop = slot.ends_at_first_ctrl_z
                               ? std::memchr(fresh, kEndOfText, got)
                               : nullptr) {
      slot.end = static_cast<const char*>(stop) - slot.buffer.get();
      slot.input_ended = true;
      break;
    }
    slot.end += got;
    slot.read_to += static_cast<std::uint64_t>(got);
  }
  return 0;
}

// Up to `size` bytes of the file from `offset` on, fewer only where it
// ends; gives how many, or -1 with errno set.
ssize_t ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t part = host::RetryInterrupted([&] {
      return host::Sys().pread(fd, into + got, size - got,
                               static_cast<off_t>(offset + got));
    });
    if (part < 0) {
      return -1;
    }
    if (part == 0) {
      break;  // the end, or shortened since its size was taken
    }
    got += static_cast<std::size_t>(part);
  }
  return static_cast<ssize_t>(got);
}

// Where a file of `size` bytes ends its text by TextEnd::kTrailingCtrlZ:
// at the first Ctrl-Z of the run of Ctrl-Z, CR and LF bytes that ends it,
// or kNoTextEnd. Only that run is read, backwards from the end, through
// `block` (kTailBlock bytes). Gives 0 or an errno value.
int FindTrailingCtrlZ(int fd, std::uint64_t size, char* block,
                      std::uint64_t& text_end) {
  text_end = kNoTextEnd;
  for (std::uint64_t at = size; at > 0;) {
    const std::size_t part =
        static_cast<std::size_t>(std::min<std::uint64_t>(at, kTailBlock));
    at -= part;
    const ssize_t got = ReadAt(fd, block, part, at);
    if (got < 0) {
      return errno;
    }
    for (auto n = static_cast<std::size_t>(got); n > 0; --n) {
      const char byte = block[n - 1];
      if (byte == kEndOfText) {
        text_end = at + n - 1;
      } else if (byte != '\r' && byte != '\n') {
        return 0;
      }
    }
  }
  return 0;
}

void FillOrRaise(OpenFile& slot, std::size_t wanted) {
  if (int error = Fill(slot, wanted)) {
    host::RaiseSystemError(error);
  }
}

// Writes bytes to an output file, and asks the kernel to start putting them
// on the disk soon, a few megabytes at a time: whoever flushes the file
// later (a copy does, before it replaces anything) then has little left to
// wait for, and the asking, which costs as much as a write, is seldom done.
// Gives 0 or an errno value.
int WriteOut(OpenFile& slot, const char* bytes, std::size_t size) {
  constexpr off_t kHintEvery = off_t{4} << 20;
  int error = host::WriteAll(slot.fd, bytes, size);
  if (error == 0) {
    slot.written += static_cast<off_t>(size);
    if (slot.written - slot.hinted >= kHintEvery) {
      // Only a hint: where the file or its file system cannot take it, the
      // data goes to the disk at the kernel's own pace, as it would anyway.
      host::Sys().sync_file_range(slot.fd, slot.hinted,
                                  slot.written - slot.hinted);
      slot.hinted = slot.written;
    }
  }
  return error;
}

// Writes out what waits. What could not be written is dropped: its failure
// is raised once, and closing the file afterwards must not raise it again.
int Flush(OpenFile& slot) {
  int error = WriteOut(slot, slot.buffer.get(), slot.end);
  slot.end = 0;
  return error;
}

// Closes a slot in every case; gives the first errno value met.
int CloseSlot(OpenFile& slot) {
  if (slot.mode == Mode::kClosed) {
    return 0;
  }
  int error = slot.kept_error;
  if (slot.mode == Mode::kOutput) {
    const int flushed = Flush(slot);
    error = error != 0 ? error : flushed;
  }
  if (slot.fd < 0) {
    dos::CloseHandle(static_cast<std::uint16_t>(slot.handle));
  } else {
    dos::ReleaseHandle(static_cast<std::uint16_t>(slot.handle));
    // Linux releases the descriptor even when close reports EINTR.
    if (host::Sys().close(slot.fd) != 0 && error == 0 && errno != EINTR) {
      error = errno;
    }
  }
  slot = OpenFile();
  return error;
}

// Gives an opened descriptor its MS-DOS handle, or closes it and raises 67.
void Attach(OpenFile& slot, int fd) {
  std::uint16_t handle = 0;
  if (dos::LendDescriptor(fd, handle) != 0) {
    host::Sys().close(fd);
    error::Raise(error::kTooManyFiles);
  }
  slot.fd = fd;
  slot.handle = handle;
}

// Refuses to unlink what stands at a name unless it is a symbolic link or a
// file the user may write. MS-DOS does not replace or delete a read-only
// file, though a writable Linux directory would let us unlink it; and a
// device node or a pipe is never removed.
void CheckReplaceable(const struct stat& st, const std::string& host) {
  if (S_ISLNK(st.st_mode)) {
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    error::Raise(error::kPathFileAccess);
  }
  if (host::Sys().faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) {
    host::RaiseSystemError(errno, host);
  }
}

// Closes a replacement's slot without giving its new file the name: what
// waits is dropped and a named new file removed.
void DiscardSlot(OpenFile& slot) {
  const std::string temporary = slot.temporary;
  slot.end = 0;
  CloseSlot(slot);
  if (!temporary.empty()) {
    host::Sys().unlink(temporary.c_str());
  }
}

// Puts a replacement's new file in its name's place: written out and
// flushed, named where it has no name, renamed over the name, the directory
// flushed. The slot is closed in every case, and the new file removed when
// it did not take the place. Gives 0 or the first errno value met.
int CommitSlot(OpenFile& slot) {
  int error = Flush(slot);
  if (error == 0 && host::Sys().fsync(slot.fd) != 0) {
    error = errno;
  }
  if (error == 0 && slot.temporary.empty()) {
    error =
        NameNewFile(slot.fd, DirectoryOf(slot.destination), &slot.temporary);
  }
  if (error == 0) {
    if (host::Sys().rename(slot.temporary.c_str(), slot.destination.c_str()) ==
        0) {
      slot.temporary.clear();
    } else {
      error = errno;
    }
  }
  const bool renamed = error == 0;
  const std::string dir = DirectoryOf(slot.destination);
  if (renamed) {
    // Only a close that fails is left to report.
    slot.destination.clear();
    error = CloseSlot(slot);
  } else {
    DiscardSlot(slot);
  }
  return renamed && error == 0 ? SyncDirectory(dir) : error;
}

}  // namespace

void OpenInput(int file, const std::string& name, TextEnd end) {
  OpenFile& slot = Opened(file, Mode::kClosed);
  if (FindDevice(name) != nullptr) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize + 1);
    std::uint16_t handle = 0;
    if (dos::OpenHandle(name, handle) != 0) {
      error::Raise(error::kTooManyFiles);
    }
    slot.buffer = std::move(buffer);
    slot.handle = handle;
    slot.input_ended = true;
    slot.mode = Mode::kInput;
    return;
  }
  std::string host = HostNameOf(name);
  // Had before anything is opened: out of memory then leaves nothing open.
  auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize + 1);
  struct stat st;
  const int fd = OpenForReading(host, Refuse::kAllButRegularFiles, st);
  if (fd < 0) {
    host::RaiseSystemError(errno, host);
  }
  Attach(slot, fd);
  slot.buffer = std::move(buffer);
  slot.mode = Mode::kInput;
  slot.ends_at_first_ctrl_z = end == TextEnd::kFirstCtrlZ;
  if (end == TextEnd::kTrailingCtrlZ) {
    if (int error =
            FindTrailingCtrlZ(fd, static_cast<std::uint64_t>(st.st_size),
                              slot.buffer.get(), slot.text_end)) {
      CloseSlot(slot);
      host::RaiseSystemError(error, host);
    }
  }
}

void OpenOutput(int file, const std::string& name) {
  OpenFile& slot = Opened(file, Mode::kClosed);
  std::string host = HostNameOf(name);
  // Had before anything is unlinked or made.
  auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  int fd = -1;
  // Whatever stands at the name is unlinked and a new file made, never
  // truncated in place: a link's target, or another name hard-linked to the
  // old file, must keep its bytes. O_EXCL|O_NOFOLLOW closes the race.
  for (int attempt = 0; fd < 0; ++attempt) {
    struct stat st;
    if (host::Sys().lstat(host.c_str(), &st) == 0) {
      CheckReplaceable(st, host);
      if (host::Sys().unlink(host.c_str()) != 0 && errno != ENOENT) {
        host::RaiseSystemError(errno, host);
      }
    }
    fd = host::Sys().open(
        host.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EINTR && (errno != EEXIST || attempt >= 8)) {
      host::RaiseSystemError(errno, host);
    }
  }
  Attach(slot, fd);
  slot.buffer = std::move(buffer);
  slot.mode = Mode::kOutput;
}

void OpenReplacement(int file, const std::string& name) {
  OpenFile& slot = Opened(file, Mode::kClosed);
  std::string host = HostNameOf(name);
  auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  struct stat st;
  if (host::Sys().lstat(host.c_str(), &st) == 0) {
    CheckReplaceable(st, host);
  } else if (errno != ENOENT) {
    host::RaiseSystemError(errno, host);
  }
  std::string temporary;
  const int fd = MakeNewFile(DirectoryOf(host), 0666, &temporary);
  if (fd < 0) {
    host::RaiseSystemError(errno, host);
  }
  try {
    Attach(slot, fd);
  } catch (...) {
    if (!temporary.empty()) {
      host::Sys().unlink(temporary.c_str());
    }
    throw;
  }
  slot.buffer = std::move(buffer);
  slot.mode = Mode::kOutput;
  slot.destination = host;
  slot.temporary = temporary;
}

int FreeFile() {
  for (int file = kFirstFile; file <= kLastFile; ++file) {
    if (files[file].mode == Mode::kClosed) {
      return file;
    }
  }
  error::Raise(error::kTooManyFiles);
}

int FileHandle(int file) {
  OpenFile& slot = Slot(file);
  error::CheckRange(slot.mode != Mode::kClosed);
  return slot.handle;
}

bool AtEnd(int file) {
  OpenFile& slot = Opened(file, Mode::kInput);
  FillOrRaise(slot, 1);
  return slot.begin == slot.end;
}

int ReadByte(int file) {
  OpenFile& slot = Opened(file, Mode::kInput);
  FillOrRaise(slot, 1);
  if (slot.begin == slot.end) {
    slot.can_put_back = false;
    return -1;
  }
  slot.can_put_back = true;
  return static_cast<unsigned char>(slot.buffer[slot.begin++]);
}

void PutBack(int file) {
  OpenFile& slot = Opened(file, Mode::kInput);
  error::CheckRange(slot.can_put_back && slot.begin > 0);
  --slot.begin;
  slot.can_put_back = false;
}

std::string_view PeekInput(int file, std::size_t at_least) {
  OpenFile& slot = Opened(file, Mode::kInput);
  error::CheckRange(at_least <= kBufferSize);
  FillOrRaise(slot, at_least);
  return std::string_view(slot.buffer.get() + slot.begin,
                          slot.end - slot.begin);
}

void ConsumeInput(int file, std::size_t count) {
  OpenFile& slot = Opened(file, Mode::kInput);
  error::CheckRange(count <= slot.end - slot.begin);
  slot.begin += count;
  if (count > 0) {
    slot.can_put_back = true;
  }
}

std::size_t ReadInputAt(int file, std::uint64_t offset, char* into,
                        std::size_t size) {
  const OpenFile& slot = Opened(file, Mode::kInput);
  if (offset >= slot.text_end) {
    return 0;
  }
  size = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, slot.text_end - offset));
  if (slot.fd < 0) {
    return 0;  // a device's input is empty
  }
  const ssize_t got = ReadAt(slot.fd, into, size, offset);
  if (got < 0) {
    host::RaiseSystemError(errno);
  }
  const auto read = static_cast<std::size_t>(got);
  const void* stop =
      slot.ends_at_first_ctrl_z ? std::memchr(into, kEndOfText, read) : nullptr;
  return stop != nullptr
             ? static_cast<std::size_t>(static_cast<const char*>(stop) - into)
             : read;
}

void Write(int file, std::string_view bytes) {
  OpenFile& slot = Opened(file, Mode::kOutput);
  // A large piece goes out as it is, without a copy into the buffer.
  const bool direct = bytes.size() >= kDirectWrite;
  if (slot.end + bytes.size() > kBufferSize || (direct && slot.end > 0)) {
    if (int error = Flush(slot)) {
      host::RaiseSystemError(error);
    }
  }
  if (direct) {
    if (int error = WriteOut(slot, bytes.data(), bytes.size())) {
      host::RaiseSystemError(error);
    }
    return;
  }
  std::memcpy(slot.buffer.get() + slot.end, bytes.data(), bytes.size());
  slot.end += bytes.size();
}

void FlushFiles() {
  for (int file = kFirstFile; file <= kLastFile; ++file) {
    OpenFile& slot = files[file];
    if (slot.mode == Mode::kOutput && slot.destination.empty() &&
        slot.kept_error == 0) {
      slot.kept_error = Flush(slot);
    }
  }
}

void Close(int file) {
  OpenFile& slot = Slot(file);
  if (int error =
          slot.destination.empty() ? CloseSlot(slot) : CommitSlot(slot)) {
    host::RaiseSystemError(error);
  }
}

void CloseAllFiles() {
  int first_error = 0;
  for (int file = kFirstFile; file <= kLastFile; ++file) {
    if (!files[file].destination.empty()) {
      DiscardSlot(files[file]);
      continue;
    }
    int error = CloseSlot(files[file]);
    if (first_error == 0) {
      first_error = error;
    }
  }
  if (first_error != 0) {
    host::RaiseSystemError(first_error);
  }
}

void DeleteFile(const std::string& name) {
  std::string host = HostNameOf(name);
  struct stat st;
  if (host::Sys().lstat(host.c_str(), &st) != 0) {
    host::RaiseSystemError(errno, host);
  }
  CheckReplaceable(st, host);
  if (host::Sys().unlink(host.c_str()) != 0) {
    host::RaiseSystemError(errno, host);
  }
}

bool LeadsToEntryHere(const std::string& name, const std::string& entry) {
  if (!dos::IsAcceptableName(name)) {
    return false;
  }
  std::string target;
  if (dos::FollowLinks(dos::ResolveHostPath(name), &target) != 0) {
    return false;
  }
  struct stat dir;
  struct stat here;
  return strcasecmp(dos::BaseOf(target).c_str(), entry.c_str()) == 0 &&
         host::Sys().stat(dos::DirectoryOf(target).c_str(), &dir) == 0 &&
         host::Sys().stat(".", &here) == 0 && dir.st_dev == here.st_dev &&
         dir.st_ino == here.st_ino;
}

FileStamp StampOf(const std::string& name) {
  std::string host = HostNameOf(name);
  struct stat st;
  if (host::Sys().stat(host.c_str(), &st) != 0) {
    host::RaiseSystemError(errno, host);
  }
  return {static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::string HostPath(const std::string& name) {
  return dos::ResolveHostPath(name);
}

}  // namespace dos
