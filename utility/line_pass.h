#ifndef UTILITY_LINE_PASS_H_
#define UTILITY_LINE_PASS_H_

// The line pass: the target file through the run's pairs into the
// temporary file, on this thread alone or on several.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shiftjis/text.h"
#include "utility/encoding_guess.h"
#include "utility/replace_all.h"
#include "utility/run_values.h"

namespace utility {

// How a pass works, for tests and measurements; what it writes is the same
// with any of them.
struct LinePassOptions {
  // 0 for this thread alone, reading the target in order; n for n threads,
  // this one among them, each reading stretches of its own; -1 for one per
  // core, five at most (none but this one on one core, nor for a target of
  // one stretch).
  int threads = -1;
  // The most a block holds (at least 32,769 bytes; 0 for the default,
  // 256 KiB), a stretch being as long, 128 KiB at most.
  std::size_t block_bytes = 0;
  // False for the plain path wherever a vector unit would be used.
  bool vector_unit = true;
};

// What a pass gives besides the file it writes.
struct LinePassResult {
  // The replacements each pair made, pair k applied to the whole text as
  // pairs 0 to k - 1 left it.
  std::vector<std::uint64_t> counts;
  // What the target's bytes, as the pass read them, look like as a whole.
  Encoding encoding = Encoding::kShiftJis;
};

// Streams the file `target` through pairs 0 to `last_pair` of `pairs` into
// "OKIKAERU.$$$", one line at a time; every line written ends in CR LF.
// The target's text ends at a Ctrl-Z only where nothing but Ctrl-Z bytes,
// CRs and LFs follow it; any other Ctrl-Z is a byte of its line.
// Raises 53/76 when the target is missing (before the temporary file is
// made), 5 for a line or a result over 32,767 bytes, 61 when the disk fills.
// When no pair's text holds a CR or an LF, stretches of the target are
// read and rewritten on several threads and written in order; what is
// written, and the error raised, are the same as with one thread.
LinePassResult LinePass(const shiftjis::Text& target, const PairLists& pairs,
                        int last_pair, const LinePassOptions& options = {});

// LinePass over the run's TargetName with pairs 0 to LastPair of
// PairTable.
LinePassResult RunLinePass();

}  // namespace utility

#endif  // UTILITY_LINE_PASS_H_
