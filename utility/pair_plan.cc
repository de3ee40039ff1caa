#include "utility/pair_plan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "utility/beginning_tree.h"
#include "utility/chain_composition.h"
#include "utility/characters.h"
#include "utility/line_ends.h"
#include "utility/stage_images.h"
#include "utility/vector_unit.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;

// A search text is read best by the scan when the byte looked for first
// comes more often than once in this many bytes of the sample.
constexpr std::size_t kFrequentEvery = 128;

// The first reading of a block also measures its lines. Where the scan's
// filter reads sixty-four bytes at a time, it measures them as it goes,
// which a finder does in a reading of its own: so for the first pair the
// scan is the cheaper unless the places it lets through, those that begin
// as the search text does, cost more than the finder's stops at the byte
// it looks for first. Each such stop costs about five times as much as a
// place let through, and the scan's filter about as much as one stop every
// 256 bytes.
bool ReadByTheScan(std::string_view search, std::size_t stops,
                   std::string_view sample) {
  std::size_t beginnings = 0;
  for (std::size_t at = 0; at < sample.size(); ++at) {
    beginnings += sample[at] == search[0] &&
                  (search.size() == 1 ||
                   (at + 1 < sample.size() && sample[at + 1] == search[1]));
  }
  return 5 * stops > beginnings + sample.size() / 256;
}

// The longest text of a pair that one reading of a block applies with
// others: what asking whether it may costs grows with its square.
constexpr std::size_t kLongestTextAtOnce = 255;

// What the scans' tables of starts take, for all stages together: 64 KiB
// each, so that sixteen scans have one and the others judge by their keys.
constexpr std::size_t kStartTableRoom = std::size_t{1} << 20;

// A group needs this many stages at least to read less than its stages
// would one by one: its first, and one reading for the others.
constexpr std::size_t kLeastGroup = 3;
// And so many at most, since the plan asks of every two of its stages
// where the later one's texts may meet the earlier one's replacements.
constexpr std::size_t kMostGroup = 1024;
// The most search texts a group's later stages have, and the most byte
// comparisons that finding where their members may occur across the
// earlier stages' replacements takes.
constexpr std::size_t kMostGroupTexts = 4096;
constexpr std::size_t kMostFeedWork = std::size_t{1} << 25;
// And the most offsets found, for all groups together: 40 bytes each.
constexpr std::size_t kMostFeeds = std::size_t{1} << 16;

// Beginnings held while the stages are made, at most: about 16 bytes each.
constexpr std::size_t kMostBeginnings = std::size_t{1} << 19;

// Whether an occurrence of one search text can begin at a later character
// of another's: from there the one begins the other, or the other begins
// it. A tree of them all tells where some text does; since it cannot tell
// the text itself from the others, each such place is asked again pair by
// pair, so that a text that overlaps only itself (which the rewriting
// leaves alone either way) does not count. Taken as so where asking would
// cost more than the pairs' bytes are worth.
bool MayOverlap(const std::vector<std::string_view>& searches) {
  std::vector<std::vector<std::size_t>> later;
  std::size_t longest = 0;
  std::size_t starts = 0;
  for (std::string_view search : searches) {
    later.push_back(LaterCharacters(search));
    longest = std::max(longest, search.size());
    starts += later.back().size();
  }
  if (starts * longest > kMostBeginnings * 16) {
    return true;
  }
  BeginningTree beginnings;
  beginnings.Clear();
  for (std::string_view search : searches) {
    beginnings.Insert(search, longest);
  }
  std::size_t asked = 0;
  for (std::size_t i = 0; i < searches.size(); ++i) {
    for (std::size_t at : later[i]) {
      const std::string_view rest = searches[i].substr(at);
      if (!beginnings.MeetsBeginning(rest)) {
        continue;
      }
      asked += searches.size();
      if (asked > kMostBeginnings) {
        return true;
      }
      for (std::size_t j = 0; j < searches.size(); ++j) {
        const std::size_t common = std::min(rest.size(), searches[j].size());
        if (j != i && rest.substr(0, common) == searches[j].substr(0, common)) {
          return true;
        }
      }
    }
  }
  return false;
}

