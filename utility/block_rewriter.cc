#include "utility/block_rewriter.h"

#include <algorithm>
#include <cstdint>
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
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const PairStage& stage = stages[s];
    if (stage.group >= 0) {
      const std::optional<std::size_t> next = RewriteGroup(
          plan_.groups()[stage.group], current, in, at_once_in, longest);
      if (!next) {
        return std::nullopt;
      }
      if (*next > s) {
        s = *next - 1;
        continue;
      }
      // Not read as a group: this stage and the group's others each read
      // for themselves, as below.
    }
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
                                                   Bytes& out, bool keep) {
  const bool measure = longest == kUnmeasured;
  const std::size_t count =
      stage.scan->Find(text, found_, measure ? &longest : nullptr);
  if (measure) {
    if (longest == std::string_view::npos) {
      return AtOnce::kNotCrLf;
    }
    CheckLength(longest);
  }
  return RewriteFound(stage, text, count, longest, out, keep);
}

BlockRewriter::AtOnce BlockRewriter::RewriteFound(const PairStage& stage,
                                                  std::string_view text,
                                                  std::size_t count,
                                                  std::size_t& longest,
                                                  Bytes& out, bool keep) {
  changes_.clear();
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
  if (keep && replaced_.size() < count) {
    replaced_.resize(count);
  }
  const Rewritten done =
      (keep ? plan_.keeping_rewrite(stage) : plan_.rewrite_occurrences(stage))(
          {text.data(), text.size(), found_.places.get(), found_.texts.get(),
           count, stage.members.data(), stage.scan.get(), begin,
           stage_counts_.data(), logged_.data(), replaced_.data()});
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
  // Where each replacement was, where it is written, and how far the text
  // after it has moved.
  std::int64_t moved = 0;
  for (std::size_t i = 0; i < done.replaced; ++i) {
    const std::size_t n = replaced_[i];
    const std::uint32_t at = found_.places[n];
    const AtOnceMember& member = stage.members[found_.texts[n]];
    const auto written = static_cast<std::uint32_t>(at + moved);
    moved += static_cast<std::int64_t>(member.replacement_size) -
             static_cast<std::int64_t>(member.search_size);
    changes_.push_back({at, static_cast<std::uint32_t>(at + member.search_size),
                        written, static_cast<std::int32_t>(moved),
                        found_.texts[n]});
  }
  return AtOnce::kRewritten;
}

std::optional<std::size_t> BlockRewriter::RewriteGroup(
    const StageGroup& group, std::string_view& current, int& in,
    int& at_once_in, std::size_t& longest) {
  const std::optional<std::size_t> next =
      ReadGroup(group, current, in, at_once_in, longest);
  // Each list keeps its room for the next block, unless together they
  // keep much more than one block's places.
  std::size_t room = 0;
  for (const std::vector<Place>& list : lists_) {
    room += list.capacity();
  }
  if (room > 4 * most_places_) {
    for (std::vector<Place>& list : lists_) {
      std::vector<Place>().swap(list);
    }
  }
  return next;
}

std::optional<std::size_t> BlockRewriter::ReadGroup(const StageGroup& group,
                                                    std::string_view& current,
                                                    int& in, int& at_once_in,
                                                    std::size_t& longest) {
  const std::vector<PairStage>& stages = plan_.stages();
  const std::size_t size = group.end - group.first;
  if (lists_.size() < size) {
    lists_.resize(size);
  }
  for (std::size_t q = 1; q < size; ++q) {
    lists_[q].clear();
  }
  // The later stages' texts where they occur in the group's text, every
  // one of them at each place; one place for every two bytes of the text
  // at most, or else the group is read stage by stage, so that what the
  // lists hold stays a part of what the text does.
  const std::string_view text = current;
  most_places_ = text.size() / 2 + 64;
  places_ = 0;
  filled_.clear();
  in_filled_.assign(size, 0);
  sizes_.resize(size);
  const std::size_t count = group.later->Find(text, found_later_);
  for (std::size_t k = 0; k < count && places_ <= most_places_; ++k) {
    const std::uint32_t at = found_later_.places[k];
    group.later->ForEachAt(text, at, [&](unsigned number) {
      const StageGroup::Owner& owner = group.owners[number];
      Fill(owner.stage);
      lists_[owner.stage].push_back({at, owner.member});
      ++places_;
    });
  }
  if (places_ > most_places_) {
    return group.first;
  }
  for (std::size_t q = 0; q < size; ++q) {
    const std::size_t s = group.first + q;
    const PairStage& stage = stages[s];
    if (q > 0) {
      // This stage's places, one text at each: the first that occurs.
      std::vector<Place>& list = lists_[q];
      list.erase(std::unique(list.begin(), list.end(),
                             [](const Place& a, const Place& b) {
                               return a.at == b.at;
                             }),
                 list.end());
      PairScan::Reserve(found_, list.size());
      for (std::size_t k = 0; k < list.size(); ++k) {
        found_.places[k] = list[k].at;
        found_.texts[k] = list[k].member;
      }
    }
    const int out = at_once_in == 0 ? 1 : 0;
    const AtOnce done =
        q == 0 ? RewriteAtOnce(stage, current, longest, at_once_[out], true)
               : RewriteFound(stage, current, lists_[q].size(), longest,
                              at_once_[out], true);
    switch (done) {
    case AtOnce::kNotCrLf:
      return std::nullopt;
    case AtOnce::kMightBeTooLong:
      return s;  // which its own reading tells again, and goes pair by pair
    case AtOnce::kUnchanged:
      continue;
    case AtOnce::kRewritten:
      break;
    }
    at_once_in = out;
    in = -1;
    current = at_once_[out].View();
    if (q + 1 < size && !MoveLaterPlaces(group, q, current)) {
      return s + 1;
    }
  }
  return group.end;
}

