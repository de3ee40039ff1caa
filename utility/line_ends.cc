#include "utility/line_ends.h"

#include "utility/vector_unit.h"

namespace utility {

bool HoldsLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Sixteen bytes at a time where none is missing, as in nearly every run of
// a file of CR LF or LF lines.
void EndLinesWithCrLf(std::string_view block, Bytes& into, bool vector_unit) {
  // At most one CR per LF, and a CR LF at the end; stores of sixteen bytes
  // may reach past what is kept.
  char* const begin = into.Reserve(2 * block.size() + 32);
  char* write = begin;
  const char* data = block.data();
  const std::size_t size = block.size();
  std::size_t at = 0;
  auto one = [&](std::size_t i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) {
      *write++ = '\r';
    }
    *write++ = data[i];
  };
  if (size > 0) {
    one(at++);
  }
  write = EndLinesRun(data, size, &at, write, vector_unit);
  for (; at < size; ++at) {
    one(at);
  }
  if (size > 0 && data[size - 1] != '\n') {
    *write++ = '\r';
    *write++ = '\n';
  }
  into.SetSize(static_cast<std::size_t>(write - begin));
}

}  // namespace utility
