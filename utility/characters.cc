#include "utility/characters.h"

namespace utility {

bool IsWholeCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at += CharacterSize(text, at);
  }
  return at == text.size();
}

std::size_t ReplaceCharacter(std::string_view text, std::string_view search,
                             std::string_view replacement, std::string& into) {
  std::size_t times = 0;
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

}  // namespace utility
