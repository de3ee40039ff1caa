#include "utility/line_pass.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/error.h"
#include "platform/file_services.h"
#include "utility/fields.h"
#include "utility/line_filter.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;
// Enough to hold the longest line with its CR LF, so a block that has no
// line feed in it holds a line that is too long.
constexpr std::size_t kLeastBlock = kMaxLine + 2;

void CheckLength(std::size_t length) {
  if (length > kMaxLine) {
    platform::Raise(platform::kArgumentOutOfRange);
  }
}

Text ThroughAllPairs(Text text) {
  for (int k = 0; k <= LastPair; ++k) {
    // Most pairs do not occur in a given line; spare them the copy.
    if (text.find(PairTable.SearchTexts[k]) != Text::npos) {
      text = ReplaceAll(text, PairTable.SearchTexts[k],
                        PairTable.ReplacementTexts[k]);
    }
  }
  return text;
}

}  // namespace

Text ReplaceAll(const Text& text, const Text& search, const Text& replacement) {
  std::size_t found = text.find(search);
  if (found == Text::npos) {
    return text;
  }
  Text result;
  std::size_t copied = 0;     // text[0, copied) is in the result
  std::size_t character = 0;  // a character start, never past `found`'s
  while (found != Text::npos) {
    while (character < found) {
      character +=
          shiftjis::IsLeadByte(static_cast<unsigned char>(text[character])) ? 2
                                                                            : 1;
    }
    if (character != found) {
      // The match begins on the second byte of a double-byte character.
      found = text.find(search, found + 1);
      continue;
    }
    CheckLength(result.size() + (found - copied) + replacement.size());
    result.append(text, copied, found - copied);
    result += replacement;
    copied = character = found + search.size();
    found = text.find(search, copied);
  }
  CheckLength(result.size() + (text.size() - copied));
  result.append(text, copied, Text::npos);
  return result;
}

void RunLinePass() {
  platform::OpenInput(kInputFile, TargetName);
  platform::OpenOutput(kOutputFile, kTemporaryFileName);
  LineFilter filter(
      std::vector<Text>(PairTable.SearchTexts.begin(),
                        PairTable.SearchTexts.begin() + LastPair + 1));
  while (!AtFileEnd(kInputFile)) {
    std::string_view view = platform::PeekInput(kInputFile, kLeastBlock);
    // Whole lines only; the rest waits for the next block.
    std::size_t last_lf = view.rfind('\n');
    std::string_view block;
    if (last_lf != std::string_view::npos) {
      block = view.substr(0, last_lf + 1);
    } else {
      CheckLength(view.size());  // no line end in a full block: too long
      block = view;              // the last line, without a line end
    }
    filter.Scan(block);
    // block[unchanged, line) is copied through as it stands.
    std::size_t unchanged = 0;
    std::size_t line = 0;
    while (line < block.size()) {
      const char* lf = static_cast<const char*>(
          std::memchr(block.data() + line, '\n', block.size() - line));
      std::size_t end = lf != nullptr ? lf - block.data() : block.size();
      bool crlf = lf != nullptr && end > line && block[end - 1] == '\r';
      std::size_t content_end = crlf ? end - 1 : end;
      CheckLength(content_end - line);
      std::size_t next = lf != nullptr ? end + 1 : end;
      bool touched = filter.Touches(line, next);
      if (!touched && crlf) {
        line = next;
        continue;
      }
      platform::Write(kOutputFile, block.substr(unchanged, line - unchanged));
      Text text(block.substr(line, content_end - line));
      WriteLine(kOutputFile, touched ? ThroughAllPairs(std::move(text)) : text);
      line = unchanged = next;
    }
    platform::Write(kOutputFile, block.substr(unchanged, line - unchanged));
    platform::ConsumeInput(kInputFile, block.size());
  }
  platform::CloseAllFiles();
}

}  // namespace utility
