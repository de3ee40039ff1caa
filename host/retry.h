#ifndef HOST_RETRY_H_
#define HOST_RETRY_H_

// A system call that a signal interrupted (EINTR) did nothing and is made
// again; every other result, failure or not, is the caller's.

#include <errno.h>

namespace host {

// Makes `call` until it gives anything but -1 with errno EINTR; gives that.
//   int fd = RetryInterrupted([&] { return Sys().open(path, flags, 0); });
template <typename Call>
auto RetryInterrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) {
      return result;
    }
  }
}

}  // namespace host

#endif  // HOST_RETRY_H_
