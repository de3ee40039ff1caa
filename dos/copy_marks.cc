#include "dos/copy_marks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dos/file_attributes.h"
#include "dos/new_file.h"
#include "error/error.h"
#include "host/encoding.h"
#include "host/errno_map.h"
#include "host/retry.h"
#include "host/system_calls.h"
#include "host/write_all.h"
#include "pc98/console.h"

namespace dos {
namespace {

// clang-format off
// 中断されたコピーを終えました - 
constexpr char kFinishedText[] = "\x92\x86\x92" "f\x82\xB3\x82\xEA\x82\xBD\x83R\x83s\x81[\x82\xF0\x8FI\x82\xA6\x82\xDC\x82\xB5\x82\xBD - ";
// clang-format on

constexpr char kMarkHeader[] = "okikaeru copy mark 1";

struct Mark {
  std::string source;
  std::uint64_t source_device = 0;
  std::uint64_t source_inode = 0;
  std::int64_t source_size = 0;
  std::string destination;
  std::uint64_t destination_device = 0;
  std::uint64_t destination_inode = 0;
};

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) {
      return "";
    }
    dir.resize(dir.size() * 2);
  }
  dir.resize(dir.find('\0'));
  return dir;
}

std::string Absolute(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path
                                              : Join(CurrentDirectory(), path);
}

bool IsFile(const struct stat& st, std::uint64_t device, std::uint64_t inode) {
  return static_cast<std::uint64_t>(st.st_dev) == device &&
         static_cast<std::uint64_t>(st.st_ino) == inode;
}

std::string Encode(const Mark& mark) {
  const std::string fields[] = {kMarkHeader,
                                mark.source,
                                std::to_string(mark.source_device),
                                std::to_string(mark.source_inode),
                                std::to_string(mark.source_size),
                                mark.destination,
                                std::to_string(mark.destination_device),
                                std::to_string(mark.destination_inode)};
  std::string text;
  for (const std::string& field : fields) {
    text += field;
    text += '\0';
  }
  return text;
}

