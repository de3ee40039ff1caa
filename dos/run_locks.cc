#include "dos/run_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "dos/dos_names.h"
#include "error/error.h"
#include "host/errno_map.h"
#include "host/retry.h"
#include "host/system_calls.h"

namespace dos {
namespace {

// The descriptor that holds the work directory's lock, or -1.
int work_directory = -1;
// The descriptor that holds the run's file, or -1.
int held_file = -1;

}  // namespace

void HoldWorkDirectory() {
  if (work_directory >= 0) {
    return;
  }
  // A lock on the directory itself: it needs no file of its own, so there is
  // nothing to leave behind, and the kernel drops it when the process dies.
  int fd = host::Sys().open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    host::RaiseSystemError(errno);
  }
  const int result = host::RetryInterrupted(
      [&] { return host::Sys().flock(fd, LOCK_EX | LOCK_NB); });
  if (result != 0) {
    int error = errno;
    host::Sys().close(fd);
    error::Raise(error == EWOULDBLOCK ? error::kWriteProtected
                                      : host::ErrorNumberFor(error));
  }
  work_directory = fd;
}

void ReleaseWorkDirectory() {
  if (work_directory >= 0) {
    host::Sys().close(work_directory);
    work_directory = -1;
  }
  if (held_file >= 0) {
    host::Sys().close(held_file);
    held_file = -1;
  }
}

void HoldFile(const std::string& name) {
  if (held_file >= 0 || !dos::IsAcceptableName(name)) {
    return;
  }
  const std::string host = dos::ResolveHostPath(name);
  // The lock is the file's, not the name's: once it is taken, the name must
  // still lead to the file locked, or another file has taken its place.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = host::Sys().open(host.c_str(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
      return;
    }
    struct stat st;
    int result =
        host::Sys().fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
    if (result == 0) {
      result = host::RetryInterrupted(
          [&] { return host::Sys().flock(fd, LOCK_EX | LOCK_NB); });
      if (result != 0 && errno == EWOULDBLOCK) {
        host::Sys().close(fd);
        error::Raise(error::kWriteProtected);
      }
    }
    if (result != 0) {
      host::Sys().close(fd);
      return;
    }
    struct stat now;
    if (host::Sys().stat(host.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      held_file = fd;
      return;
    }
    host::Sys().close(fd);
  }
}

}  // namespace dos
