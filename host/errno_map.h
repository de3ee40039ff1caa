#ifndef HOST_ERRNO_MAP_H_
#define HOST_ERRNO_MAP_H_

// The one table that maps the host's errno values onto the system's error
// numbers by meaning.

#include <string>

namespace host {

// The error number for a failure of an operation on an open file (read,
// write, flush, close): ENOSPC/EDQUOT 61, EROFS/ETXTBSY/EAGAIN/EBUSY 70,
// EACCES/EPERM/EISDIR 75, EMFILE/ENFILE 67, ENAMETOOLONG/EILSEQ 64,
// ENXIO/ENODEV 68, ENOMEM 7, ENOENT 53, ENOTDIR 76, EIO and anything else 57.
// Raises nothing.
int ErrorNumberFor(int errno_value);

// The error number for a failure of an operation on a name (open, create,
// unlink, rename): as ErrorNumberFor, except that ENOENT gives 53 when the
// directory part of `host_path` exists and 76 when it does not, and EINVAL
// gives 64 (the file system refuses the name). Raises nothing.
int ErrorNumberForName(int errno_value, const std::string& host_path);

// Raises ErrorNumberFor(errno_value).
[[noreturn]] void RaiseSystemError(int errno_value);

// Raises ErrorNumberForName(errno_value, host_path).
[[noreturn]] void RaiseSystemError(int errno_value,
                                   const std::string& host_path);

}  // namespace host

#endif  // HOST_ERRNO_MAP_H_
