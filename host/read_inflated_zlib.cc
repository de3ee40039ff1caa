/*
 * One gzread loop serves both kinds of file, since zlib passes data without a gzip header through
 * unchanged.
 */
#include <zlib.h>

#include "host/read_inflated.h"

namespace host {

std::optional<std::string> ReadInflated(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  gzclose(file);
  // A corrupt stream discards what was already inflated.
  if (got < 0) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace host