// Calls `each(offset, inside)` for every offset from the start of `written`
// at which `search` may occur across it: where the two overlap, agree
// there, and one begins at a character of the other (`search_later` and
// `written_later` are their characters after the first); `inside` where
// `search` lies wholly within `written`. Elsewhere an occurrence would
// begin no character, and is never replaced.
template <typename Each>
void ForEachMeeting(std::string_view search,
                    const std::vector<std::size_t>& search_later,
                    std::string_view written,
                    const std::vector<std::size_t>& written_later, Each each) {
  const auto length = static_cast<std::ptrdiff_t>(search.size());
  const auto size = static_cast<std::ptrdiff_t>(written.size());
  auto at = [&](std::ptrdiff_t offset) {
    const std::ptrdiff_t to = std::min(length, size - offset);
    for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(0, -offset); k < to; ++k) {
      if (search[static_cast<std::size_t>(k)] !=
          written[static_cast<std::size_t>(k + offset)]) {
        return;
      }
    }
    each(offset, offset >= 0 && offset + length <= size);
  };
  at(0);
  for (std::size_t later : search_later) {
    at(-static_cast<std::ptrdiff_t>(later));
  }
  for (std::size_t later : written_later) {
    at(static_cast<std::ptrdiff_t>(later));
  }
}

}  // namespace