bool Decode(const std::string& text, Mark* mark) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\0', at);
    if (end == std::string::npos) {
      return false;
    }
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() != 8 || fields[0] != kMarkHeader) {
    return false;
  }
  try {
    mark->source = fields[1];
    mark->source_device = std::stoull(fields[2]);
    mark->source_inode = std::stoull(fields[3]);
    mark->source_size = std::stoll(fields[4]);
    mark->destination = fields[5];
    mark->destination_device = std::stoull(fields[6]);
    mark->destination_inode = std::stoull(fields[7]);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// A directory's host path and its open descriptor.
struct Directory {
  std::string path;
  Descriptor fd;
};

// Reads the mark of a directory: 0 with `found` false when there is none,
// else an errno value (EINVAL for a file that is no mark).
int ReadMark(const Directory& dir, Mark* mark, bool* found) {
  *found = false;
  Descriptor file(host::Sys().open(Join(dir.path, kCopyMarkFile).c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                   0));
  if (file.get() < 0) {
    return errno == ENOENT ? 0 : errno;
  }
  std::string text;
  char bytes[4096];
  for (;;) {
    const ssize_t got = host::RetryInterrupted(
        [&] { return host::Sys().read(file.get(), bytes, sizeof bytes); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      break;
    }
    text.append(bytes, static_cast<std::size_t>(got));
    if (text.size() > (std::size_t{1} << 16)) {
      return EINVAL;
    }
  }
  if (!Decode(text, mark)) {
    return EINVAL;
  }
  *found = true;
  return 0;
}

// Removes a directory's mark file and makes that durable.
int RemoveMarkFile(const Directory& dir) {
  if (host::Sys().unlink(Join(dir.path, kCopyMarkFile).c_str()) != 0 &&
      errno != ENOENT) {
    return errno;
  }
  return host::Sys().fsync(dir.fd.get()) != 0 && errno != EINVAL ? errno : 0;
}

// Opens a directory for its mark; -1 in `fd` when it cannot be.
std::unique_ptr<Directory> OpenDirectory(const std::string& path) {
  auto dir = std::make_unique<Directory>();
  dir->path = path;
  dir->fd.reset(
      host::Sys().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  return dir;
}

void RemoveAttribute(int fd) {
  // Stale or gone, either is fine: the mark's file is what counts.
  host::Sys().fremovexattr(fd, kCopyMarkAttribute);
}

// Finishes the copy a mark of the directory open at `dir` records, or
// raises. `held` is the status of the run's own target, whose lock this
// process holds already.
// Opens a file a mark names, which must still be that file (70 otherwise,
// or when it is gone: without it a torn file cannot be made whole).
int OpenMarked(const std::string& path, int flags, std::uint64_t device,
               std::uint64_t inode, struct stat& st) {
  const int fd = host::Sys().open(path.c_str(),
                                  flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0 || host::Sys().fstat(fd, &st) != 0) {
    const int failure = errno;
    if (fd >= 0) {
      host::Sys().close(fd);
    }
    error::Raise(failure == ENOENT ? error::kWriteProtected
                                   : host::ErrorNumberFor(failure));
  }
  if (!IsFile(st, device, inode)) {
    host::Sys().close(fd);
    error::Raise(error::kWriteProtected);
  }
  return fd;
}

// A mark that cannot be read may stand for a torn target: 70; a failure to
// read it, its own number.
[[noreturn]] void RaiseUnreadMark(int failure) {
  error::Raise(failure == EINVAL ? error::kWriteProtected
                                 : host::ErrorNumberFor(failure));
}

void Finish(const Directory& dir, const Mark& mark, const struct stat* held) {
  struct stat in_st;
  Descriptor in(OpenMarked(mark.source, O_RDONLY, mark.source_device,
                           mark.source_inode, in_st));
  if (in_st.st_size != mark.source_size) {
    error::Raise(error::kWriteProtected);
  }
  struct stat out_st;
  Descriptor out(OpenMarked(mark.destination, O_WRONLY, mark.destination_device,
                            mark.destination_inode, out_st));
  const bool ours = held != nullptr && held->st_dev == out_st.st_dev &&
                    held->st_ino == out_st.st_ino;
  if (!ours && host::Sys().flock(out.get(), LOCK_EX | LOCK_NB) != 0) {
    // Another run holds the file: it is not ours to write now.
    error::Raise(errno == EWOULDBLOCK ? error::kWriteProtected
                                      : host::ErrorNumberFor(errno));
  }
  if (int error = CopyData(in.get(), out.get())) {
    host::RaiseSystemError(error);
  }
  if (host::Sys().ftruncate(out.get(), mark.source_size) != 0 ||
      host::Sys().fsync(out.get()) != 0) {
    host::RaiseSystemError(errno);
  }
  if (int error = RemoveMarkFile(dir)) {
    host::RaiseSystemError(error);
  }
  RemoveAttribute(out.get());
  pc98::WriteLine(kFinishedText + host::FromHost(mark.destination, "?"));
}

// The directories whose work files this process holds beside its own.
std::vector<std::unique_ptr<Directory>>& HeldDirectories() {
  static std::vector<std::unique_ptr<Directory>> held;
  return held;
}

}  // namespace

int BeginMark(const std::string& source, const struct stat& source_st,
              const std::string& destination, int out,
              const struct stat& out_st) {
  const std::string here = CurrentDirectory();
  if (here.empty()) {
    return errno;
  }
  if (host::Sys().fsetxattr(out, kCopyMarkAttribute, here.data(), here.size(),
                            0) != 0 &&
      errno != ENOTSUP) {
    return errno;
  }
  Mark mark{Absolute(source),
            static_cast<std::uint64_t>(source_st.st_dev),
            static_cast<std::uint64_t>(source_st.st_ino),
            static_cast<std::int64_t>(source_st.st_size),
            Absolute(destination),
            static_cast<std::uint64_t>(out_st.st_dev),
            static_cast<std::uint64_t>(out_st.st_ino)};
  const std::string text = Encode(mark);
  Replacement file(kCopyMarkFile);
  int error = file.Create();
  if (error == 0) {
    error = host::WriteAll(file.fd(), text.data(), text.size());
  }
  if (error == 0) {
    error = file.Seal();
  }
  if (error == 0) {
    error = file.Commit();
  }
  if (error != 0) {
    RemoveAttribute(out);
  }
  return error;
}

int EndMark(int out) {
  auto here = OpenDirectory(".");
  if (here->fd.get() < 0) {
    return errno;
  }
  if (int error = RemoveMarkFile(*here)) {
    return error;
  }
  RemoveAttribute(out);
  return 0;
}

int ClearMarkOf(const struct stat& st) {
  auto here = OpenDirectory(".");
  if (here->fd.get() < 0) {
    return errno;
  }
  Mark mark;
  bool found = false;
  if (ReadMark(*here, &mark, &found) != 0 || !found ||
      !IsFile(st, mark.destination_device, mark.destination_inode)) {
    return 0;
  }
  return RemoveMarkFile(*here);
}

void SettleMarks(const std::string& name, bool restoring) {
  std::string target;
  struct stat target_st;
  int error = FollowLinks(name, &target);
  if (error == 0 && host::Sys().stat(target.c_str(), &target_st) != 0) {
    error = errno;
  }
  if (error != 0 && error != ENOENT && error != ENOTDIR) {
    host::RaiseSystemError(error, target);
  }
  const bool target_exists = error == 0;
  const struct stat* held = target_exists ? &target_st : nullptr;

  auto here = OpenDirectory(".");
  if (here->fd.get() < 0) {
    host::RaiseSystemError(errno);
  }
  Mark mark;
  bool found = false;
  if ((error = ReadMark(*here, &mark, &found)) != 0) {
    RaiseUnreadMark(error);
  }
  const bool left_for_restore =
      found && restoring && held != nullptr &&
      IsFile(*held, mark.destination_device, mark.destination_inode);
  if (found && !left_for_restore) {
    Finish(*here, mark, held);
  }
  if (!target_exists) {
    return;
  }
  // The target's own attribute: a mark of a run in another directory.
  std::string other(4096, '\0');
  ssize_t size = host::Sys().lgetxattr(target.c_str(), kCopyMarkAttribute,
                                       other.data(), other.size());
  if (size < 0) {
    return;  // none, or no attributes on that file system
  }
  other.resize(static_cast<std::size_t>(size));
  auto dir = OpenDirectory(other);
  if (dir->fd.get() < 0 && errno != ENOENT && errno != ENOTDIR) {
    // A mark that cannot be read may stand for a torn target.
    error::Raise(error::kWriteProtected);
  }
  struct stat dir_st;
  struct stat here_st;
  const bool is_here =
      dir->fd.get() >= 0 && host::Sys().fstat(dir->fd.get(), &dir_st) == 0 &&
      host::Sys().fstat(here->fd.get(), &here_st) == 0 &&
      dir_st.st_dev == here_st.st_dev && dir_st.st_ino == here_st.st_ino;
  if (is_here && left_for_restore) {
    return;
  }
  found = false;
  if (dir->fd.get() >= 0 && !is_here) {
    if (host::Sys().flock(dir->fd.get(), LOCK_EX | LOCK_NB) != 0) {
      error::Raise(errno == EWOULDBLOCK ? error::kWriteProtected
                                        : host::ErrorNumberFor(errno));
    }
    if (int error = ReadMark(*dir, &mark, &found)) {
      RaiseUnreadMark(error);
    }
    // Its work files stay held: no run there may start on them meanwhile.
    HeldDirectories().push_back(std::move(dir));
  }
  if (found &&
      IsFile(target_st, mark.destination_device, mark.destination_inode)) {
    Finish(*HeldDirectories().back(), mark, held);
    return;
  }
  // A stale attribute: no write under it was under way.
  Descriptor file(host::Sys().open(
      target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0));
  if (file.get() >= 0) {
    RemoveAttribute(file.get());
  }
}

}  // namespace dos
