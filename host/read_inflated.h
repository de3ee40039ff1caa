#ifndef HOST_READ_INFLATED_H_
#define HOST_READ_INFLATED_H_

#include <optional>
#include <string>

namespace host {

// The whole of a file, inflated when it is gzip-compressed; nothing when it
// cannot be read. Built without zlib, a compressed file cannot be read.
std::optional<std::string> ReadInflated(const std::string& path);

}  // namespace host

#endif  // HOST_READ_INFLATED_H_
