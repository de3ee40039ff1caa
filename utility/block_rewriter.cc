#include "utility/block_rewriter.h"

#include <algorithm>
#include <cstring>

#include "dos/file_services.h"
#include "utility/fields.h"
#include "utility/line_ends.h"
#include "utility/line_meter.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;

// The most a block's rewriting holds: twice the block, or 512 KiB where
// that is more. Lines that grow past it (each may reach the limit of a
// line, hundreds of times what it was) go line by line, which holds one.
std::size_t MostGrown(std::size_t block) {
  return std::max<std::size_t>(std::size_t{512} << 10, 2 * block);
}

// The longest a line of at most `longest` bytes can be after replacements
// that added `grown` bytes to its block, none more than `most_growth` for a
// search text of at least `shortest` bytes.
std::size_t GrownLongest(std::size_t longest, std::size_t grown,
                         std::size_t shortest, std::size_t most_growth) {
  return longest + std::min(grown, longest / shortest * most_growth);
}

}  // namespace

std::string_view BlockRewriter::Rewrite(std::string_view block) {
  std::optional<std::string_view> rewritten;
  if (crlf_so_far_) {
    rewritten = RewriteBlock(block, kUnmeasured);
  }
  if (!rewritten) {
    // Some line ends otherwise: the block is made of CR LF lines first,
    // and so are the blocks after it, which are likely to be alike.
    crlf_so_far_ = false;
    EndLinesWithCrLf(block, whole_, plan_.vector_unit());
    rewritten = RewriteBlock(whole_.View(), kUnmeasured);
  }
  return *rewritten;
}

void BlockRewriter::KeepCounts() {
  for (std::size_t k = 0; k < counts_.size(); ++k) {
    counts_[k] += block_counts_[k];
  }
}

void BlockRewriter::AddCounts(const std::vector<std::uint64_t>& counts) {
  for (std::size_t k = 0; k < counts_.size(); ++k) {
    counts_[k] += counts[k];
  }
}

void BlockRewriter::TakeResult(std::string_view result, Bytes& into) {
  for (Bytes& bytes : at_once_) {
    if (bytes.Holds(result)) {
      bytes.Swap(into);
      return;
    }
  }
  std::memcpy(into.Reserve(result.size()), result.data(), result.size());
  into.SetSize(result.size());
}

void BlockRewriter::WriteLineByLine(std::string_view block) {
  ForEachText(block, [&](std::string_view content) {
    Text text(content);
    plan_.Rewrite(text, texts_[0], counts_.data());
    WriteLine(kOutputFile, text);
  });
}

std::optional<std::string_view> BlockRewriter::RewriteBlock(
    std::string_view block, std::size_t longest) {
  const std::vector<PairStage>& stages = plan_.stages();
  std::fill(block_counts_.begin(), block_counts_.end(), 0);
  most_grown_ = MostGrown(block.size());
  if (longest == kUnmeasured &&
      (stages.empty() || stages.front().scan == nullptr)) {
    longest = LongestCrLfLine(block);
    if (longest == std::string_view::npos) {
      return std::nullopt;
    }
    CheckLength(longest);
  }
  std::string_view current = block;
  int in = -1;          // which of texts_ holds `current`; -1 for neither
  int at_once_in = -1;  // which of at_once_ does
  for (const PairStage& stage : stages) {
    if (stage.scan != nullptr) {
      int out = at_once_in == 0 ? 1 : 0;
      switch (RewriteAtOnce(stage, current, longest, at_once_[out])) {
      case AtOnce::kNotCrLf:
        return std::nullopt;
      case AtOnce::kUnchanged:
        continue;
      case AtOnce::kRewritten:
        at_once_in = out;
        in = -1;
        current = at_once_[out].View();
        continue;
      case AtOnce::kMightBeTooLong:
        break;  // pair by pair, which knows
      }
    }
    for (std::size_t k = stage.first; k < stage.end; ++k) {
      RewriteWithPair(k, current, in, longest);
    }
  }
  return current;
}

