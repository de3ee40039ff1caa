#include "dos/command_interpreter.h"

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

#include "dos/copy_marks.h"
#include "dos/dos_names.h"
#include "dos/file_attributes.h"
#include "dos/file_services.h"
#include "dos/new_file.h"
#include "dos/open_for_reading.h"
#include "error/error.h"
#include "host/errno_map.h"
#include "host/retry.h"
#include "host/system_calls.h"
#include "pc98/console.h"

namespace dos {
namespace {

using dos::BaseOf;
using dos::CopyData;
using dos::Descriptor;
using dos::DirectoryOf;
using dos::FollowLinks;
using dos::Join;
using dos::NewFileMode;
using dos::Replacement;
using host::Sys;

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

struct ExpectedFile {
  std::string name;
  FileStamp stamp;
};

std::vector<ExpectedFile>& ExpectedFiles() {
  static std::vector<ExpectedFile> files;
  return files;
}

const FileStamp* ExpectedStampOf(const std::string& name) {
  for (const ExpectedFile& file : ExpectedFiles()) {
    if (dos::SameDosName(file.name, name)) {
      return &file.stamp;
    }
  }
  return nullptr;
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
    if (dos::SameDosName(name, listed)) {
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
  return Failure(host::ErrorNumberForName(errno_value, host_path), name);
}

// Gives the new file the old one's owner (where we may) and mode. A file
// system without Unix permissions (FAT) refuses both; that does not fail
// the copy.
void CopyOwnerAndMode(int fd, const struct stat* old, mode_t mode) {
  if (old != nullptr &&
      (old->st_uid != geteuid() || old->st_gid != getegid())) {
    if (host::Sys().fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not ours to give away: the file keeps our ownership.
    }
  }
  if (host::Sys().fchmod(fd, mode) != 0) {
    // See above.
  }
}

// True while the backup's name still names the shared inode.
bool BackupHoldsTheInode(const Share& share, struct stat* st) {
  return host::Sys().lstat(share.backup.c_str(), st) == 0 &&
         st->st_dev == share.dev && st->st_ino == share.ino;
}

// Gives the backup data of its own, written beside it and renamed over it,
// since the replaced file stays and may yet be written in place. Gives 0
// when the backup no longer shares (or no longer is the shared inode at
// all), else an errno value.
int Unshare(const Share& share) {
  struct stat st;
  if (!BackupHoldsTheInode(share, &st) || st.st_nlink == 1) {
    return 0;
  }
  Descriptor in(host::Sys().open(
      share.backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0));
  if (in.get() < 0) {
    return errno;
  }
  Replacement copy(share.backup);
  if (int error = copy.Create()) {
    return error;
  }
  if (int error = CopyData(in.get(), copy.fd())) {
    return error;
  }
  // The new file is ours: it may take the backup's mode and owner.
  CopyOwnerAndMode(copy.fd(), &st, st.st_mode & 07777);
  if (int error = copy.Seal()) {
    return error;
  }
  return BackupHoldsTheInode(share, &st) ? copy.Commit() : 0;
}

// After a COPY onto a replaced file: when it succeeded, the old inode is the
// backup's alone; when it failed, the backup must not go on sharing. A
// backup that cannot be given a copy stays recorded, for the next try.
void SettleShares(const std::string& destination, bool succeeded) {
  std::erase_if(Shares(), [&](const Share& share) {
    return dos::SameDosName(share.replaced, destination) &&
           (succeeded || Unshare(share) == 0);
  });
}

// True when two paths name the same directory entry, not merely the same
// file.
bool SameEntry(const std::string& a, const std::string& b) {
  struct stat a_dir;
  struct stat b_dir;
  return BaseOf(a) == BaseOf(b) &&
         host::Sys().stat(DirectoryOf(a).c_str(), &a_dir) == 0 &&
         host::Sys().stat(DirectoryOf(b).c_str(), &b_dir) == 0 &&
         a_dir.st_dev == b_dir.st_dev && a_dir.st_ino == b_dir.st_ino;
}

bool IsOnlyTwoNames(const struct stat& st) {
  return st.st_nlink == 2;
}

// True when a file of `st` can be linked into `dir`: they are on one device.
bool OnDeviceOf(const std::string& dir, const struct stat& st) {
  struct stat dir_st;
  return host::Sys().stat(dir.c_str(), &dir_st) == 0 &&
         dir_st.st_dev == st.st_dev;
}

// True when the open file is a regular file and `path` is its one name: not
// a symbolic link to it, no other hard link.
bool IsOnlyName(const std::string& path, const struct stat& st) {
  struct stat lst;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 &&
         host::Sys().lstat(path.c_str(), &lst) == 0 &&
         lst.st_dev == st.st_dev && lst.st_ino == st.st_ino;
}

// Writes the source into the destination itself, for a file that a rename
// would change (other names, an owner or attributes a new file cannot be
// given). The source is complete and flushed first, no backup shares the
// destination, and a mark stands while the destination may be torn, so a
// later run can only finish the write, never mistake a torn file for an
// old one.
Outcome CopyInPlace(int in, const std::string& from, const struct stat& from_st,
                    const std::string& source, const std::string& target,
                    const struct stat& target_st,
                    const std::string& destination, const FileStamp* expected) {
  if (lseek(in, 0, SEEK_SET) != 0) {
    return Failure(host::ErrorNumberFor(errno), source);
  }
  for (auto share = Shares().begin(); share != Shares().end();) {
    if (share->dev == target_st.st_dev && share->ino == target_st.st_ino) {
      if (int error = Unshare(*share)) {
        return Failure(host::ErrorNumberFor(error), destination);
      }
      share = Shares().erase(share);
    } else {
      ++share;
    }
  }
  if (host::Sys().fsync(in) != 0) {
    return Failure(host::ErrorNumberFor(errno), source);
  }
  Descriptor out(host::Sys().open(
      target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
      0));
  if (out.get() < 0) {
    return NameFailure(errno, target, destination);
  }
  struct stat out_st;
  if (host::Sys().fstat(out.get(), &out_st) != 0) {
    return Failure(host::ErrorNumberFor(errno), destination);
  }
  // Still the file that was looked at (and, where one was given, read).
  if (out_st.st_dev != target_st.st_dev || out_st.st_ino != target_st.st_ino ||
      (expected != nullptr && !dos::HasStamp(out_st, *expected))) {
    return Failure(error::kWriteProtected, destination);
  }
  if (int error = dos::BeginMark(from, from_st, target, out.get(), out_st)) {
    return Failure(host::ErrorNumberFor(error), destination);
  }
  if (int error = CopyData(in, out.get())) {
    return Failure(host::ErrorNumberFor(error), destination);
  }
  if (host::Sys().ftruncate(out.get(), from_st.st_size) != 0 ||
      host::Sys().fsync(out.get()) != 0) {
    return Failure(host::ErrorNumberFor(errno), destination);
  }
  if (int error = dos::EndMark(out.get())) {
    return Failure(host::ErrorNumberFor(error), destination);
  }
  if (int error = out.Close()) {
    return Failure(host::ErrorNumberFor(error), destination);
  }
  return {};
}

Outcome Copy(const std::string& source, const std::string& destination) {
  if (!dos::IsAcceptableName(source)) {
    return Failure(error::kBadFileName, source);
  }
  if (!dos::IsAcceptableName(destination)) {
    return Failure(error::kBadFileName, destination);
  }
  const std::string from = dos::ResolveHostPath(source);
  // A directory, a device, a pipe or a socket is not a file to copy.
  struct stat from_st;
  Descriptor in(OpenForReading(from, Refuse::kAllButRegularFiles, from_st));
  if (in.get() < 0) {
    return NameFailure(errno, from, source);
  }
  // The file that was read, not another one given its name since.
  if (const FileStamp* stamp = ExpectedStampOf(source);
      stamp != nullptr && !dos::HasStamp(from_st, *stamp)) {
    return Failure(error::kWriteProtected, source);
  }

  // A symbolic link at a work file's name is replaced, never followed: the
  // program writes those names in the current directory whatever they are.
  const bool replace_link = IsWorkFile(destination);
  std::string to = dos::ResolveHostPath(destination);
  struct stat st;
  if ((replace_link ? host::Sys().lstat(to.c_str(), &st)
                    : host::Sys().stat(to.c_str(), &st)) == 0 &&
      S_ISDIR(st.st_mode)) {
    // As MS-DOS does: a directory as the destination receives the file.
    to = Join(to, dos::MatchEntry(to, BaseOf(from)));
  }
  std::string target = to;
  if (!replace_link) {
    if (int error = FollowLinks(to, &target)) {
      return NameFailure(error, to, destination);
    }
  }
  struct stat target_st;
  const bool exists = host::Sys().lstat(target.c_str(), &target_st) == 0;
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
        (!IsShared(from_st) || dos::SameDosName(source, destination))) {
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
    if (host::Sys().faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) !=
        0) {
      return NameFailure(errno, target, destination);
    }
  }
  const FileStamp* expected =
      replaces_file ? ExpectedStampOf(destination) : nullptr;
  if (expected != nullptr && !dos::HasStamp(target_st, *expected)) {
    return Failure(error::kWriteProtected, destination);
  }
  const mode_t mode = replaces_file ? target_st.st_mode & 07777 : NewFileMode();
  // A file is replaced by a new one only where that keeps what the file is:
  // one name (a backup that shares it does not count: the rename makes the
  // old data the backup's alone), and an owner and attributes a new file can
  // be given. A work file is the program's own and always replaced.
  const bool keeps_file = replaces_file && !replace_link;
  const nlink_t names = target_st.st_nlink - (IsShared(target_st) ? 1 : 0);
  if (keeps_file &&
      (names != 1 || !dos::CanGiveAttributes(target, target_st))) {
    return CopyInPlace(in.get(), from, from_st, source, target, target_st,
                       destination, expected);
  }

