#ifndef UTILITY_LINE_ENDS_H_
#define UTILITY_LINE_ENDS_H_

// The line ends of the target as the line pass reads them: a text is a line
// without its line end (a CR right before the LF belongs to it), the last
// maybe without one; every line written ends in CR LF.

#include <cstddef>
#include <string_view>

#include "error/error.h"
#include "shiftjis/text.h"
#include "utility/bytes.h"

namespace utility {

// Enough for the longest line with its CR LF: a block with no line feed in
// it holds a line that is too long.
inline constexpr std::size_t kLeastBlock = shiftjis::kMaxTextLength + 2;

// Raises 5 for a text over the limit.
inline void CheckLength(std::size_t length) {
  error::CheckRange(length <= shiftjis::kMaxTextLength);
}

// Whether `text` holds a CR or an LF.
bool HoldsLineEnd(std::string_view text);

// Calls `each` with every text of `block`. Raises 5 for a text over the
// limit.
template <typename Each>
void ForEachText(std::string_view block, Each&& each) {
  for (std::size_t line = 0; line < block.size();) {
    std::size_t end = block.find('\n', line);
    if (end == std::string_view::npos) {
      end = block.size();
    }
    const bool crlf =
        end < block.size() && end > line && block[end - 1] == '\r';
    std::string_view text = block.substr(line, end - line - crlf);
    CheckLength(text.size());
    each(text);
    line = end + 1;
  }
}

// `block` with every line ended by CR LF, as ForEachText reads its texts,
// into `into`: a CR goes before every LF that has none, and a CR LF after
// a last line that has no line end. With `vector_unit` false a byte at a
// time, as on a processor without the unit.
void EndLinesWithCrLf(std::string_view block, Bytes& into,
                      bool vector_unit = true);

}  // namespace utility

#endif  // UTILITY_LINE_ENDS_H_
