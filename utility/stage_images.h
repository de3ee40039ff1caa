#ifndef UTILITY_STAGE_IMAGES_H_
#define UTILITY_STAGE_IMAGES_H_

// The replacements of a stage being made, as each later pair of the stage
// meets them. A pair whose search text is one character that an earlier
// replacement of the stage holds can still join the stage's reading: it is
// applied to that replacement at once. A character is made or broken by
// nothing but a replacement holding it whole or an occurrence over it, so
// the reading then writes what the pairs one after the other leave, and
// each time the earlier member is replaced it counts for the pair as well.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utility/characters.h"

namespace utility {

class StageImages {
 public:
  // What pair `pair` replaced in the image of stage member `member`,
  // `times` occurrences of its search text.
  struct Share {
    std::uint32_t member;
    std::uint32_t pair;
    std::uint32_t times;
  };

  // A stage's images, shares and growths once it is made.
  struct Made {
    std::vector<std::string> images;
    // The most a member's occurrence grew a line by after any pair of the
    // stage: a line is never longer between two of them than these allow.
    std::vector<std::size_t> growths;
    std::vector<Share> shares;
  };

  // `shares_left` is what every stage of a plan may still keep: a share
  // costs one, and one for each byte of the image it leaves.
  explicit StageImages(std::size_t& shares_left) : shares_left_(shares_left) {}

  // Begins a new stage; gives what the last one made.
  Made Take();

  // The next member: `search` replaced by `replacement`.
  void Add(std::string_view search, std::string_view replacement);

  // Pair `pair`, looking for the one character `search` and leaving
  // `replacement` (whole characters), applied to every image that holds
  // the character: false, with nothing changed, where an image would pass
  // kMostImage bytes or the shares run out. changed() then lists the
  // members whose images it changed.
  bool Absorb(std::size_t pair, std::string_view search,
              std::string_view replacement);
  const std::vector<std::uint32_t>& changed() const { return changed_; }
  const std::string& image(std::size_t member) const {
    return made_.images[member];
  }

 private:
  void Hold(std::uint32_t member);

  Made made_;
  std::vector<std::size_t> searches_;  // each member's search size
  std::vector<std::uint32_t> stamps_;  // the last pair (plus one) to look
  CharacterLists holding_;             // the members' images
  std::vector<std::uint32_t> changed_;
  std::vector<std::uint32_t> times_;
  std::vector<std::string> new_images_;
  std::size_t& shares_left_;
};

}  // namespace utility

#endif  // UTILITY_STAGE_IMAGES_H_
