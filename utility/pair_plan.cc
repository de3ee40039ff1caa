#include "utility/pair_plan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "utility/line_ends.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;

// A search text is read best by the scan when the byte looked for first
// comes more often than once in this many bytes of the sample.
constexpr std::size_t kFrequentEvery = 128;

// Pair sets that one reading of a block can apply as well as a reading per
// pair: bounded, so that asking costs nothing worth measuring.
constexpr std::size_t kMostPairsAtOnce = 64;
constexpr std::size_t kLongestTextAtOnce = 64;

// Whether the text, read from its start, ends where a character ends.
bool IsWholeCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at += shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return at == text.size();
}

// Whether `a` and `b` can share a byte in some text: placed one against the
// other at some distance, they meet and agree where they meet.
bool CanOverlap(std::string_view a, std::string_view b) {
  const auto a_size = static_cast<std::ptrdiff_t>(a.size());
  const auto b_size = static_cast<std::ptrdiff_t>(b.size());
  for (std::ptrdiff_t shift = 1 - b_size; shift < a_size; ++shift) {
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, shift);
    const std::ptrdiff_t to = std::min(a_size, shift + b_size);
    if (a.substr(static_cast<std::size_t>(from),
                 static_cast<std::size_t>(to - from)) ==
        b.substr(static_cast<std::size_t>(from - shift),
                 static_cast<std::size_t>(to - from))) {
      return true;
    }
  }
  return false;
}

}  // namespace

PairPlan::PairPlan(const PairLists& pairs, int last_pair,
                   std::string_view sample, bool vector_unit)
    : vector_unit_(vector_unit),
      rewrite_occurrences_(ChosenRewrite(vector_unit)) {
  // Each pair meets the text as the pairs before it leave it: counted on
  // the sample rewritten so far, a chain of pairs that make each other's
  // search texts is seen as the chain it is. Only so far as a long pair
  // file costs nothing worth measuring.
  constexpr int kPairsFollowed = 64;
  Text seen(sample), spare;
  std::array<std::size_t, 256> counts{};
  std::vector<bool> frequent;  // whose search text is met often
  bool changed = true;
  for (int k = 0; k <= last_pair; ++k) {
    const Text& search = pairs.SearchTexts[k];
    const Text& replacement = pairs.ReplacementTexts[k];
    if (changed) {
      counts = {};
      for (char byte : seen) {
        ++counts[static_cast<unsigned char>(byte)];
      }
      changed = false;
    }
    finders_.push_back(FinderFor(search, &counts, vector_unit_));
    // Each place the byte looked for first is met costs a call and a
    // comparison; where that is more often than every 128 bytes or so,
    // one reading by the scan's filter costs less.
    const char anchor = finders_.back().text[finders_.back().anchor];
    frequent.push_back(counts[static_cast<unsigned char>(anchor)] *
                           kFrequentEvery >
                       seen.size());
    replacements_.push_back(replacement);
    whole_lines_ &= !HoldsLineEnd(search) && !HoldsLineEnd(replacement);
    // Kept to a sample's size, however the replacements grow it.
    if (k < kPairsFollowed && ReplaceAllInto(seen, finders_.back(), replacement,
                                             std::string_view::npos, spare)) {
      spare.resize(std::min(spare.size(), sample.size()));
      seen.swap(spare);
      changed = true;
    }
  }
  if (whole_lines_) {
    MakeStages(frequent);
  }
}

void PairPlan::Rewrite(Text& text, Text& spare, std::uint64_t* counts) const {
  for (std::size_t k = 0; k < finders_.size(); ++k) {
    const std::size_t replaced =
        ReplaceAllInto(text, finders_[k], replacements_[k], kMaxLine, spare);
    if (replaced != 0) {
      text.swap(spare);
      if (counts != nullptr) {
        counts[k] += replaced;
      }
    }
  }
}

// Pairs k and on can be applied in one reading, each occurrence of any of
// their search texts replaced as it is met, with the result of applying
// them one after the other, when the occurrences found are the same for
// both: no two of the search texts can overlap or begin alike (the scan
// names one text per place), no replacement can take part in an occurrence
// of a later pair's search text (nor vanish and join its neighbours into
// one), and every text is whole characters, so that a replacement leaves
// every other character where it began.
bool PairPlan::JoinsStage(const PairStage& stage, std::size_t k) const {
  if (stage.end - stage.first >= kMostPairsAtOnce || !FitsAtOnce(k) ||
      !FitsAtOnce(stage.first)) {
    return false;
  }
  for (std::size_t i = stage.first; i < stage.end; ++i) {
    if (CanOverlap(finders_[i].text, finders_[k].text) ||
        BeginAlike(finders_[i].text, finders_[k].text) ||
        CanOverlap(replacements_[i], finders_[k].text)) {
      return false;
    }
  }
  return true;
}

bool PairPlan::FitsAtOnce(std::size_t k) const {
  auto fits = [](std::string_view text) {
    return text.size() <= kLongestTextAtOnce && IsWholeCharacters(text);
  };
  return fits(finders_[k].text) && !replacements_[k].empty() &&
         fits(replacements_[k]);
}

void PairPlan::MakeStages(const std::vector<bool>& frequent) {
  for (std::size_t k = 0; k < finders_.size(); ++k) {
    if (!stages_.empty() && JoinsStage(stages_.back(), k)) {
      ++stages_.back().end;
    } else {
      PairStage stage;
      stage.first = k;
      stage.end = k + 1;
      stages_.push_back(std::move(stage));
    }
  }
  for (PairStage& stage : stages_) {
    if (stage.end - stage.first == 1 &&
        !(frequent[stage.first] && FitsAtOnce(stage.first))) {
      continue;
    }
    std::vector<std::string_view> searches;
    for (std::size_t k = stage.first; k < stage.end; ++k) {
      const std::size_t search = finders_[k].text.size();
      const std::size_t replacement = replacements_[k].size();
      const std::size_t growth =
          replacement > search ? replacement - search : 0;
      searches.push_back(finders_[k].text);
      stage.members.push_back({Text(replacements_[k]) + Text(kLongPiece, '\0'),
                               replacement, search, growth});
      stage.most_growth = std::max(stage.most_growth, growth);
      stage.shortest_search = std::min(stage.shortest_search, search);
    }
    stage.scan = std::make_unique<PairScan>(searches, vector_unit_);
  }
}

}  // namespace utility
