/*
 * Carries the single-character replacements of later pairs into replacement texts already added,
 * so that one text stands for several pairs applied in turn. Add numbers a member; Absorb finds
 * the members to change through holding_, which lists them by character, and either applies a pair
 * to all of them or gives false with the images unchanged; Take hands over the result and empties
 * the lists.
 */
#include "utility/stage_images.h"

#include <algorithm>
#include <utility>

#include "utility/characters.h"

namespace utility {

StageImages::Made StageImages::Take() {
  Made made = std::move(made_);
  made_ = {};
  searches_.clear();
  stamps_.clear();
  holding_.clear();
  return made;
}

void StageImages::Add(std::string_view search, std::string_view replacement) {
  const auto member = static_cast<std::uint32_t>(made_.images.size());
  made_.images.emplace_back(replacement);
  made_.growths.push_back(replacement.size() > search.size()
                              ? replacement.size() - search.size()
                              : 0);
  searches_.push_back(search.size());
  stamps_.push_back(0);
  Hold(member);
}

bool StageImages::Absorb(std::size_t pair, std::string_view search,
                         std::string_view replacement) {
  // One above the pair's number, since a new member's stamp is 0 and pair 0 would otherwise pass
  // it over.
  const auto stamp = static_cast<std::uint32_t>(pair + 1);
  changed_.clear();
  times_.clear();
  const auto held = holding_.find(CharacterKey(search));
  if (held != holding_.end()) {
    for (std::uint32_t member : held->second) {
      if (stamps_[member] == stamp) {
        continue;  // listed twice
      }
      stamps_[member] = stamp;
      if (new_images_.size() <= changed_.size()) {
        new_images_.emplace_back();
      }
      std::string& image = new_images_[changed_.size()];
      const std::size_t times =
          ReplaceCharacter(made_.images[member], search, replacement, image);
      if (times == 0) {
        continue;  // held it once
      }
      if (image.size() > kMostImage) {
        changed_.clear();
        return false;
      }
      changed_.push_back(member);
      times_.push_back(static_cast<std::uint32_t>(times));
    }
  }
  // A share for each member changed, and its image's characters listed.
  std::size_t cost = 0;
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    cost += 1 + new_images_[i].size();
  }
  // Checked before any image is swapped in: two images of 3 and 5 bytes cost 4 + 6 = 10 shares.
  if (cost > shares_left_) {
    changed_.clear();
    return false;
  }
  shares_left_ -= cost;
  // Emptied before Hold runs below, because a replacement that contains the searched character
  // puts its member back on this list.
  if (held != holding_.end()) {
    held->second.clear();  // each member that held it is changed
  }
  for (std::size_t i = 0; i < changed_.size(); ++i) {
    const std::uint32_t member = changed_[i];
    made_.images[member].swap(new_images_[i]);
    const std::size_t size = made_.images[member].size();
    if (size > searches_[member]) {
      // The largest growth stays: "a" become "bcd" counts 2, even after a later pair shortens the
      // image to "cd".
      made_.growths[member] =
          std::max(made_.growths[member], size - searches_[member]);
    }
    made_.shares.push_back(
        {member, static_cast<std::uint32_t>(pair), times_[i]});
    Hold(member);
  }
  return true;
}

void StageImages::Hold(std::uint32_t member) {
  ListUnderCharacters(made_.images[member], member, holding_);
}

}  // namespace utility
