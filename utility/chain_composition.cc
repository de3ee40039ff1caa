#include "utility/chain_composition.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "utility/characters.h"

namespace utility {
void ComposedRun::AddCounts(const std::uint64_t* by_character,
                            std::vector<std::uint64_t>& scratch,
                            std::uint64_t* by_pair) const {
  // Each group's occurrences are those of the characters under it; a
  // group is made after the groups under it.
  scratch.assign(parent_.size(), 0);
  for (std::size_t c = 0; c < leaf_.size(); ++c) {
    scratch[leaf_[c]] += by_character[c];
  }
  for (std::size_t g = 0; g < parent_.size(); ++g) {
    if (parent_[g] != kNoParent) {
      scratch[parent_[g]] += scratch[g];
    }
  }
  for (const Share& share : shares_) {
    by_pair[share.pair] += scratch[share.group] * share.times;
  }
}

// A run being made, pair after pair: the groups of characters that have
// one image, and which groups' images hold which character.
class Composer {
 public:
  Composer(std::size_t first, std::size_t& shares_left)
      : shares_left_(shares_left) {
    run_.first_ = first;
  }

  // Pair k of the run, looking for `search` (one character) and leaving
  // `replacement` (whole characters, at most kMostImage bytes): false,
  // with nothing changed, where an image would grow too long or the
  // shares run out.
  bool Take(std::size_t k, std::string_view search,
            std::string_view replacement) {
    const std::uint32_t key = CharacterKey(search);
    const auto stamp = static_cast<std::uint32_t>(k + 1);
    affected_.clear();
    std::size_t images = 0;
    if (auto held = holding_.find(key); held != holding_.end()) {
      for (std::uint32_t g : held->second) {
        Group& group = groups_[g];
        if (!group.live || group.stamp == stamp) {
          continue;  // a group's entries may repeat or be out of date
        }
        group.stamp = stamp;
        if (images_.size() <= images) {
          images_.emplace_back();
        }
        const std::size_t times =
            ReplaceCharacter(group.image, search, replacement, images_[images]);
        if (times == 0) {
          continue;
        }
        if (images_[images].size() > kMostImage) {
          return false;
        }
        affected_.push_back({g, static_cast<std::uint32_t>(times)});
        ++images;
      }
    }
    const auto known = character_of_.find(key);
    const bool first_time = known == character_of_.end();
    // A share for each group changed, and its image's characters listed
    // once for it and once for a group it may join.
    std::size_t cost = first_time ? 1 + 2 * replacement.size() : 0;
    for (std::size_t i = 0; i < affected_.size(); ++i) {
      cost += 1 + 2 * images_[i].size();
    }
    if (cost > shares_left_) {
      return false;
    }
    // Whatever holds the character now, an earlier pair made it: the
    // character as it stood in the text was replaced at its first pair.
    fed_ |= !affected_.empty();
    empty_ |= replacement.empty();
    for (const Affected& affected : affected_) {
      absorbed_ += groups_[affected.group].characters;
    }
    if (first_time) {
      // The character as the text holds it, itself until this pair.
      character_of_.emplace(key, run_.characters_.size());
      run_.characters_.push_back({std::string(search), {}, 0});
      const std::uint32_t leaf = NewGroup(std::string(search));
      run_.leaf_.push_back(leaf);
      if (images_.size() <= images) {
        images_.emplace_back();
      }
      images_[images++] = replacement;
      affected_.push_back({leaf, 1});
    }
    for (const Affected& affected : affected_) {
      auto listed = by_image_.find(groups_[affected.group].image);
      if (listed != by_image_.end() && listed->second == affected.group) {
        by_image_.erase(listed);
      }
    }
    holding_[key].clear();  // every live group that held it is affected
    for (std::size_t i = 0; i < affected_.size(); ++i) {
      const std::uint32_t g = affected_[i].group;
      run_.shares_.push_back(
          {g, static_cast<std::uint32_t>(k), affected_[i].times});
      groups_[g].image.swap(images_[i]);
      groups_[g].longest =
          std::max(groups_[g].longest, groups_[g].image.size());
      Hold(g);
    }
    shares_left_ -= cost;
    used_ += cost;
    for (const Affected& affected : affected_) {
      Gather(affected.group);
    }
    return true;
  }

