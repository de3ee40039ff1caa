/*
 * Turns errno values into the program's own error numbers and raises them. A table serves the
 * general case. When the host path is known, ENOENT and EINVAL are decided first and the other
 * values fall through to the table.
 */
#include "platform/posix/errno_map.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "platform/error.h"

namespace platform::posix {
namespace {

struct Mapping {
  int errno_value;
  int number;
};

// clang-format off
constexpr Mapping kMappings[] = {
  {ENOENT,       kFileNotFound},
  {ENOTDIR,      kPathNotFound},
  {ENOSPC,       kDiskFull},
  {EDQUOT,       kDiskFull},
  {EFBIG,        kDiskFull},           // no room for the file to grow
  {EROFS,        kWriteProtected},
  {ETXTBSY,      kWriteProtected},     // held by a running program
  {EAGAIN,       kWriteProtected},     // a mandatory lock
  {EBUSY,        kWriteProtected},
  {EACCES,       kPathFileAccess},
  {EPERM,        kPathFileAccess},
  {EISDIR,       kPathFileAccess},
  {ENOTEMPTY,    kPathFileAccess},
  {EMFILE,       kTooManyFiles},
  {ENFILE,       kTooManyFiles},
  {EMLINK,       kTooManyFiles},
  {EEXIST,       kTooManyFiles},       // a refusal to create
  {ENAMETOOLONG, kBadFileName},
  {EILSEQ,       kBadFileName},        // a file system that checks encodings
  {ELOOP,        kBadFileName},
  {ENXIO,        kDeviceUnavailable},
  {ENODEV,       kDeviceUnavailable},
  {ENOMEDIUM,    kDiskNotReady},
  {EMEDIUMTYPE,  kDiskMediaError},
  {ENOMEM,       kOutOfMemory},
  {ENOBUFS,      kOutOfMemory},
  {EIO,          kDeviceIo},
};
// clang-format on

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the directory that holds the last component: "/a/b/" gives "/a", "/a" gives "/" and "a"
// gives ".".
std::string DirectoryPart(const std::string& host_path) {
  std::string::size_type end = host_path.size();
  // A trailing slash names the directory itself, not its content.
  while (end > 1 && host_path[end - 1] == '/') {
    --end;
  }
  // For an empty path end - 1 wraps round to the largest value, which rfind accepts as a start;
  // the test below then answers ".".
  std::string::size_type slash = host_path.rfind('/', end - 1);
  if (end == 0 || slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

}  // namespace

// A value that the table lacks counts as a device I/O error.
int ErrorNumberFor(int errno_value) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.errno_value == errno_value) {
      return mapping.number;
    }
  }
  return kDeviceIo;
}

// ENOENT does not tell whether the file or its directory is missing, so the directory is looked
// up. For "/a/b" the result is kFileNotFound if /a exists and kPathNotFound if not. The lookup can
// change errno, so the original value comes in as an argument.
int ErrorNumberForName(int errno_value, const std::string& host_path) {
  if (errno_value == ENOENT) {
    return DirectoryExists(DirectoryPart(host_path)) ? kFileNotFound
                                                     : kPathNotFound;
  }
  // EINVAL is not in the table, so without a path the same value ends as kDeviceIo.
  if (errno_value == EINVAL) {
    return kBadFileName;
  }
  return ErrorNumberFor(errno_value);
}

void RaiseSystemError(int errno_value) {
  Raise(ErrorNumberFor(errno_value));
}

void RaiseSystemError(int errno_value, const std::string& host_path) {
  Raise(ErrorNumberForName(errno_value, host_path));
}

}  // namespace platform::posix
