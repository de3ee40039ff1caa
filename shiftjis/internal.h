#ifndef SHIFTJIS_INTERNAL_H_
#define SHIFTJIS_INTERNAL_H_

// Private to shiftjis/: the character step and the source of text storage.

#include <cstddef>
#include <new>
#include <string_view>

#include "error/error.h"
#include "shiftjis/text.h"

namespace shiftjis::internal {

inline unsigned char ByteAt(std::string_view text, std::size_t pos) {
  return static_cast<unsigned char>(text[pos]);
}

// True when the byte at `pos` is a lead byte with no partner: the last byte.
inline bool IsLoneLead(std::string_view text, std::size_t pos) {
  return pos + 1 == text.size() && IsLeadByte(ByteAt(text, pos));
}

// Raises 5 for a text longer than a text may be.
inline void CheckTextLength(std::size_t length) {
  error::CheckRange(length <= static_cast<std::size_t>(kMaxTextLength));
}

// Runs `make`, which builds a new text (or the scratch it needs), and turns a
// failed allocation into error 14, the system's "no storage for a text".
template <typename Make>
auto WithTextStorage(Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    error::Raise(error::kOutOfTextSpace);
  }
}

}  // namespace shiftjis::internal

#endif  // SHIFTJIS_INTERNAL_H_