  // Whether the stages had better read the run as this one reading: it
  // feeds itself, and they could not take it in one reading or only by
  // keeping much more than this does (StageImages).
  bool Better(std::size_t pairs) const {
    return fed_ && pairs >= 2 && (empty_ || absorbed_ > 4 * pairs + 64);
  }
  std::size_t used() const { return used_; }

  ComposedRun Finish(std::size_t end) {
    run_.end_ = end;
    const std::size_t groups = groups_.size();
    std::vector<std::size_t> most(groups);
    std::vector<std::uint32_t> root(groups);
    for (std::size_t g = groups; g-- > 0;) {
      const std::uint32_t parent = run_.parent_[g];
      most[g] = groups_[g].longest;
      root[g] = static_cast<std::uint32_t>(g);
      if (parent != ComposedRun::kNoParent) {
        most[g] = std::max(most[g], most[parent]);
        root[g] = root[parent];
      }
    }
    for (std::size_t c = 0; c < run_.characters_.size(); ++c) {
      ComposedCharacter& character = run_.characters_[c];
      const std::uint32_t leaf = run_.leaf_[c];
      character.image = groups_[root[leaf]].image;
      character.peak_growth = most[leaf] > character.search.size()
                                  ? most[leaf] - character.search.size()
                                  : 0;
    }
    return std::move(run_);
  }

 private:
  struct Group {
    std::string image;
    std::size_t longest = 0;     // the longest its image has been
    bool live = true;            // not yet under another group
    std::uint32_t stamp = 0;     // the last pair (plus one) that looked at it
    std::size_t characters = 1;  // under it
  };
  struct Affected {
    std::uint32_t group;
    std::uint32_t times;
  };

  std::uint32_t NewGroup(std::string image) {
    const auto g = static_cast<std::uint32_t>(groups_.size());
    const std::size_t size = image.size();
    groups_.push_back({std::move(image), size});
    run_.parent_.push_back(ComposedRun::kNoParent);
    return g;
  }

  void Hold(std::uint32_t g) {
    ListUnderCharacters(groups_[g].image, g, holding_);
  }

  // Group g under a new group with the one live group of its image, if
  // there is one: from here on they go the same way.
  void Gather(std::uint32_t g) {
    auto [listed, inserted] = by_image_.try_emplace(groups_[g].image, g);
    if (inserted || listed->second == g) {
      return;
    }
    const std::uint32_t other = listed->second;
    const std::uint32_t joined = NewGroup(groups_[g].image);
    groups_[joined].characters =
        groups_[g].characters + groups_[other].characters;
    run_.parent_[g] = run_.parent_[other] = joined;
    groups_[g].live = groups_[other].live = false;
    listed->second = joined;
    Hold(joined);
  }

  ComposedRun run_;
  std::vector<Group> groups_;
  // By character key: its place in the run's characters.
  std::unordered_map<std::uint32_t, std::size_t> character_of_;
  CharacterLists holding_;  // the groups' images
  std::unordered_map<std::string, std::uint32_t> by_image_;  // live groups
  std::vector<Affected> affected_;
  std::vector<std::string> images_;  // the affected groups' new images
  std::size_t& shares_left_;
  std::size_t used_ = 0;
  // What applying the pairs to the replacements of one reading would have
  // kept: a share for each character's image each pair changed.
  std::size_t absorbed_ = 0;
  bool fed_ = false;
  bool empty_ = false;  // a replacement is empty
};

std::vector<ComposedRun> ComposeRuns(
    const std::vector<Finder>& finders,
    const std::vector<std::string_view>& replacements) {
  auto fits = [&](std::size_t k) {
    return IsOneCharacter(finders[k].text) &&
           replacements[k].size() <= kMostImage &&
           IsWholeCharacters(replacements[k]);
  };
  std::vector<ComposedRun> runs;
  std::size_t shares_left = kMostShares;
  for (std::size_t k = 0; k < finders.size();) {
    if (!fits(k)) {
      ++k;
      continue;
    }
    const std::size_t first = k;
    Composer composer(first, shares_left);
    while (k < finders.size() && fits(k) &&
           composer.Take(k, finders[k].text, replacements[k])) {
      ++k;
    }
    if (k == first) {
      break;  // the shares have run out
    }
    if (composer.Better(k - first)) {
      runs.push_back(composer.Finish(k));
    } else {
      shares_left += composer.used();
    }
  }
  return runs;
}

}  // namespace utility