  Replacement replacement(target);
  // A hand-over file is deleted right after it is copied from, and a replaced
  // file has a new file renamed over it, so their data can gain a name
  // instead of being copied: only when this is its one name, and, for a
  // replaced file, when it will be replaced by renaming.
  const bool hand_over = IsOneOf(HandOverFileNames(), source);
  const bool replaced = !hand_over && IsOneOf(ReplacedFileNames(), source);
  bool linked = false;
  if ((hand_over || replaced) && IsOnlyName(from, from_st) &&
      OnDeviceOf(DirectoryOf(target), from_st) &&
      (hand_over || dos::CanGiveAttributes(from, from_st))) {
    // Settled before the file gains its second name, so that only a kill
    // in the moment of the rename can leave that name behind.
    if (hand_over && keeps_file) {
      if (dos::GiveAttributes(target, target_st, in.get()) != 0) {
        return CopyInPlace(in.get(), from, from_st, source, target, target_st,
                           destination, expected);
      }
    } else if (hand_over) {
      CopyOwnerAndMode(in.get(), replaces_file ? &target_st : nullptr, mode);
    }
    if (host::Sys().fsync(in.get()) != 0) {
      return Failure(host::ErrorNumberFor(errno), destination);
    }
    linked = replacement.Link(in.get());
  }
  // A linked replaced file's inode is still that file until the replacing
  // COPY: it is never changed, and its own mode and owner suit its backup.
  const bool shares = linked && replaced;
  if (!linked) {
    if (int error = replacement.Create()) {
      return NameFailure(error, target, destination);
    }
    if (int error = CopyData(in.get(), replacement.fd())) {
      return Failure(host::ErrorNumberFor(error), destination);
    }
    if (keeps_file) {
      if (dos::GiveAttributes(target, target_st, replacement.fd()) != 0) {
        return CopyInPlace(in.get(), from, from_st, source, target, target_st,
                           destination, expected);
      }
    } else {
      CopyOwnerAndMode(replacement.fd(), replaces_file ? &target_st : nullptr,
                       mode);
    }
    if (int error = replacement.Seal()) {
      return Failure(host::ErrorNumberFor(error), destination);
    }
  }
  if (int error = replacement.Commit(expected)) {
    return error == dos::kReplacedMeanwhile
               ? Failure(error::kWriteProtected, destination)
               : NameFailure(error, target, destination);
  }
  if (shares) {
    Shares().push_back({source, target, from_st.st_dev, from_st.st_ino});
  }
  if (keeps_file) {
    // A file made whole this way needs no finishing from an older mark.
    dos::ClearMarkOf(target_st);
  }
  return {};
}

}  // namespace

