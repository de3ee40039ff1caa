#ifndef UTILITY_REPLACE_ALL_H_
#define UTILITY_REPLACE_ALL_H_

// ReplaceAll, and the search under it that the line pass shares: the
// byte-wise search for a text from its rarest byte, and the test that an
// occurrence begins a character.

#include <array>
#include <cstddef>
#include <string_view>

#include "shiftjis/text.h"

namespace utility {

// Every occurrence of `search` (non-empty) in `text` replaced by
// `replacement`, leftmost first, without overlaps; the replacement is never
// searched. An occurrence begins where a character begins, read from the
// start of the text; after one, the rest is read as a text of its own.
// Raises 5 when the result would pass 32,767 bytes.
//   ReplaceAll("aaa", "aa", "x")    is "xa"
//   ReplaceAll("\x83\x41", "A", "") is "\x83\x41" (ア keeps its second byte)
shiftjis::Text ReplaceAll(const shiftjis::Text& text,
                          const shiftjis::Text& search,
                          const shiftjis::Text& replacement);

// A search text and the byte of it that is looked for first: the rarest in
// the text at hand, since the lead bytes of kana and punctuation are
// everywhere in Shift JIS. With `vector_unit` false the character test
// reads a byte at a time.
struct Finder {
  std::string_view text;
  std::size_t anchor = 0;
  bool vector_unit = true;
};

// The finder for `search` (non-empty), its anchor the rarest byte by
// `counts` of some text, or the last byte without them.
Finder FinderFor(std::string_view search,
                 const std::array<std::size_t, 256>* counts,
                 bool vector_unit = true);

// The next occurrence of the finder's text from `from` on that begins a
// character, `from` being a character start; npos when there is none.
std::size_t FindOnCharacter(std::string_view text, const Finder& finder,
                            std::size_t from);

// ReplaceAll in place, for a replacement as long as the search text: the
// occurrences are the same as ReplaceAll's, since what precedes an
// occurrence is never changed by it and the search goes on behind it.
// Gives how many were replaced.
std::size_t ReplaceAllInPlace(shiftjis::Text& text, const Finder& search,
                              std::string_view replacement);

// ReplaceAll of `text` into `result`; gives how many were replaced, and
// leaves `result` untouched when none was. `limit` is the longest result
// allowed (5 beyond it).
std::size_t ReplaceAllInto(std::string_view text, const Finder& search,
                           std::string_view replacement, std::size_t limit,
                           shiftjis::Text& result);

}  // namespace utility

#endif  // UTILITY_REPLACE_ALL_H_
