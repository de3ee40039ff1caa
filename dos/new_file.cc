#include "dos/new_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/retry.h"
#include "host/system_calls.h"
#include "host/write_all.h"

namespace dos {
namespace {

constexpr std::size_t kRangeChunk = std::size_t{1} << 30;
constexpr std::size_t kFallbackBuffer = std::size_t{1} << 20;
constexpr int kMaxLinkHops = 40;
constexpr char kCandidatePrefix[] = ".okikaeru-";
constexpr char kCandidateSuffix[] = ".tmp";

// The process's number comes first: a later run knows by it whether the
// file's maker still runs.
std::string CandidateName(const std::string& dir, int attempt) {
  static unsigned counter = 0;
  return Join(dir, kCandidatePrefix + std::to_string(getpid()) + "-" +
                       std::to_string(++counter) + "-" +
                       std::to_string(attempt) + kCandidateSuffix);
}

int CopyByReadWrite(int in, int out) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kFallbackBuffer);
  for (;;) {
    const ssize_t got = host::RetryInterrupted(
        [&] { return host::Sys().read(in, buffer.get(), kFallbackBuffer); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return 0;
    }
    if (int error =
            host::WriteAll(out, buffer.get(), static_cast<std::size_t>(got))) {
      return error;
    }
  }
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) {
    host::Sys().close(fd_);
  }
}

void Descriptor::reset(int fd) {
  if (fd_ >= 0) {
    host::Sys().close(fd_);
  }
  fd_ = fd;
}

// Linux releases the descriptor even when close reports EINTR.
int Descriptor::Close() {
  int fd = fd_;
  fd_ = -1;
  return fd >= 0 && host::Sys().close(fd) != 0 && errno != EINTR ? errno : 0;
}

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a chain of symbolic links ends at (the last name, existing or
// not). Gives 0 or an errno value.
int FollowLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (host::Sys().lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        return errno;
      }
      *target = current;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = current;
      return 0;
    }
    std::string link(static_cast<std::size_t>(st.st_size) + 256, '\0');
    ssize_t length =
        host::Sys().readlink(current.c_str(), link.data(), link.size());
    if (length < 0) {
      return errno;
    }
    link.resize(static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : Join(DirectoryOf(current), link);
  }
  return ELOOP;
}

// Copies every byte (a binary copy: a 0x1A byte is data here) without
// passing it through the program: a reflink where the file system shares
// extents, else an in-kernel copy, else read and write. Gives 0 or an errno
// value.
int CopyData(int in, int out) {
  if (host::Sys().clone_file(out, in) == 0) {
    return 0;
  }
  for (bool first = true;; first = false) {
    const ssize_t copied = host::RetryInterrupted(
        [&] { return host::Sys().copy_file_range(in, out, kRangeChunk); });
    if (copied > 0) {
      continue;
    }
    if (copied == 0) {
      // Some pseudo-files report 0 at once whatever they hold.
      return first ? CopyByReadWrite(in, out) : 0;
    }
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
        errno == EOPNOTSUPP || errno == EBADF || errno == EPERM ||
        errno == ETXTBSY) {
      return CopyByReadWrite(in, out);
    }
    return errno;
  }
}

// its failure is the copy's. Gives 0 or an errno value; a directory that we
// may not open for reading, or that cannot be flushed at all (EINVAL), gives
// 0, as there is nothing to be done about it.
int SyncDirectory(const std::string& dir) {
  int fd = host::Sys().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    return errno == EACCES || errno == EPERM ? 0 : errno;
  }
  int error = host::Sys().fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  host::Sys().close(fd);
  return error;
}

// Removes the new files that a copy killed between naming its file and
// renaming it left in `dir`: those of processes that no longer run.
void RemoveStrays(const std::string& dir) {
  // Only tidying: a directory that cannot be read whole is left for a later
  // copy into it, and the copy goes on.
  DIR* listing = host::Sys().opendir(dir.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string prefix = kCandidatePrefix;
  const std::string suffix = kCandidateSuffix;
  std::vector<std::string> strays;
  for (;;) {
    errno = 0;
    const dirent* entry = host::Sys().readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        host::Sys().closedir(listing);
        return;
      }
      break;
    }
    std::string name = entry->d_name;
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid > 0 && *end == '-' && pid != getpid() &&
        kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      strays.push_back(Join(dir, name));
    }
  }
  host::Sys().closedir(listing);
  for (const std::string& stray : strays) {
    host::Sys().unlink(stray.c_str());
  }
}

