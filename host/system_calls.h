#ifndef HOST_SYSTEM_CALLS_H_
#define HOST_SYSTEM_CALLS_H_

// The file-system calls of the file services and the command interpreter,
// made through one table so that a test can fail any of them (a full disk,
// an I/O error, a refusal) or act between them. Each entry has the host
// call's contract: a result of -1 with errno set on failure.
// tests/support/posix/system_call_double.h stands in for the table in tests.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace host {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*faccessat)(int dir_fd, const char* path, int mode, int flags);
  ssize_t (*readlink)(const char* path, char* bytes, std::size_t size);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to,
                int flags);
  int (*fsync)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*flock)(int fd, int operation);
  // ioctl FICLONE: `out` becomes a copy of `in` sharing its extents.
  int (*clone_file)(int out, int in);
  ssize_t (*copy_file_range)(int in, int out, std::size_t size);
  // A hint: start writing a range of the file to the disk.
  int (*sync_file_range)(int fd, off_t offset, off_t size);
  // Reads at an offset, without moving the descriptor's own: several
  // threads may read one file so at once.
  ssize_t (*pread)(int fd, void* bytes, std::size_t size, off_t offset);
  // renameat2 RENAME_EXCHANGE: the two names swap their files at once.
  int (*exchange)(const char* a, const char* b);
  int (*ftruncate)(int fd, off_t size);
  // Extended attributes (access lists among them): of a name itself (not
  // followed when it is a link), or of an open file.
  ssize_t (*llistxattr)(const char* path, char* names, std::size_t size);
  ssize_t (*lgetxattr)(const char* path, const char* name, void* value,
                       std::size_t size);
  ssize_t (*flistxattr)(int fd, char* names, std::size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value,
                   std::size_t size, int flags);
  int (*fremovexattr)(int fd, const char* name);
  // A directory's listing. opendir gives nullptr with errno set on failure;
  // readdir gives nullptr both at the end, errno untouched, and on failure,
  // errno set: a caller clears errno before each call to tell them apart.
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
};

// The host's own calls.
const SystemCalls& HostSystemCalls();

// The table in use: the host's unless a test has installed its own.
const SystemCalls& Sys();

// Installs a table for every later call; nullptr puts the host's back.
void InstallSystemCalls(const SystemCalls* calls);

}  // namespace host

#endif  // HOST_SYSTEM_CALLS_H_
