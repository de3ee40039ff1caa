#include "host/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>

#include "host/retry.h"
#include "host/system_calls.h"

namespace host {

int WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put =
        RetryInterrupted([&] { return Sys().write(fd, bytes, size); });
    if (put < 0) {
      if (errno == EAGAIN) {
        // A descriptor left non-blocking (a terminal shared with another
        // program): wait until it takes more.
        pollfd ready{fd, POLLOUT, 0};
        poll(&ready, 1, 100);
        continue;
      }
      return errno;
    }
    if (put == 0) {
      return ENOSPC;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace host