PairPlan::PairPlan(const PairLists& pairs, int last_pair,
                   std::string_view sample, bool vector_unit)
    : vector_unit_(vector_unit) {
  for (int in_place = 0; in_place < 2; ++in_place) {
    for (int overlapping = 0; overlapping < 2; ++overlapping) {
      rewrite_[in_place][overlapping] =
          ChosenRewrite(vector_unit, in_place != 0, overlapping != 0);
    }
    keeping_[in_place] = ChosenRewrite(vector_unit, in_place != 0, false, true);
  }
  // Each pair meets the text as the pairs before it leave it: counted on
  // the sample rewritten so far, a chain of pairs that make each other's
  // search texts is seen as the chain it is. Only so far as a long pair
  // file costs nothing worth measuring.
  constexpr int kPairsFollowed = 64;
  Text seen(sample), spare;
  std::array<std::size_t, 256> counts{};
  const bool wide = vector_unit_ && HasWideVectorUnit();
  // Whose search text, alone in a stage, is read best by the scan.
  std::vector<bool> scanned;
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
    // Each place the byte looked for first is met costs the finder a call
    // and a comparison; where that is more often than every 128 bytes or
    // so, one reading by the scan's filter costs less.
    const char anchor = finders_.back().text[finders_.back().anchor];
    const std::size_t stops = counts[static_cast<unsigned char>(anchor)];
    if (k == 0 && wide && !search.empty()) {
      scanned.push_back(ReadByTheScan(search, stops, seen));
    } else {
      scanned.push_back(stops * kFrequentEvery > seen.size());
    }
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
    MakeStages(scanned);
    MakeGroups();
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

bool PairPlan::CostlyReading() const {
  return std::any_of(stages_.begin(), stages_.end(),
                     [](const PairStage& stage) {
                       return stage.scan != nullptr && stage.scan->ByKeys();
                     });
}

bool PairPlan::FitsAtOnce(std::size_t k) const {
  auto fits = [](std::string_view text) {
    return text.size() <= kLongestTextAtOnce && IsWholeCharacters(text);
  };
  return fits(finders_[k].text) && !replacements_[k].empty() &&
         fits(replacements_[k]);
}

// Pairs can be applied in one reading, each occurrence of any of their
// search texts replaced as it is met, with the result of applying them one
// after the other, when no replacement can take part in an occurrence of a
// later pair's search text (nor vanish and join its neighbours into one)
// and every text is whole characters: then a replacement leaves every
// other character where it began, and a pair's occurrences after the
// earlier pairs are its occurrences in the text that no earlier pair's
// replaced one overlaps. Where search texts overlap, the reading keeps
// that order (RewriteOccurrences).
//
// Whether a replacement R takes part in an occurrence of a later search
// text S: one begins at a character of the other, and there they agree.
// So R, or R from a later character, begins S or S begins it; or S from a
// later character begins R or R begins it. The first is asked of a tree
// of the stage's replacements from each character, the second of a tree
// of its replacements, each held as deep as the longest search text.
void PairPlan::MakeStages(const std::vector<bool>& scanned) {
  std::size_t longest_search = 0;
  for (const Finder& finder : finders_) {
    longest_search = std::max(longest_search, finder.text.size());
  }
  BeginningTree replacements, replacements_within;
  auto hold_image = [&](std::string_view image) {
    replacements.Insert(image, longest_search);
    replacements_within.Insert(image, longest_search);
    for (std::size_t at : LaterCharacters(image)) {
      replacements_within.Insert(image.substr(at), longest_search);
    }
  };
  std::size_t shares_left = kMostShares;
  StageImages images(shares_left);
  std::vector<StageImages::Made> made;  // by stage
  auto hold = [&](std::size_t k) {
    hold_image(replacements_[k]);
    images.Add(finders_[k].text, replacements_[k]);
  };
  auto meets = [&](std::string_view search) {
    if (replacements_within.MeetsBeginning(search)) {
      return true;
    }
    for (std::size_t at : LaterCharacters(search)) {
      if (replacements.MeetsBeginning(search.substr(at))) {
        return true;
      }
    }
    return false;
  };
  auto joins = [&](std::size_t k) {
    const std::string_view search = finders_[k].text;
    if (!FitsAtOnce(k)) {
      return false;
    }
    if (!meets(search)) {
      return true;
    }
    // One character that a replacement of the stage makes: applied to
    // those replacements at once, where they stay short enough.
    if (!IsOneCharacter(search) ||
        !images.Absorb(k, search, replacements_[k])) {
      return false;
    }
    for (std::uint32_t member : images.changed()) {
      hold_image(images.image(member));
    }
    return true;
  };
  auto begin_stage = [&](PairStage stage) {
    if (!stages_.empty()) {
      made.push_back(images.Take());
    }
    stages_.push_back(std::move(stage));
    replacements.Clear();
    replacements_within.Clear();
  };
  std::size_t start_room = kStartTableRoom;
  std::vector<ComposedRun> runs = ComposeRuns(finders_, replacements_);
  std::size_t next_run = 0;
  for (std::size_t k = 0; k < finders_.size(); ++k) {
    if (next_run < runs.size() && runs[next_run].first() == k) {
      PairStage stage;
      stage.first = k;
      stage.end = runs[next_run].end();
      stage.composed =
          std::make_unique<const ComposedRun>(std::move(runs[next_run++]));
      k = stage.end - 1;
      begin_stage(std::move(stage));
      continue;
    }
    const bool fits = FitsAtOnce(k);
    if (!stages_.empty() && stages_.back().composed == nullptr &&
        FitsAtOnce(stages_.back().first) &&
        replacements.size() + replacements_within.size() < kMostBeginnings &&
        stages_.back().end - stages_.back().first < PairScan::kMostTexts &&
        joins(k)) {
      ++stages_.back().end;
    } else {
      PairStage stage;
      stage.first = k;
      stage.end = k + 1;
      begin_stage(std::move(stage));
    }
    if (fits) {
      hold(k);
    }
  }
  if (!stages_.empty()) {
    made.push_back(images.Take());
  }
  for (std::size_t s = 0; s < stages_.size(); ++s) {
    PairStage& stage = stages_[s];
    // A pair alone that its finder reads best has its member all the same,
    // which a group of stages may read it by.
    const bool alone = stage.end - stage.first == 1;
    if (alone && !FitsAtOnce(stage.first)) {
      continue;
    }
    // What the stage's reading looks for and what it writes: its pairs'
    // texts, or a composed run's characters and what it makes of each.
    std::vector<std::string_view> searches, written;
    std::vector<std::size_t> growths;
    auto add = [&](std::string_view search, std::string_view replacement,
                   std::size_t growth) {
      searches.push_back(search);
      written.push_back(replacement);
      growths.push_back(growth);
    };
    if (stage.composed != nullptr) {
      for (const ComposedCharacter& character : stage.composed->characters()) {
        // Grown by as much as it ever was: a line is no longer than that
        // allows between any two of the run's pairs.
        add(character.search, character.image, character.peak_growth);
      }
    } else {
      // The replacements as the stage's later pairs left them.
      for (std::size_t k = stage.first; k < stage.end; ++k) {
        add(finders_[k].text, made[s].images[k - stage.first],
            made[s].growths[k - stage.first]);
      }
      stage.shares = std::move(made[s].shares);
    }
    std::vector<std::size_t> offsets;
    for (std::string_view replacement : written) {
      offsets.push_back(stage.replacements.size());
      stage.replacements += replacement;
    }
    // CopyReplacement reads up to 32 bytes past a replacement's end.
    stage.replacements.append(32, '\0');
    stage.same_size = true;
    for (std::size_t i = 0; i < searches.size(); ++i) {
      stage.same_size &= written[i].size() == searches[i].size();
      stage.members.push_back({stage.replacements.data() + offsets[i],
                               written[i].size(), searches[i].size(),
                               growths[i]});
      stage.most_growth = std::max(stage.most_growth, growths[i]);
      stage.shortest_search =
          std::min(stage.shortest_search, searches[i].size());
    }
    stage.overlapping = MayOverlap(searches);
    if (!alone || scanned[stage.first]) {
      stage.scan =
          std::make_unique<PairScan>(searches, vector_unit_, &start_room);
    }
  }
}

// Each stage of a group after the first gets the places where its members
// occur in the text the group begins with, moved past the replacements of
// the stages before it and dropped where one of those overlaps them; and
// the places where its members occur across one of those replacements,
// looked for where a member's bytes agree with the replacement's, at each
// offset where the two overlap. Those are all the places where they occur
// in the text it reads, since the rest of that text is the group's own.
void PairPlan::MakeGroups() {
  auto groupable = [](const PairStage& stage) {
    return !stage.members.empty() && stage.composed == nullptr &&
           !stage.overlapping;
  };
  std::size_t start_room = kStartTableRoom;
  std::size_t feeds = 0;
  for (std::size_t s = 0; s < stages_.size();) {
    if (!groupable(stages_[s])) {
      ++s;
      continue;
    }
    StageGroup group;
    group.first = s;
    group.source_first.push_back(0);
    std::size_t work = 0;
    const std::size_t feeds_before = feeds;
    // What the group's stages so far write, by source, where the
    // characters of each begin after its first, and their bytes together.
    std::vector<std::string_view> written_by;
    std::vector<std::vector<std::size_t>> characters_of;
    std::size_t written_bytes = 0;
    auto add_sources = [&](const PairStage& stage) {
      for (const AtOnceMember& member : stage.members) {
        written_by.emplace_back(member.replacement, member.replacement_size);
        characters_of.push_back(LaterCharacters(written_by.back()));
        written_bytes += member.replacement_size;
      }
    };
    add_sources(stages_[s]);
    std::vector<std::pair<std::size_t, StageGroup::Feed>> found;
    std::size_t e = s + 1;
    for (; e < stages_.size() && e - s < kMostGroup && groupable(stages_[e]);
         ++e) {
      const PairStage& stage = stages_[e];
      const std::size_t members = stage.end - stage.first;
      if (group.owners.size() + members > kMostGroupTexts) {
        break;
      }
      // What finding this stage's feeds would cost, before it is done.
      std::size_t cost = 0;
      for (std::size_t b = 0; b < members; ++b) {
        const std::size_t search = finders_[stage.first + b].text.size();
        cost += (written_bytes + written_by.size() * search) * search;
      }
      if (work + cost > kMostFeedWork) {
        break;
      }
      // Where this stage's members meet the earlier stages' replacements.
      found.clear();
      const auto number = static_cast<std::uint32_t>(e - s);
      for (std::size_t b = 0; b < members; ++b) {
        const std::string_view search = finders_[stage.first + b].text;
        const auto member = static_cast<std::uint16_t>(b);
        const std::vector<std::size_t> later = LaterCharacters(search);
        for (std::size_t source = 0; source < written_by.size(); ++source) {
          ForEachMeeting(search, later, written_by[source],
                         characters_of[source],
                         [&](std::ptrdiff_t offset, bool inside) {
                           found.push_back({source,
                                            {number, member,
                                             static_cast<std::int32_t>(offset),
                                             search, inside}});
                         });
        }
      }
      if (feeds + found.size() > kMostFeeds) {
        break;
      }
      for (std::size_t b = 0; b < members; ++b) {
        group.owners.push_back({number, static_cast<std::uint16_t>(b)});
      }
      feeds += found.size();
      work += cost;
      group.feeds.resize(written_by.size());
      for (const auto& [source, feed] : found) {
        group.feeds[source].push_back(feed);
      }
      // This stage's replacements may make the later stages' texts too.
      group.source_first.push_back(written_by.size());
      add_sources(stage);
    }
    if (e - s < kLeastGroup) {
      feeds = feeds_before;  // none are kept
    } else {
      group.end = e;
      // The first stage reads by a scan of its own, as the others do not:
      // one is made for a pair alone that its finder would have read.
      PairStage& first = stages_[s];
      if (first.scan == nullptr) {
        first.scan = std::make_unique<PairScan>(
            std::vector<std::string_view>{finders_[first.first].text},
            vector_unit_, &start_room);
      }
      std::vector<std::string_view> texts;
      for (const StageGroup::Owner& owner : group.owners) {
        texts.push_back(
            finders_[stages_[s + owner.stage].first + owner.member].text);
      }
      group.later =
          std::make_unique<PairScan>(texts, vector_unit_, &start_room);
      stages_[s].group = static_cast<int>(groups_.size());
      groups_.push_back(std::move(group));
    }
    s = e;
  }
}

}  // namespace utility
