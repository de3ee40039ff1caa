#include "tests/support/pass_reference.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shiftjis/text.h"

namespace test_support {

// Written as a loop, since lines near the text limit would nest too deep.
std::string ReferenceReplaceAll(const std::string& text,
                                const std::string& search,
                                const std::string& replacement,
                                std::uint64_t* count) {
  std::string result;
  std::size_t own = 0;  // where the rest, a text of its own, begins
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, search.size(), search) == 0) {
      result.append(text, own, at - own);
      result += replacement;
      at = own = at + search.size();
      if (count != nullptr) {
        ++*count;
      }
      continue;
    }
    at += shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return result.append(text, std::min(own, text.size()));
}

ReferenceResult ReferencePassResult(
    const std::string& file, const std::vector<std::string>& searches,
    const std::vector<std::string>& replacements) {
  const std::size_t limit = shiftjis::kMaxTextLength;
  // The text ends at a Ctrl-Z that nothing but Ctrl-Z bytes and line ends
  // follow; any other Ctrl-Z is a byte of its line.
  const std::size_t last_text = file.find_last_not_of("\x1A\r\n");
  const std::size_t tail = last_text == std::string::npos ? 0 : last_text + 1;
  std::string input = file.substr(0, file.find('\x1A', tail));
  ReferenceResult result;
  result.counts.assign(searches.size(), 0);
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t lf = input.find('\n', at);
    std::size_t end = lf == std::string::npos ? input.size() : lf;
    std::size_t content_end = end;
    if (lf != std::string::npos && end > at && input[end - 1] == '\r') {
      --content_end;
    }
    std::string text = input.substr(at, content_end - at);
    if (text.size() > limit) {
      result.failed = true;
      return result;
    }
    for (std::size_t k = 0; k < searches.size(); ++k) {
      // Nothing to replace where the bytes are nowhere: so a list of
      // thousands of pairs costs a search each, and counts none.
      if (text.find(searches[k]) == std::string::npos) {
        continue;
      }
      text = ReferenceReplaceAll(text, searches[k], replacements[k],
                                 &result.counts[k]);
      if (text.size() > limit) {
        result.failed = true;
        return result;
      }
    }
    result.written += text + "\r\n";
    at = lf == std::string::npos ? input.size() : lf + 1;
  }
  return result;
}

}  // namespace test_support