bool HasStamp(const struct stat& st, const FileStamp& stamp) {
  return static_cast<std::uint64_t>(st.st_dev) == stamp.device &&
         static_cast<std::uint64_t>(st.st_ino) == stamp.inode &&
         st.st_size == stamp.size &&
         st.st_mtim.tv_sec == stamp.modified_seconds &&
         st.st_mtim.tv_nsec == stamp.modified_nanoseconds;
}

Replacement::Replacement(const std::string& destination)
    : destination_(destination), dir_(DirectoryOf(destination)) {
  RemoveStrays(dir_);
}

Replacement::~Replacement() {
  if (!temporary_.empty()) {
    host::Sys().unlink(temporary_.c_str());
  }
}

int MakeNewFile(const std::string& dir, mode_t mode, std::string* name) {
  name->clear();
  // An unnamed file is named through /proc, which a chroot may lack.
  static const bool can_name = access("/proc/self/fd", X_OK) == 0;
  if (can_name) {
    const int fd =
        host::Sys().open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Kernels and file systems without unnamed files say so in these ways.
    if (fd >= 0 ||
        (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
      return fd;
    }
  }
  for (int attempt = 0; attempt <= 100; ++attempt) {
    std::string path = CandidateName(dir, attempt);
    const int fd = host::Sys().open(
        path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        mode);
    if (fd >= 0) {
      *name = path;
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) {
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

int NameNewFile(int fd, const std::string& dir, std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = CandidateName(dir, attempt);
    if (host::Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(),
                           AT_SYMLINK_FOLLOW) == 0) {
      *name = path;
      return 0;
    }
    if (errno != EEXIST) {
      return errno;
    }
  }
  return EEXIST;
}

int Replacement::Create() {
  const int fd = MakeNewFile(dir_, 0600, &temporary_);
  if (fd < 0) {
    return errno;
  }
  unnamed_ = temporary_.empty();
  out_.reset(fd);
  return 0;
}

bool Replacement::Link(int source) {
  // Through /proc the link is made to the open file itself: its name may
  // have been given to another file since it was opened.
  const std::string self = "/proc/self/fd/" + std::to_string(source);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = CandidateName(dir_, attempt);
    if (host::Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(),
                           AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = path;
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

int Replacement::Seal() {
  if (host::Sys().fsync(out_.get()) != 0) {
    return errno;
  }
  // An unnamed file lives only as long as its descriptor: it is closed
  // once it has taken the destination's place.
  return unnamed_ ? 0 : out_.Close();
}

int Replacement::Commit(const FileStamp* expected) {
  if (unnamed_) {
    if (int error = Name()) {
      return error;
    }
  }
  if (expected == nullptr) {
    if (host::Sys().rename(temporary_.c_str(), destination_.c_str()) != 0) {
      return errno;
    }
    temporary_.clear();
  } else if (host::Sys().exchange(temporary_.c_str(), destination_.c_str()) ==
             0) {
    // The swap leaves no moment in which another program's file, renamed
    // over the destination, could be renamed over in turn unseen.
    struct stat st;
    const int error = host::Sys().lstat(temporary_.c_str(), &st) != 0 ? errno
                      : HasStamp(st, *expected)                       ? 0
                                                : kReplacedMeanwhile;
    if (error != 0) {
      // What cannot be shown to be the file that was read goes back.
      if (host::Sys().exchange(temporary_.c_str(), destination_.c_str()) != 0) {
        // The other file keeps the name it was swapped to.
        temporary_.clear();
      }
      return error;
    }
    // The old file's name beside the destination; where it cannot go now,
    // the destructor tries again, else a later run sweeps it.
    if (host::Sys().unlink(temporary_.c_str()) == 0) {
      temporary_.clear();
    }
  } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    // A file system that cannot exchange: the destination is checked just
    // before the rename, which leaves that moment open.
    struct stat st;
    if (host::Sys().lstat(destination_.c_str(), &st) != 0 ||
        !HasStamp(st, *expected)) {
      return kReplacedMeanwhile;
    }
    if (host::Sys().rename(temporary_.c_str(), destination_.c_str()) != 0) {
      return errno;
    }
    temporary_.clear();
  } else {
    return errno;
  }
  if (int error = out_.Close()) {
    return error;
  }
  return SyncDirectory(dir_);
}

// Gives the unnamed file a name beside the destination, for the rename.
int Replacement::Name() {
  if (int error = NameNewFile(out_.get(), dir_, &temporary_)) {
    return error;
  }
  unnamed_ = false;
  return 0;
}

}  // namespace dos
