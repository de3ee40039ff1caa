#ifndef UTILITY_CHAIN_COMPOSITION_H_
#define UTILITY_CHAIN_COMPOSITION_H_

// Consecutive pairs whose search texts are one character each, read as
// one. Such a pair can make or break no character but by replacing one
// whole, and with replacements of whole characters every other character
// stays where a reading from the line's start finds it. So what the pairs
// one after the other make of a text is what each character they look for
// becomes, put in its place: a chain of pairs, each making what the next
// looks for, costs one reading and not one per pair.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utility/characters.h"
#include "utility/replace_all.h"

namespace utility {

// A character that a run of pairs looks for, and what the run makes of it.
struct ComposedCharacter {
  std::string search;  // one character
  std::string image;   // whole characters, at most kMostImage bytes
  // The most the character had grown by after any pair of the run: a line
  // is never longer between two of the pairs than its characters' growths
  // allow.
  std::size_t peak_growth = 0;
};

class ComposedRun {
 public:
  // Pairs [first, end).
  std::size_t first() const { return first_; }
  std::size_t end() const { return end_; }
  const std::vector<ComposedCharacter>& characters() const {
    return characters_;
  }

  // Adds to by_pair[k] the replacements pair k makes in a text that holds
  // by_character[c] occurrences of each character c (in the order of
  // characters()); `scratch` is the caller's room.
  void AddCounts(const std::uint64_t* by_character,
                 std::vector<std::uint64_t>& scratch,
                 std::uint64_t* by_pair) const;

 private:
  friend class Composer;

  // Characters whose images became alike are followed as one from there
  // on, so that a chain that gathers everything into one character costs
  // a step per pair, not one per character it gathered.
  static constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
  // What pair `pair` replaced in each image of the characters under
  // `group`, `times` occurrences of its search text in each.
  struct Share {
    std::uint32_t group;
    std::uint32_t pair;
    std::uint32_t times;
  };

  std::size_t first_ = 0;
  std::size_t end_ = 0;
  std::vector<ComposedCharacter> characters_;
  std::vector<std::uint32_t> leaf_;    // each character's first group
  std::vector<std::uint32_t> parent_;  // each group's, made after it
  std::vector<Share> shares_;
};

// The runs of pairs `finders` with `replacements` that are read better as
// one: two pairs or more of one character each, replacements of whole
// characters, in which some pair looks for what an earlier one leaves, and
// which a stage could not read at once, or only by keeping much more (a
// stage applies a pair of one character to the replacements before it,
// and can read the pairs around the run with it). A run ends where an
// image would pass kMostImage, and no run is made once their counts would
// cost much to keep.
std::vector<ComposedRun> ComposeRuns(
    const std::vector<Finder>& finders,
    const std::vector<std::string_view>& replacements);

}  // namespace utility

#endif  // UTILITY_CHAIN_COMPOSITION_H_
