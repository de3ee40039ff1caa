#ifndef HOST_WRITE_ALL_H_
#define HOST_WRITE_ALL_H_

#include <cstddef>

namespace host {

// Writes all of `bytes` to a file, across short writes and interruptions,
// waiting on a descriptor that is not ready. Gives 0 or an errno value
// (ENOSPC when the system takes nothing more). Safe in a signal handler.
int WriteAll(int fd, const char* bytes, std::size_t size);

}  // namespace host

#endif  // HOST_WRITE_ALL_H_
