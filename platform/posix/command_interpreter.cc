#include "platform/command_interpreter.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "error/error.h"
#include "platform/console.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_all.h"

namespace platform {
namespace {

using posix::Sys;

// The console's texts are Shift JIS.
// clang-format off
//         1 個のファイルをコピーしました
constexpr char kCopiedOneText[] = "        1 \x8C\xC2\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
//         0 個のファイルをコピーしました
constexpr char kCopiedNoneText[] = "        0 \x8C\xC2\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// ファイルが見つかりません - 
constexpr char kFileNotFoundText[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1 - ";
// パスが見つかりません - 
constexpr char kPathNotFoundText[] = "\x83p\x83X\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1 - ";
// ディスクが一杯です
constexpr char kDiskFullText[] = "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x88\xEA\x94t\x82\xC5\x82\xB7";
// 書き込み禁止です
constexpr char kWriteProtectedText[] = "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\x82\xC5\x82\xB7";
// アクセスが拒否されました
constexpr char kAccessDeniedText[] = "\x83" "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// ファイル名が無効です
constexpr char kBadNameText[] = "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7";
// ファイルを作成できません
constexpr char kCannotCreateText[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// 入出力エラーです
constexpr char kDeviceIoText[] = "\x93\xFC\x8Fo\x97\xCD\x83G\x83\x89\x81[\x82\xC5\x82\xB7";
// デバイスが準備されていません
constexpr char kNoDeviceText[] = "\x83" "f\x83o\x83" "C\x83X\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// ドライブの準備ができていません
constexpr char kNotReadyText[] = "\x83h\x83\x89\x83" "C\x83u\x82\xCC\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";
// ディスクが異常です
constexpr char kBadMediumText[] = "\x83" "f\x83" "B\x83X\x83N\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";
// メモリが足りません
constexpr char kNoMemoryText[] = "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// ファイルをそれ自身にコピーすることはできません
constexpr char kOntoItselfText[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x82\xBB\x82\xEA\x8E\xA9\x90g\x82\xC9\x83R\x83s\x81[\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// コマンドまたはファイル名が違います
constexpr char kBadCommandText[] = "\x83R\x83}\x83\x93\x83h\x82\xDC\x82\xBD\x82\xCD\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7";
// 必要なパラメータがありません
constexpr char kMissingParameterText[] = "\x95K\x97v\x82\xC8\x83p\x83\x89\x83\x81\x81[\x83^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// パラメータの数が多すぎます
constexpr char kTooManyParametersText[] = "\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCC\x90\x94\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
// clang-format on

constexpr std::size_t kRangeChunk = std::size_t{1} << 30;
constexpr std::size_t kFallbackBuffer = std::size_t{1} << 20;
constexpr int kMaxLinkHops = 40;

std::vector<std::string>& WorkFileNames() {
  static std::vector<std::string> names;
  return names;
}

std::vector<std::string>& HandOverFileNames() {
  static std::vector<std::string> names;
  return names;
}

std::vector<std::string>& ReplacedFileNames() {
  static std::vector<std::string> names;
  return names;
}

// A backup made by a hard link to a replaced file: both names hold the one
// inode until the replacing COPY renames a new file over the replaced name.
struct Share {
  std::string replaced;  // the source as given to COPY (Shift JIS)
  std::string backup;    // host path of the destination
  dev_t dev;
  ino_t ino;
};

std::vector<Share>& Shares() {
  static std::vector<Share> shares;
  return shares;
}

bool IsShared(const struct stat& st) {
  for (const Share& share : Shares()) {
    if (share.dev == st.st_dev && share.ino == st.st_ino) {
      return true;
    }
  }
  return false;
}

bool IsOneOf(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names) {
    if (posix::SameDosName(name, listed)) {
      return true;
    }
  }
  return false;
}

bool IsWorkFile(const std::string& name) {
  return IsOneOf(WorkFileNames(), name);
}

// How a copy ended: 0, or the error number and the line that tells why.
struct Outcome {
  int number = 0;
  std::string message;
};

Outcome Failure(int number, const std::string& name) {
  const char* text;
  switch (number) {
  case error::kFileNotFound:
    return {number, kFileNotFoundText + name};
  case error::kPathNotFound:
    return {number, kPathNotFoundText + name};
  case error::kDiskFull:
    text = kDiskFullText;
    break;
  case error::kWriteProtected:
    text = kWriteProtectedText;
    break;
  case error::kPathFileAccess:
    text = kAccessDeniedText;
    break;
  case error::kBadFileName:
    text = kBadNameText;
    break;
  case error::kTooManyFiles:
    text = kCannotCreateText;
    break;
  case error::kDeviceUnavailable:
    text = kNoDeviceText;
    break;
  case error::kDiskNotReady:
    text = kNotReadyText;
    break;
  case error::kDiskMediaError:
    text = kBadMediumText;
    break;
  case error::kOutOfMemory:
    text = kNoMemoryText;
    break;
  default:
    text = kDeviceIoText;
    break;
  }
  return {number, text};
}

Outcome NameFailure(int errno_value, const std::string& host_path,
                    const std::string& name) {
  return Failure(posix::ErrorNumberForName(errno_value, host_path), name);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      Sys().close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) {
      Sys().close(fd_);
    }
    fd_ = fd;
  }
  // Closes now; gives 0 or the errno value. Linux releases the descriptor
  // even when close reports EINTR.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 && Sys().close(fd) != 0 && errno != EINTR ? errno : 0;
  }

 private:
  int fd_;
};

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
    if (Sys().lstat(current.c_str(), &st) != 0) {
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
    ssize_t length = Sys().readlink(current.c_str(), link.data(), link.size());
    if (length < 0) {
      return errno;
    }
    link.resize(static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : Join(DirectoryOf(current), link);
  }
  return ELOOP;
}

int CopyByReadWrite(int in, int out) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kFallbackBuffer);
  for (;;) {
    ssize_t got = Sys().read(in, buffer.get(), kFallbackBuffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (got == 0) {
      return 0;
    }
    if (int error =
            posix::WriteAll(out, buffer.get(), static_cast<std::size_t>(got))) {
      return error;
    }
  }
}

// Copies every byte (a binary copy: a 0x1A byte is data here) without
// passing it through the program: a reflink where the file system shares
// extents, else an in-kernel copy, else read and write. Gives 0 or an errno
// value.
int CopyData(int in, int out) {
  if (Sys().clone_file(out, in) == 0) {
    return 0;
  }
  for (bool first = true;; first = false) {
    ssize_t copied = Sys().copy_file_range(in, out, kRangeChunk);
    if (copied > 0) {
      continue;
    }
    if (copied == 0) {
      // Some pseudo-files report 0 at once whatever they hold.
      return first ? CopyByReadWrite(in, out) : 0;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
        errno == EOPNOTSUPP || errno == EBADF || errno == EPERM ||
        errno == ETXTBSY) {
      return CopyByReadWrite(in, out);
    }
    return errno;
  }
}

// Gives the new file the old one's owner (where we may) and mode. A file
// system without Unix permissions (FAT) refuses both; that does not fail
// the copy.
void CopyOwnerAndMode(int fd, const struct stat* old, mode_t mode) {
  if (old != nullptr &&
      (old->st_uid != geteuid() || old->st_gid != getegid())) {
    if (Sys().fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not ours to give away: the file keeps our ownership.
    }
  }
  if (Sys().fchmod(fd, mode) != 0) {
    // See above.
  }
}

// After a rename only the directory's flush makes the new name durable, so
// its failure is the copy's. Gives 0 or an errno value; a directory that we
// may not open for reading, or that cannot be flushed at all (EINVAL), gives
// 0, as there is nothing to be done about it.
int SyncDirectory(const std::string& dir) {
  int fd = Sys().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    return errno == EACCES || errno == EPERM ? 0 : errno;
  }
  int error = Sys().fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  Sys().close(fd);
  return error;
}

