#include <fstream>
#include <iterator>

#include "host/read_inflated.h"

namespace host {

// Without zlib: a plain file is read, a compressed one counts as missing.
std::optional<std::string> ReadInflated(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)),
                    std::istreambuf_iterator<char>());
  if (bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B') {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace host
