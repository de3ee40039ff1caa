/*
 * Opens the file first and judges its kind afterwards through the descriptor, so the check
 * concerns the very file that will be read, even if its name is moved meanwhile.
 */
#include "dos/open_for_reading.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "host/retry.h"
#include "host/system_calls.h"

namespace dos {

int OpenForReading(const std::string& host_path, Refuse refuse,
                   struct stat& st) {
  // O_NONBLOCK: a regular file's reads ignore it.
  const int fd = host::RetryInterrupted([&] {
    return host::Sys().open(host_path.c_str(),
                            O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  });
  if (fd < 0) {
    // Opening a socket fails with ENXIO, which leaves no descriptor to examine, so the kind is
    // looked up by name.
    if (errno == ENXIO && refuse == Refuse::kAllButRegularFiles &&
        host::Sys().stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = EACCES;
    }
    return -1;
  }
  // Directories are tested first, so they give EISDIR under either rule.
  const int error =
      host::Sys().fstat(fd, &st) != 0                                 ? errno
      : S_ISDIR(st.st_mode)                                           ? EISDIR
      : refuse == Refuse::kAllButRegularFiles && !S_ISREG(st.st_mode) ? EACCES
                                                                      : 0;
  if (error != 0) {
    host::Sys().close(fd);
    // Set after the close, which may itself change errno.
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace dos