// Removes the new files that a copy killed between naming its file and
// renaming it left in `dir`: those of processes that no longer run.
void RemoveStrays(const std::string& dir) {
  // Only tidying: a directory that cannot be read whole is left for a later
  // copy into it, and the copy goes on.
  DIR* listing = Sys().opendir(dir.c_str());
  if (listing == nullptr) {
    return;
  }
  const std::string prefix = kCandidatePrefix;
  const std::string suffix = kCandidateSuffix;
  std::vector<std::string> strays;
  for (;;) {
    errno = 0;
    const dirent* entry = Sys().readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        Sys().closedir(listing);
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
  Sys().closedir(listing);
  for (const std::string& stray : strays) {
    Sys().unlink(stray.c_str());
  }
}

// A new file beside a destination, that takes the destination's place
// whole or is removed: written or linked first, flushed, then renamed over.
// Where the file system allows, it has no name until it is complete, so a
// process killed while writing it leaves nothing behind.
class Replacement {
 public:
  explicit Replacement(const std::string& destination)
      : destination_(destination), dir_(DirectoryOf(destination)) {
    RemoveStrays(dir_);
  }
  ~Replacement() {
    if (!temporary_.empty()) {
      Sys().unlink(temporary_.c_str());
    }
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Makes the new file, empty and open for writing at fd(). Gives 0 or an
  // errno value.
  int Create() {
    // An unnamed file is named through /proc, which a chroot may lack.
    static const bool can_name = access("/proc/self/fd", X_OK) == 0;
    int fd = can_name ? Sys().open(dir_.c_str(),
                                   O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                      : -1;
    if (fd >= 0) {
      unnamed_ = true;
      out_.reset(fd);
      return 0;
    }
    // Kernels and file systems without unnamed files say so in these ways.
    if (can_name && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return errno;
    }
    for (int attempt = 0;; ++attempt) {
      std::string path = CandidateName(dir_, attempt);
      fd = Sys().open(path.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
      if (fd >= 0) {
        temporary_ = path;
        out_.reset(fd);
        return 0;
      }
      if (errno != EEXIST && errno != EINTR) {
        return errno;
      }
      if (attempt >= 100) {
        return EEXIST;
      }
    }
  }

  // Makes the new file a second name of `source`, whose data is then handed
  // over instead of copied. False when the file system will not link
  // (another file system, no hard links).
  bool Link(const std::string& source) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = CandidateName(dir_, attempt);
      if (Sys().link(source.c_str(), path.c_str()) == 0) {
        temporary_ = path;
        return true;
      }
      if (errno != EEXIST) {
        return false;
      }
    }
    return false;
  }

  int fd() const { return out_.get(); }

  // Flushes the new file's data; a named one is closed. Gives 0 or an
  // errno value.
  int Seal() {
    if (Sys().fsync(out_.get()) != 0) {
      return errno;
    }
    // An unnamed file lives only as long as its descriptor: it is closed
    // once it has taken the destination's place.
    return unnamed_ ? 0 : out_.Close();
  }

  // Renames the new file over the destination and makes the new name
  // durable. Gives 0 or an errno value.
  int Commit() {
    if (unnamed_) {
      if (int error = Name()) {
        return error;
      }
    }
    if (Sys().rename(temporary_.c_str(), destination_.c_str()) != 0) {
      return errno;
    }
    temporary_.clear();
    if (int error = out_.Close()) {
      return error;
    }
    return SyncDirectory(dir_);
  }

 private:
  // Gives the unnamed file a name beside the destination, for the rename.
  int Name() {
    const std::string self = "/proc/self/fd/" + std::to_string(out_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = CandidateName(dir_, attempt);
      if (Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(),
                       AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = path;
        unnamed_ = false;
        return 0;
      }
      if (errno != EEXIST) {
        return errno;
      }
    }
    return EEXIST;
  }

  std::string destination_;
  std::string dir_;
  std::string temporary_;  // the new file's name until it is renamed
  bool unnamed_ = false;
  Descriptor out_;
};

// True while the backup's name still names the shared inode.
bool BackupHoldsTheInode(const Share& share, struct stat* st) {
  return Sys().lstat(share.backup.c_str(), st) == 0 &&
         st->st_dev == share.dev && st->st_ino == share.ino;
}

// Gives the backup data of its own, written beside it and renamed over it,
// since the replaced file stays and may yet be written in place. True when
// the backup no longer shares (or no longer is the shared inode at all).
bool Unshare(const Share& share) {
  struct stat st;
  if (!BackupHoldsTheInode(share, &st) || st.st_nlink == 1) {
    return true;
  }
  Descriptor in(Sys().open(share.backup.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0));
  if (in.get() < 0) {
    return false;
  }
  Replacement copy(share.backup);
  if (copy.Create() != 0 || CopyData(in.get(), copy.fd()) != 0) {
    return false;
  }
  // The new file is ours: it may take the backup's mode and owner.
  CopyOwnerAndMode(copy.fd(), &st, st.st_mode & 07777);
  if (copy.Seal() != 0) {
    return false;
  }
  return !BackupHoldsTheInode(share, &st) || copy.Commit() == 0;
}

// After a COPY onto a replaced file: when it succeeded, the old inode is the
// backup's alone; when it failed, the backup must not go on sharing. A
// backup that cannot be given a copy stays recorded, for the next try.
void SettleShares(const std::string& destination, bool succeeded) {
  std::erase_if(Shares(), [&](const Share& share) {
    return posix::SameDosName(share.replaced, destination) &&
           (succeeded || Unshare(share));
  });
}

// True when two paths name the same directory entry, not merely the same
// file.
bool SameEntry(const std::string& a, const std::string& b) {
  struct stat a_dir;
  struct stat b_dir;
  return BaseOf(a) == BaseOf(b) &&
         Sys().stat(DirectoryOf(a).c_str(), &a_dir) == 0 &&
         Sys().stat(DirectoryOf(b).c_str(), &b_dir) == 0 &&
         a_dir.st_dev == b_dir.st_dev && a_dir.st_ino == b_dir.st_ino;
}

bool IsOnlyTwoNames(const struct stat& st) {
  return st.st_nlink == 2;
}

// True when a file of `st` can be linked into `dir`: they are on one device.
bool OnDeviceOf(const std::string& dir, const struct stat& st) {
  struct stat dir_st;
  return Sys().stat(dir.c_str(), &dir_st) == 0 && dir_st.st_dev == st.st_dev;
}

// True when the open file is a regular file and `path` is its one name: not
// a symbolic link to it, no other hard link.
bool IsOnlyName(const std::string& path, const struct stat& st) {
  struct stat lst;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 &&
         Sys().lstat(path.c_str(), &lst) == 0 && lst.st_dev == st.st_dev &&
         lst.st_ino == st.st_ino;
}

Outcome Copy(const std::string& source, const std::string& destination) {
  if (!posix::IsAcceptableName(source)) {
    return Failure(error::kBadFileName, source);
  }
  if (!posix::IsAcceptableName(destination)) {
    return Failure(error::kBadFileName, destination);
  }
  const std::string from = posix::ResolveHostPath(source);
  // O_NONBLOCK: a pipe is refused, not waited on (a regular file's reads
  // ignore the flag).
  Descriptor in;
  do {
    in.reset(Sys().open(from.c_str(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  } while (in.get() < 0 && errno == EINTR);
  if (in.get() < 0) {
    // A socket cannot be opened at all.
    return errno == ENXIO ? Failure(error::kPathFileAccess, source)
                          : NameFailure(errno, from, source);
  }
  struct stat from_st;
  if (Sys().fstat(in.get(), &from_st) != 0) {
    return NameFailure(errno, from, source);
  }
  // A directory, a device or a pipe is not a file to copy.
  if (!S_ISREG(from_st.st_mode)) {
    return Failure(error::kPathFileAccess, source);
  }

  // A symbolic link at a work file's name is replaced, never followed: the
  // program writes those names in the current directory whatever they are.
  const bool replace_link = IsWorkFile(destination);
  std::string to = posix::ResolveHostPath(destination);
  struct stat st;
  if ((replace_link ? Sys().lstat(to.c_str(), &st)
                    : Sys().stat(to.c_str(), &st)) == 0 &&
      S_ISDIR(st.st_mode)) {
    // As MS-DOS does: a directory as the destination receives the file.
    to = Join(to, posix::MatchEntry(to, BaseOf(from)));
  }
  std::string target = to;
  if (!replace_link) {
    if (int error = FollowLinks(to, &target)) {
      return NameFailure(error, to, destination);
    }
  }
  struct stat target_st;
  const bool exists = Sys().lstat(target.c_str(), &target_st) == 0;
  if (!exists && errno != ENOENT) {
    return NameFailure(errno, target, destination);
  }
  const bool replaces_file = exists && S_ISREG(target_st.st_mode);
  if (exists && !replaces_file && !S_ISLNK(target_st.st_mode)) {
    // A directory, a device or a pipe is never renamed over.
    return Failure(error::kPathFileAccess, destination);
  }
  if (replaces_file) {
    // A backup by link and its replaced file are one inode under two names;
    // a copy between them makes a new file, so it is carried out.
    if (target_st.st_dev == from_st.st_dev &&
        target_st.st_ino == from_st.st_ino &&
        (!IsShared(from_st) || posix::SameDosName(source, destination))) {
      std::string from_entry;
      if (FollowLinks(from, &from_entry) != 0 ||
          SameEntry(from_entry, target)) {
        return {error::kArgumentOutOfRange, kOntoItselfText};
      }
      // Two names of one file (a run killed after its backup took the
      // target's data): the destination holds the source's bytes already.
      if (IsOneOf(ReplacedFileNames(), source) && IsOnlyTwoNames(target_st)) {
        Shares().push_back({source, target, from_st.st_dev, from_st.st_ino});
      }
      return {};
    }
    // MS-DOS does not overwrite a read-only file.
    if (Sys().faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return NameFailure(errno, target, destination);
    }
  }
  const mode_t mode = replaces_file ? target_st.st_mode & 07777 : NewFileMode();

  Replacement replacement(target);
  // A hand-over file is deleted right after it is copied from, and a replaced
  // file has a new file renamed over it, so their data can gain a name
  // instead of being copied: only when this is its one name.
  const bool hand_over = IsOneOf(HandOverFileNames(), source);
  const bool replaced = !hand_over && IsOneOf(ReplacedFileNames(), source);
  bool linked = false;
  if ((hand_over || replaced) && IsOnlyName(from, from_st) &&
      OnDeviceOf(DirectoryOf(target), from_st)) {
    // Settled before the file gains its second name, so that only a kill
    // in the moment of the rename can leave that name behind.
    if (hand_over) {
      CopyOwnerAndMode(in.get(), replaces_file ? &target_st : nullptr, mode);
    }
    if (Sys().fsync(in.get()) != 0) {
      return Failure(posix::ErrorNumberFor(errno), destination);
    }
    linked = replacement.Link(from);
  }
  // A linked replaced file's inode is still that file until the replacing
  // COPY: it is never changed, and its own mode and owner suit its backup.
  const bool shares = linked && replaced;
  if (!linked) {
    if (int error = replacement.Create()) {
      return NameFailure(error, target, destination);
    }
    if (int error = CopyData(in.get(), replacement.fd())) {
      return Failure(posix::ErrorNumberFor(error), destination);
    }
    CopyOwnerAndMode(replacement.fd(), replaces_file ? &target_st : nullptr,
                     mode);
    if (int error = replacement.Seal()) {
      return Failure(posix::ErrorNumberFor(error), destination);
    }
  }
  if (int error = replacement.Commit()) {
    return NameFailure(error, target, destination);
  }
  if (shares) {
    Shares().push_back({source, target, from_st.st_dev, from_st.st_ino});
  }
  return {};
}

}  // namespace

int ExecuteCommand(const std::vector<std::string>& words) {
  if (words.empty() || !posix::SameDosName(words[0], "COPY")) {
    WriteLine(kBadCommandText);
    return error::kArgumentOutOfRange;
  }
  Outcome outcome;
  if (words.size() < 3) {
    outcome = {error::kArgumentOutOfRange, kMissingParameterText};
  } else if (words.size() > 3) {
    outcome = {error::kArgumentOutOfRange, kTooManyParametersText};
  } else {
    outcome = Copy(words[1], words[2]);
    SettleShares(words[2], outcome.number == 0);
  }
  if (outcome.number == 0) {
    WriteLine(kCopiedOneText);
    return 0;
  }
  WriteLine(outcome.message);
  WriteLine(kCopiedNoneText);
  return outcome.number;
}

void SetWorkFileNames(const std::vector<std::string>& names) {
  WorkFileNames() = names;
}

void SetHandOverFileNames(const std::vector<std::string>& names) {
  HandOverFileNames() = names;
}

void SetReplacedFileNames(const std::vector<std::string>& names) {
  ReplacedFileNames() = names;
}

}  // namespace platform
