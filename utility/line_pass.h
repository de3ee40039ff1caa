#ifndef UTILITY_LINE_PASS_H_
#define UTILITY_LINE_PASS_H_

#include <cstddef>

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

// Streams the target file (TargetName) through pairs 0 to LastPair into
// "OKIKAERU.$$$", one line at a time; every line written ends in CR LF.
// Raises 53/76 when the target is missing (before the temporary file is
// made), 5 for a line or a result over 32,767 bytes, 61 when the disk fills.
void RunLinePass();

// The most a block of lines that RunLinePass rewrites at once holds: at
// least 32,769 bytes; 0 for the default, 256 KiB. For tests, which want
// many blocks from small files.
void SetLinePassBlockSize(std::size_t bytes);

}  // namespace utility

#endif  // UTILITY_LINE_PASS_H_