void BlockRewriter::RewriteWithPair(std::size_t k, std::string_view& current,
                                    int& in, std::size_t& longest) {
  const Finder& finder = plan_.finder(k);
  const std::string_view replacement = plan_.replacement(k);
  if (in >= 0 && replacement.size() == finder.text.size()) {
    block_counts_[k] += ReplaceAllInPlace(texts_[in], finder, replacement);
    return;
  }
  int out = in == 0 ? 1 : 0;
  // Past the most a block holds this raises 5, and the caller goes line
  // by line, which raises it only for a line that is too long.
  const std::size_t replaced =
      ReplaceAllInto(current, finder, replacement, most_grown_, texts_[out]);
  if (replaced == 0) {
    return;
  }
  block_counts_[k] += replaced;
  const std::size_t grown = texts_[out].size() > current.size()
                                ? texts_[out].size() - current.size()
                                : 0;
  in = out;
  current = texts_[in];
  const std::size_t search = finder.text.size();
  if (grown > 0) {
    longest = GrownLongest(longest, grown, search, replacement.size() - search);
    if (longest > kMaxLine) {
      longest = LongestCrLfLine(current);
      CheckLength(longest);
    }
  }
}

BlockRewriter::AtOnce BlockRewriter::RewriteAtOnce(const PairStage& stage,
                                                   std::string_view text,
                                                   std::size_t& longest,
                                                   Bytes& out) {
  const bool measure = longest == kUnmeasured;
  const std::size_t count =
      stage.scan->Find(text, found_, measure ? &longest : nullptr);
  if (measure) {
    if (longest == std::string_view::npos) {
      return AtOnce::kNotCrLf;
    }
    CheckLength(longest);
  }
  if (count == 0) {
    return AtOnce::kUnchanged;
  }
  const std::size_t most = text.size() + count * stage.most_growth;
  if (most > most_grown_) {
    return AtOnce::kMightBeTooLong;  // pair by pair, which holds less
  }
  char* const begin = out.Reserve(most + kLongPiece);
  if (stage.same_size) {
    // Copied whole at once: the replacements are written over the copy.
    std::memcpy(begin, text.data(), text.size());
  }
  const std::size_t members = stage.members.size();
  if (stage_counts_.size() < members) {
    stage_counts_.resize(members);
  }
  std::fill_n(stage_counts_.begin(), members, 0);
  if (logged_.size() < count) {
    logged_.resize(count);
  }
  const Rewritten done = plan_.rewrite_occurrences(stage)(
      {text.data(), text.size(), found_.places.get(), found_.texts.get(), count,
       stage.members.data(), stage.scan.get(), begin, stage_counts_.data(),
       logged_.data()});
  if (done.copied == 0) {  // nothing replaced: the text is as it was
    return AtOnce::kUnchanged;
  }
  // Between two pairs of the stage a line has grown by no more than all
  // the growing replacements together.
  const std::size_t bound = GrownLongest(
      longest, done.grown, stage.shortest_search, stage.most_growth);
  if (bound > kMaxLine) {
    return AtOnce::kMightBeTooLong;
  }
  longest = bound;
  if (stage.composed != nullptr) {
    stage.composed->AddCounts(stage_counts_.data(), group_counts_,
                              block_counts_.data());
  } else {
    for (std::size_t i = 0; i < members; ++i) {
      block_counts_[stage.first + i] += stage_counts_[i];
    }
    for (const StageImages::Share& share : stage.shares) {
      block_counts_[share.pair] += stage_counts_[share.member] * share.times;
    }
  }
  const std::size_t rest = text.size() - done.copied;
  if (!stage.same_size) {
    std::memcpy(done.write, text.data() + done.copied, rest);
  }
  out.SetSize(static_cast<std::size_t>(done.write + rest - begin));
  return AtOnce::kRewritten;
}

}  // namespace utility
