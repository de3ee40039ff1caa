#include "utility/replace_all.h"

#include <cstring>

#include "error/error.h"
#include "utility/vector_unit.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;

// Search texts are mostly a few characters long: compared inline.
bool Equal(const char* a, const char* b, std::size_t length) {
  if (length > 8) {
    return std::memcmp(a, b, length) == 0;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// The first byte-wise occurrence of the search text from `from` on.
std::size_t Find(std::string_view text, const Finder& finder,
                 std::size_t from) {
  const std::size_t length = finder.text.size();
  if (from + length > text.size()) {
    return std::string_view::npos;
  }
  const char* data = text.data();
  const char key = finder.text[finder.anchor];
  std::size_t at = from + finder.anchor;
  const std::size_t last = text.size() - (length - finder.anchor);
  while (at <= last) {
    const void* hit = std::memchr(data + at, key, last - at + 1);
    if (hit == nullptr) {
      break;
    }
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    std::size_t begin = at - finder.anchor;
    if (Equal(data + begin, finder.text.data(), length)) {
      return begin;
    }
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

Finder FinderFor(std::string_view search,
                 const std::array<std::size_t, 256>* counts, bool vector_unit) {
  Finder finder{search, search.size() - 1, vector_unit};
  if (counts != nullptr) {
    for (std::size_t i = search.size(); i-- > 0;) {
      if ((*counts)[static_cast<unsigned char>(search[i])] <
          (*counts)[static_cast<unsigned char>(search[finder.anchor])]) {
        finder.anchor = i;
      }
    }
  }
  return finder;
}

// Reading forward, a byte that is no lead byte always ends a character, so
// only the run of lead bytes right before a candidate matters: it begins a
// character when that run is of even length. The run is never read back
// past a character start already known, so a text of lead bytes costs one
// reading, not one per candidate.
std::size_t FindOnCharacter(std::string_view text, const Finder& finder,
                            std::size_t from) {
  std::size_t known = from;
  for (std::size_t found = Find(text, finder, from);
       found != std::string_view::npos; found = Find(text, finder, found + 1)) {
    const std::size_t run = finder.vector_unit
                                ? LeadRun<true>(text.data(), found, known)
                                : LeadRun<false>(text.data(), found, known);
    if (run % 2 == 0) {
      return found;
    }
    known = found + 1;  // the character before covers `found`
  }
  return std::string_view::npos;
}

std::size_t ReplaceAllInPlace(Text& text, const Finder& search,
                              std::string_view replacement) {
  std::size_t replaced = 0;
  std::size_t start = 0;
  for (std::size_t found = FindOnCharacter(text, search, start);
       found != std::string_view::npos;
       found = FindOnCharacter(text, search, start)) {
    std::memcpy(text.data() + found, replacement.data(), replacement.size());
    start = found + replacement.size();
    ++replaced;
  }
  return replaced;
}

std::size_t ReplaceAllInto(std::string_view text, const Finder& search,
                           std::string_view replacement, std::size_t limit,
                           Text& result) {
  std::size_t start = 0;  // where the text "of its own" begins
  std::size_t found = FindOnCharacter(text, search, start);
  if (found == std::string_view::npos) {
    return 0;
  }
  result.clear();
  std::size_t replaced = 0;
  for (; found != std::string_view::npos; ++replaced) {
    if (result.size() + (found - start) + replacement.size() > limit) {
      error::Raise(error::kArgumentOutOfRange);
    }
    result.append(text, start, found - start);
    result.append(replacement);
    start = found + search.text.size();
    found = FindOnCharacter(text, search, start);
  }
  if (result.size() + (text.size() - start) > limit) {
    error::Raise(error::kArgumentOutOfRange);
  }
  result.append(text, start);
  return replaced;
}

Text ReplaceAll(const Text& text, const Text& search, const Text& replacement) {
  Text result;
  if (!ReplaceAllInto(text, FinderFor(search, nullptr), replacement, kMaxLine,
                      result)) {
    return text;
  }
  return result;
}

}  // namespace utility
