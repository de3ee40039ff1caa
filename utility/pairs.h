#ifndef UTILITY_PAIRS_H_
#define UTILITY_PAIRS_H_

#include "shiftjis/text.h"
#include "utility/options.h"

namespace utility {

// Console entry of up to 20 pairs, each shown back and accepted or
// cancelled (N, n or ﾐ) with one key; saves them with SavePairs unless
// `save` is false, and sets LastPair. The end of input ends the entry, and
// a pair it cuts short (at its texts or its key) is dropped. Ends the run
// when no pair is accepted.
void EnterPairs(bool save = true);

// Writes pairs 0 to LastPair and the terminating pair (two empty lines) to
// "OKIKAERU.PRS", which holds either its old bytes or all of these, however
// the run ends (a failure leaves the old file). A text that would not read back
// as typed (a comma, outer blanks, a leading double quote) is written between
// double quotes.
void SavePairs();

// Reads the pairs from PairFileName in two passes and sets LastPair. A
// file that is evidently UTF-8 or EUC-JP is refused first (RefuseEncoding)
// unless `options` take any encoding, and one that gives no pair is
// refused naming the likely cause (RefuseNoPair); either ends the run with
// status 2. Raises 53/76 for a missing file, 62 for a file that ends in
// spaces, 9 when the count passes 16,383 (two closing empty lines count as
// a pair: 16,382 pairs at most before them).
void LoadPairs(const Options& options = Options());

// The line SavePairs writes for `text`.
shiftjis::Text SavedForm(const shiftjis::Text& text);

}  // namespace utility

#endif  // UTILITY_PAIRS_H_
