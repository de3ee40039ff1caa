#ifndef UTILITY_PARALLEL_PASS_H_
#define UTILITY_PARALLEL_PASS_H_

// The line pass on several threads, the calling one among them. Each
// thread reads a stretch of the target for itself and rewrites the lines
// that begin in it, over the one plan of the pairs that all of them share;
// the stretches are written in file order, by whichever thread holds the
// turn to write, while the others go on. A stretch that fails is done
// again line by line, so that the same lines are written and the same
// error raised as one thread would.

#include <cstddef>

#include "utility/block_rewriter.h"
#include "utility/encoding_guess.h"
#include "utility/pair_plan.h"

namespace utility {

// Rewrites the whole open input file into the open output file on up to
// `threads` threads, in stretches of `stretch` bytes: this thread with
// `pass`, each of the others with a rewriter of its own over `plan`
// (WholeLines only). Each stretch's lines are fed to a guess of their own
// on the thread that reads them, and joined to `guess` in file order.
// Raises what the first failing stretch raises, after the stretches before
// it are written, or what failed a thread's work outside its stretches. No
// thread outlives it, however it ends.
void ParallelPass(const PairPlan& plan, BlockRewriter& pass, unsigned threads,
                  std::size_t stretch, EncodingGuess& guess);

}  // namespace utility

#endif  // UTILITY_PARALLEL_PASS_H_
