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
// Blocks of whole lines are rewritten on several threads, read and
// written in order, when no pair's text holds a CR or an LF; what is
// written, and the error raised, are the same as with one thread.
void RunLinePass();

// How many threads RunLinePass rewrites on: 0 for the reading thread
// alone; -1, the default, for one per core, at most four (none on one
// core, nor for a target of one block); and the most a block holds (at
// least 32,769 bytes; 0 for the default, 256 KiB). For tests and
// measurements.
void SetRewritingThreads(int threads, std::size_t block_bytes = 0);

}  // namespace utility

#endif  // UTILITY_LINE_PASS_H_
