#include "utility/line_pass.h"

#include <algorithm>
#include <string_view>

#include "dos/file_services.h"
#include "host/processors.h"
#include "utility/block_rewriter.h"
#include "utility/line_ends.h"
#include "utility/pair_plan.h"
#include "utility/parallel_pass.h"
#include "utility/sequential_pass.h"

namespace utility {
namespace {

// The lines are rewritten a block at a time.
constexpr std::size_t kMostBlock = 256 * 1024;
// The stretches of the target that other threads read and rewrite are
// smaller, so that those in flight stay few bytes and near the caches.
constexpr std::size_t kStretch = 128 * 1024;

// Threads for the pass: one per core, a handful at most, and a few more
// where the plan's readings are costly, since more of the pass is then
// rewriting and less the reading and writing the threads wait on; on one
// core the pass reads the target in order instead.
unsigned Threads(int chosen, bool costly) {
  const unsigned most = costly ? 8 : 5;
  if (chosen >= 0) {
    return static_cast<unsigned>(chosen);
  }
  const unsigned cores = host::UsableProcessors();
  return cores <= 1 ? 0 : std::min(cores, most);
}

}  // namespace

LinePassResult LinePass(const shiftjis::Text& target, const PairLists& pairs,
                        int last_pair, const LinePassOptions& options) {
  const std::size_t most_block =
      options.block_bytes == 0
          ? kMostBlock
          : std::clamp(options.block_bytes, kLeastBlock, kMostBlock);
  dos::OpenInput(kInputFile, target, dos::TextEnd::kTrailingCtrlZ);
  dos::OpenOutput(kOutputFile, kTemporaryFileName);
  const std::size_t stretch = std::min(most_block, kStretch);
  const std::string_view ahead = dos::PeekInput(kInputFile, stretch + 1);
  const std::string_view sample = ahead.substr(0, kLeastBlock);
  // Made once, and only read from here on, by every thread.
  const PairPlan plan(pairs, last_pair, sample, options.vector_unit);
  const unsigned threads = Threads(options.threads, plan.CostlyReading());
  BlockRewriter pass(plan);
  // Read as the pass reads the target, so that it is read once.
  EncodingGuess guess;
  if (plan.WholeLines() && threads > 0 &&
      (options.threads > 0 || ahead.size() > stretch)) {
    ParallelPass(plan, pass, threads, stretch, guess);
  } else {
    SequentialPass(pass, most_block, guess);
  }
  dos::CloseAllFiles();
  return {pass.counts(), guess.Result()};
}

LinePassResult RunLinePass() {
  return LinePass(TargetName, PairTable, LastPair);
}

}  // namespace utility
