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
// When no pair's text holds a CR or an LF, stretches of the target are
// read and rewritten on several threads and written in order; what is
// written, and the error raised, are the same as with one thread.
void RunLinePass();

// How many threads RunLinePass works on: 0 for this one alone, reading the
// target in order; n for n threads, this one among them, each reading
// stretches of its own; -1, the default, for one per core, five at most
// (none but this one on one core, nor for a target of one stretch). And the
// most a block holds (at least 32,769 bytes; 0 for the default, 256 KiB),
// a stretch being as long, 128 KiB at most. For tests and measurements.
void SetRewritingThreads(int threads, std::size_t block_bytes = 0);

}  // namespace utility

#endif  // UTILITY_LINE_PASS_H_
