/*
 * Walks Shift JIS texts from their first byte in steps of CharacterSize, so a second byte is never
 * taken for a character of its own.
 */
#include "utility/characters.h"

namespace utility {

bool IsWholeCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at += CharacterSize(text, at);
  }
  // A lead byte in last place still counts two, so the one-byte text 81 ends at 2, not 1, and
  // fails.
  return at == text.size();
}

std::size_t ReplaceCharacter(std::string_view text, std::string_view search,
                             std::string_view replacement, std::string& into) {
  std::size_t times = 0;
  // Emptied before the views are read, so none of them may point into it.
  into.clear();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = CharacterSize(text, at);
    if (text.substr(at, size) == search) {
      into += replacement;
      ++times;
    } else {
      into.append(text, at, size);
    }
    at += size;
  }
  return times;
}

std::vector<std::size_t> LaterCharacters(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = text.empty() ? 0 : CharacterSize(text, 0);
       at < text.size(); at += CharacterSize(text, at)) {
    starts.push_back(at);
  }
  return starts;
}

void ListUnderCharacters(std::string_view text, std::uint32_t number,
                         CharacterLists& lists) {
  ForEachCharacter(text, [&](std::uint32_t key) {
    std::vector<std::uint32_t>& numbers = lists[key];
    // One call adds one number only, so a repeat within the text is always last in its list.
    if (numbers.empty() || numbers.back() != number) {
      numbers.push_back(number);
    }
  });
}

}  // namespace utility
