/*
 * Keeps the C library's calls in a table behind one shared pointer. Small wrappers adapt calls
 * whose signature differs or whose flags are fixed. Sys() reads the pointer each time, so a swap
 * acts from the next lookup.
 */
#include "host/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace host {
namespace {

// open is variadic, so its address does not fit the table's pointer type.
int HostOpen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

int HostCloneFile(int out, int in) {
  return ::ioctl(out, FICLONE, in);
}

ssize_t HostCopyFileRange(int in, int out, std::size_t size) {
  // Null offsets: both descriptors' own positions are used and advanced.
  return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

int HostExchange(const char* a, const char* b) {
  return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

int HostSyncFileRange(int fd, off_t offset, off_t size) {
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

// Filled by position: lstat and stat share a type, so swapping them would still compile.
constexpr SystemCalls kHost = {
    HostOpen,
    ::read,
    ::write,
    ::close,
    ::fstat,
    ::lstat,
    ::stat,
    ::faccessat,
    ::readlink,
    ::unlink,
    ::rename,
    ::link,
    ::linkat,
    ::fsync,
    ::fchown,
    ::fchmod,
    ::flock,
    HostCloneFile,
    HostCopyFileRange,
    HostSyncFileRange,
    ::pread,
    HostExchange,
    ::ftruncate,
    ::llistxattr,
    ::lgetxattr,
    ::flistxattr,
    ::fsetxattr,
    ::fremovexattr,
    ::opendir,
    ::readdir,
    ::closedir,
};

const SystemCalls* installed = &kHost;

}  // namespace

const SystemCalls& HostSystemCalls() {
  return kHost;
}

const SystemCalls& Sys() {
  return *installed;
}

void InstallSystemCalls(const SystemCalls* calls) {
  // The table is not copied and must outlive its use.
  installed = calls != nullptr ? calls : &kHost;
}

}  // namespace host
