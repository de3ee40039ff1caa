/*
 * Turns errno values into the system's error numbers through one table, with a device I/O error
 * for a value the table lacks. For a failure on a name, ENOENT and EINVAL are settled before the
 * table is asked, the first by looking at the file system. The raising functions only hand the
 * number found to error::Raise, so the choice of number stays in one place.
 */
#include "host/errno_map.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "error/error.h"

namespace host {
namespace {

struct Mapping {
  int errno_value;
  int number;
};

// clang-format off
constexpr Mapping kMappings[] = {
  {ENOENT,       error::kFileNotFound},
  {ENOTDIR,      error::kPathNotFound},
  {ENOSPC,       error::kDiskFull},
  {EDQUOT,       error::kDiskFull},
  {EFBIG,        error::kDiskFull},          // no room for the file to grow
  {EROFS,        error::kWriteProtected},
  {ETXTBSY,      error::kWriteProtected},    // held by a running program
  {EAGAIN,       error::kWriteProtected},    // a mandatory lock
  {EBUSY,        error::kWriteProtected},
  {EACCES,       error::kPathFileAccess},
  {EPERM,        error::kPathFileAccess},
  {EISDIR,       error::kPathFileAccess},
  {ENOTEMPTY,    error::kPathFileAccess},
  {EMFILE,       error::kTooManyFiles},
  {ENFILE,       error::kTooManyFiles},
  {EMLINK,       error::kTooManyFiles},
  {EEXIST,       error::kTooManyFiles},      // a refusal to create
  {ENAMETOOLONG, error::kBadFileName},
  {EILSEQ,       error::kBadFileName},       // a file system that checks encodings
  {ELOOP,        error::kBadFileName},
  {ENXIO,        error::kDeviceUnavailable},
  {ENODEV,       error::kDeviceUnavailable},
  {ENOMEDIUM,    error::kDiskNotReady},
  {EMEDIUMTYPE,  error::kDiskMediaError},
  {ENOMEM,       error::kOutOfMemory},
  {ENOBUFS,      error::kOutOfMemory},
  {EIO,          error::kDeviceIo},
};
// clang-format on

bool DirectoryExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts as one; any failure of stat
  // counts as no directory.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirectoryPart(const std::string& host_path) {
  std::string::size_type end = host_path.size();
  // A trailing slash names the directory itself, not its content.
  while (end > 1 && host_path[end - 1] == '/') {
    --end;
  }
  // For "a/b/" end is 3, so the search starts at the "b" and gives "a"; "/x" gives "/" and "x"
  // gives ".". With an empty path end - 1 wraps round to npos, which rfind takes as the whole
  // string.
  std::string::size_type slash = host_path.rfind('/', end - 1);
  if (end == 0 || slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

}  // namespace

int ErrorNumberFor(int errno_value) {
  for (const Mapping& mapping : kMappings) {
    if (mapping.errno_value == errno_value) {
      return mapping.number;
    }
  }
  return error::kDeviceIo;
}

int ErrorNumberForName(int errno_value, const std::string& host_path) {
  if (errno_value == ENOENT) {
    // The directory is looked up now, after the failed call. The stat may change errno, which is
    // why the value comes in as a parameter.
    return DirectoryExists(DirectoryPart(host_path)) ? error::kFileNotFound
                                                     : error::kPathNotFound;
  }
  if (errno_value == EINVAL) {
    return error::kBadFileName;
  }
  return ErrorNumberFor(errno_value);
}

void RaiseSystemError(int errno_value) {
  error::Raise(ErrorNumberFor(errno_value));
}

void RaiseSystemError(int errno_value, const std::string& host_path) {
  error::Raise(ErrorNumberForName(errno_value, host_path));
}

}  // namespace host