void BlockRewriter::Fill(std::uint32_t later) {
  if (!in_filled_[later]) {
    in_filled_[later] = 1;
    filled_.push_back(later);
    sizes_[later] = lists_[later].size();
  }
}

// The later stages' places moved past this stage's replacements (changes_),
// those that one overlaps dropped, and the places added where a later
// stage's text occurs across one of them in `text`, the stage's result.
// False where they would pass most_places_.
bool BlockRewriter::MoveLaterPlaces(const StageGroup& group, std::size_t q,
                                    std::string_view text) {
  const std::vector<PairStage>& stages = plan_.stages();
  // Only the lists that hold places are looked at: a long group's stages
  // would otherwise each ask every later one.
  std::size_t still = 0;
  for (const std::uint32_t later : filled_) {
    std::vector<Place>& list = lists_[later];
    if (later <= q || list.empty()) {
      in_filled_[later] = 0;
      continue;
    }
    filled_[still++] = later;
    const PairStage& reader = stages[group.first + later];
    std::size_t kept = 0;
    std::size_t c = 0;
    std::int64_t moved = 0;
    for (const Place& place : list) {
      // Past every replacement that ends before the place.
      while (c < changes_.size() && changes_[c].end <= place.at) {
        moved = changes_[c].moved;
        ++c;
      }
      if (c < changes_.size() &&
          changes_[c].at <
              place.at + reader.members[place.member].search_size) {
        continue;  // a replacement overlaps it
      }
      list[kept++] = {static_cast<std::uint32_t>(
                          static_cast<std::int64_t>(place.at) + moved),
                      place.member};
    }
    places_ -= list.size() - kept;
    list.resize(kept);
  }
  filled_.resize(still);
  // Across each replacement, where a later stage's text may occur: added
  // behind the places kept, then merged in.
  for (const std::uint32_t later : filled_) {
    sizes_[later] = lists_[later].size();
  }
  for (const Change& change : changes_) {
    for (const StageGroup::Feed& feed :
         group.feeds[group.source_first[q] + change.member]) {
      const std::int64_t at =
          static_cast<std::int64_t>(change.written) + feed.offset;
      const std::string_view search = feed.search;
      if (at < 0 ||
          static_cast<std::size_t>(at) + search.size() > text.size()) {
        continue;
      }
      // A text inside the replacement is there; one across its edge is
      // compared, a byte at a time, since it is short.
      bool there = true;
      for (std::size_t k = 0; !feed.inside && k < search.size() && there; ++k) {
        there = text[static_cast<std::size_t>(at) + k] == search[k];
      }
      if (there) {
        if (++places_ > most_places_) {
          return false;
        }
        Fill(feed.stage);
        lists_[feed.stage].push_back(
            {static_cast<std::uint32_t>(at), feed.member});
      }
    }
  }
  for (const std::uint32_t later : filled_) {
    std::vector<Place>& list = lists_[later];
    const auto middle =
        list.begin() + static_cast<std::ptrdiff_t>(sizes_[later]);
    if (middle != list.end()) {
      // Mostly in order already: one replacement makes one place.
      if (!std::is_sorted(middle, list.end())) {
        std::sort(middle, list.end());
      }
      if (middle != list.begin() && *middle < *(middle - 1)) {
        std::inplace_merge(list.begin(), middle, list.end());
      }
    }
  }
  return true;
}

}  // namespace utility