int ExecuteCommand(const std::vector<std::string>& words) {
  if (words.empty() || !dos::SameDosName(words[0], "COPY")) {
    pc98::WriteLine(kBadCommandText);
    return error::kArgumentOutOfRange;
  }
  Outcome outcome;
  if (words.size() < 3) {
    outcome = {error::kArgumentOutOfRange, kMissingParameterText};
  } else if (words.size() > 3) {
    outcome = {error::kArgumentOutOfRange, kTooManyParametersText};
  } else {
    try {
      outcome = Copy(words[1], words[2]);
    } catch (const error::Error& failure) {
      // A name that cannot be resolved (its directory unreadable) is the
      // copy's failure, like any other.
      outcome = Failure(failure.number(), words[1]);
    }
    SettleShares(words[2], outcome.number == 0);
  }
  if (outcome.number == 0) {
    pc98::WriteLine(kCopiedOneText);
    return 0;
  }
  pc98::WriteLine(outcome.message);
  pc98::WriteLine(kCopiedNoneText);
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

void ExpectFileStamp(const std::string& name, const FileStamp& stamp) {
  std::erase_if(ExpectedFiles(), [&](const ExpectedFile& file) {
    return dos::SameDosName(file.name, name);
  });
  ExpectedFiles().push_back({name, stamp});
}

void SettleInterruptedCopies(const std::string& target, bool restoring) {
  if (!dos::IsAcceptableName(target)) {
    return;  // the run's own step reports the name
  }
  dos::SettleMarks(dos::ResolveHostPath(target), restoring);
}

}  // namespace dos
