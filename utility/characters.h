#ifndef UTILITY_CHARACTERS_H_
#define UTILITY_CHARACTERS_H_

// Pair texts by their characters, each read from the text's start: what
// the plan asks of a search text or a replacement before it lets pairs
// share a reading.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shiftjis/text.h"

namespace utility {

// The longest image of a search text that one reading writes: what a
// run of pairs of one character, or such a pair applied to a stage's
// replacements, may make of a text.
inline constexpr std::size_t kMostImage = 255;

// What pairs of one character read at once may keep, for a plan's composed
// runs together and again for its stages' images (StageImages): their
// shares, each of which every block's counts cost a step for, and the
// lists of which images hold which character.
inline constexpr std::size_t kMostShares = std::size_t{1} << 18;

// The size of the character that begins at `at`: two bytes for a lead
// byte, whatever follows it.
inline std::size_t CharacterSize(std::string_view text, std::size_t at) {
  return shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
}

// Whether the text ends where a character ends.
bool IsWholeCharacters(std::string_view text);

inline bool IsOneCharacter(std::string_view text) {
  return !text.empty() && CharacterSize(text, 0) == text.size();
}

// A character as a number: its byte, or its two bytes lead first, which no
// one-byte character reaches.
inline std::uint32_t CharacterKey(std::string_view character) {
  std::uint32_t key = 0;
  for (char byte : character) {
    key = key << 8 | static_cast<unsigned char>(byte);
  }
  return key;
}

// `text` (whole characters) with each `search` character in it replaced,
// into `into`; gives how many were.
std::size_t ReplaceCharacter(std::string_view text, std::string_view search,
                             std::string_view replacement, std::string& into);

// Where the characters of a text of whole characters begin after its first.
std::vector<std::size_t> LaterCharacters(std::string_view text);

// By character key, the images (by number) that hold the character; some
// may no longer, where an image changed since it was listed.
using CharacterLists =
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>;

// Lists image `number`, `text` (whole characters), under each of its
// characters, once.
void ListUnderCharacters(std::string_view text, std::uint32_t number,
                         CharacterLists& lists);

// Calls `each(key)` for each character of `text` (whole characters).
template <typename Each>
void ForEachCharacter(std::string_view text, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = CharacterSize(text, at);
    each(CharacterKey(text.substr(at, size)));
    at += size;
  }
}

}  // namespace utility

#endif  // UTILITY_CHARACTERS_H_
