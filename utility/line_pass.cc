#include "utility/line_pass.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/file_services.h"
#include "utility/fields.h"
#include "utility/line_filter.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;
// Enough for the longest line with its CR LF: a block with no line feed in
// it holds a line that is too long.
constexpr std::size_t kLeastBlock = kMaxLine + 2;
// A block is scanned at most this much at a time, which bounds the line
// tables of the filter.
constexpr std::size_t kMostBlock = 256 * 1024;

void CheckLength(std::size_t length) {
  if (length > kMaxLine) {
    platform::Raise(platform::kArgumentOutOfRange);
  }
}

bool IsLead(char byte) {
  return shiftjis::IsLeadByte(static_cast<unsigned char>(byte));
}

// Whether `at` begins a character of the text that begins at `start`.
// Reading forward, a byte that is no lead byte always ends a character, so
// only the run of lead bytes right before `at` matters: `at` begins a
// character when that run is of even length.
bool BeginsCharacter(std::string_view text, std::size_t start, std::size_t at) {
  std::size_t run_start = at;
  while (run_start > start && IsLead(text[run_start - 1])) {
    --run_start;
  }
  return (at - run_start) % 2 == 0;
}

// The first byte-wise occurrence of `search` in `text` from `from` on.
// It looks for the last byte of the search text first: in Shift JIS the
// lead bytes of kana and punctuation are everywhere, the bytes that end a
// character much less so.
std::size_t Find(std::string_view text, std::string_view search,
                 std::size_t from) {
  const std::size_t length = search.size();
  if (from + length > text.size()) {
    return std::string_view::npos;
  }
  const char last = search[length - 1];
  const char* data = text.data();
  std::size_t at = from + length - 1;
  while (const void* hit = std::memchr(data + at, last, text.size() - at)) {
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    std::size_t begin = at + 1 - length;
    if (std::memcmp(data + begin, search.data(), length - 1) == 0) {
      return begin;
    }
    ++at;
  }
  return std::string_view::npos;
}

// ReplaceAll into `result`; false (and `result` untouched) when nothing
// occurs.
bool ReplaceAllInto(std::string_view text, std::string_view search,
                    std::string_view replacement, Text& result) {
  std::size_t start = 0;  // where the text "of its own" begins
  std::size_t found = Find(text, search, 0);
  while (found != std::string_view::npos &&
         !BeginsCharacter(text, start, found)) {
    found = Find(text, search, found + 1);
  }
  if (found == std::string_view::npos) {
    return false;
  }
  result.clear();
  while (found != std::string_view::npos) {
    CheckLength(result.size() + (found - start) + replacement.size());
    result.append(text, start, found - start);
    result.append(replacement);
    start = found + search.size();
    found = Find(text, search, start);
    while (found != std::string_view::npos &&
           !BeginsCharacter(text, start, found)) {
      found = Find(text, search, found + 1);
    }
  }
  CheckLength(result.size() + (text.size() - start));
  result.append(text, start);
  return true;
}

}  // namespace

Text ReplaceAll(const Text& text, const Text& search, const Text& replacement) {
  Text result;
  if (!ReplaceAllInto(text, search, replacement, result)) {
    return text;
  }
  return result;
}

void RunLinePass() {
  platform::OpenInput(kInputFile, TargetName);
  platform::OpenOutput(kOutputFile, kTemporaryFileName);
  const auto pairs = static_cast<std::size_t>(LastPair) + 1;
  const std::vector<Text> searches(PairTable.SearchTexts.begin(),
                                   PairTable.SearchTexts.begin() + pairs);
  const std::vector<Text> replacements(
      PairTable.ReplacementTexts.begin(),
      PairTable.ReplacementTexts.begin() + pairs);
  LineFilter filter(searches, replacements);
  Text text;
  Text next;
  while (!AtFileEnd(kInputFile)) {
    std::string_view view = platform::PeekInput(kInputFile, kLeastBlock);
    // Whole lines only; the rest waits for the next block.
    std::string_view block = view.substr(0, kMostBlock);
    std::size_t last_lf = block.rfind('\n');
    if (last_lf != std::string_view::npos) {
      block = block.substr(0, last_lf + 1);
    } else {
      CheckLength(view.size());  // no line end in a full block: too long
      block = view;              // the last line, without a line end
    }
    filter.Scan(block);
    // block[unchanged, line) is copied through as it stands.
    std::size_t unchanged = 0;
    std::size_t line = 0;
    for (std::size_t i = 0; i < filter.LineCount(); ++i) {
      const std::size_t line_next = filter.LineNext(i);
      const bool has_lf = block[line_next - 1] == '\n';
      const bool crlf =
          has_lf && line_next - line >= 2 && block[line_next - 2] == '\r';
      const std::size_t content_end = line_next - (crlf ? 2 : has_lf ? 1 : 0);
      CheckLength(content_end - line);
      LineFilter::Mask pending = filter.Occurring(i);
      if (pending == 0 && crlf) {
        line = line_next;
        continue;
      }
      platform::Write(kOutputFile, block.substr(unchanged, line - unchanged));
      std::string_view content = block.substr(line, content_end - line);
      if (pending != 0) {
        text.assign(content);
        // Pair k + 1 works on pair k's result; a pair is tried when its
        // search text occurs in the line or an earlier change may have
        // brought it about.
        for (std::size_t k = 0; k < pairs; ++k) {
          if (!filter.AllPairs()) {
            LineFilter::Mask later = pending & (~LineFilter::Mask{0} << k);
            if (later == 0) {
              break;
            }
            k = static_cast<std::size_t>(std::countr_zero(later));
          }
          if (ReplaceAllInto(text, searches[k], replacements[k], next)) {
            text.swap(next);
            pending |= filter.MayCreate(static_cast<int>(k));
          }
        }
        content = text;
      }
      WriteLine(kOutputFile, content);
      line = unchanged = line_next;
    }
    platform::Write(kOutputFile, block.substr(unchanged, line - unchanged));
    platform::ConsumeInput(kInputFile, block.size());
  }
  platform::CloseAllFiles();
}

}  // namespace utility
