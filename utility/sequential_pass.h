#ifndef UTILITY_SEQUENTIAL_PASS_H_
#define UTILITY_SEQUENTIAL_PASS_H_

// The line pass on one thread: the target read in order, a block of whole
// lines at a time, each block rewritten and written before the next.

#include <cstddef>

#include "utility/block_rewriter.h"
#include "utility/encoding_guess.h"

namespace utility {

// Rewrites the open input file into the open output file in blocks of at
// most `most_block` bytes (at least kLeastBlock), feeding each block to
// `guess`. Raises 5 for a line too long, after the lines before it are
// written, and what reading and writing raise.
void SequentialPass(BlockRewriter& pass, std::size_t most_block,
                    EncodingGuess& guess);

}  // namespace utility

#endif  // UTILITY_SEQUENTIAL_PASS_H_
