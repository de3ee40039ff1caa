#include "utility/line_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/error.h"
#include "platform/file_services.h"
#include "utility/fields.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxLine = shiftjis::kMaxTextLength;
// Enough for the longest line with its CR LF: a block with no line feed in
// it holds a line that is too long.
constexpr std::size_t kLeastBlock = kMaxLine + 2;
// The lines are rewritten a block at a time.
constexpr std::size_t kMostBlock = 256 * 1024;

void CheckLength(std::size_t length) {
  if (length > kMaxLine) {
    platform::Raise(platform::kArgumentOutOfRange);
  }
}

bool IsLead(char byte) {
  return shiftjis::IsLeadByte(static_cast<unsigned char>(byte));
}

// A search text and the byte of it that is looked for first: the rarest in
// the text at hand, since the lead bytes of kana and punctuation are
// everywhere in Shift JIS.
struct Finder {
  std::string_view text;
  std::size_t anchor = 0;
};

Finder FinderFor(std::string_view search,
                 const std::array<std::size_t, 256>* counts) {
  Finder finder{search, search.size() - 1};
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

// The next occurrence from `from` on that begins a character, `from` being
// a character start. Reading forward, a byte that is no lead byte always
// ends a character, so only the run of lead bytes right before a candidate
// matters: it begins a character when that run is of even length. The run is
// never read back past a character start already known, so a text of lead
// bytes costs one reading, not one per candidate.
std::size_t FindOnCharacter(std::string_view text, const Finder& finder,
                            std::size_t from) {
  std::size_t known = from;
  for (std::size_t found = Find(text, finder, from);
       found != std::string_view::npos; found = Find(text, finder, found + 1)) {
    std::size_t run_start = found;
    while (run_start > known && IsLead(text[run_start - 1])) {
      --run_start;
    }
    if ((found - run_start) % 2 == 0) {
      return found;
    }
    known = found + 1;  // the character before covers `found`
  }
  return std::string_view::npos;
}

// ReplaceAll in place, for a replacement as long as the search text: the
// occurrences are the same as ReplaceAll's, since what precedes an
// occurrence is never changed by it and the search goes on behind it.
// False when nothing occurs.
bool ReplaceAllInPlace(Text& text, const Finder& search,
                       std::string_view replacement) {
  bool replaced = false;
  std::size_t start = 0;
  for (std::size_t found = FindOnCharacter(text, search, start);
       found != std::string_view::npos;
       found = FindOnCharacter(text, search, start)) {
    std::memcpy(text.data() + found, replacement.data(), replacement.size());
    start = found + replacement.size();
    replaced = true;
  }
  return replaced;
}

// ReplaceAll of `text` into `result`; false, and `result` untouched, when
// nothing occurs. `limit` is the longest result allowed (5 beyond it).
bool ReplaceAllInto(std::string_view text, const Finder& search,
                    std::string_view replacement, std::size_t limit,
                    Text& result) {
  std::size_t start = 0;  // where the text "of its own" begins
  std::size_t found = FindOnCharacter(text, search, start);
  if (found == std::string_view::npos) {
    return false;
  }
  result.clear();
  while (found != std::string_view::npos) {
    if (result.size() + (found - start) + replacement.size() > limit) {
      platform::Raise(platform::kArgumentOutOfRange);
    }
    result.append(text, start, found - start);
    result.append(replacement);
    start = found + search.text.size();
    found = FindOnCharacter(text, search, start);
  }
  if (result.size() + (text.size() - start) > limit) {
    platform::Raise(platform::kArgumentOutOfRange);
  }
  result.append(text, start);
  return true;
}

bool HoldsLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The longest line of `block`, line end excluded, when every line of it
// ends in CR LF; npos when one does not.
std::size_t LongestCrLfLine(std::string_view block) {
  const char* data = block.data();
  const std::size_t size = block.size();
  if (size > 0 && data[size - 1] != '\n') {
    return std::string_view::npos;
  }
  std::size_t longest = 0;
  std::size_t line = 0;
  std::size_t at = 0;
  auto line_end = [&](std::size_t lf) {
    if (lf == line || data[lf - 1] != '\r') {
      return false;
    }
    longest = std::max(longest, lf - 1 - line);
    line = lf + 1;
    return true;
  };
#if defined(__SSE2__)
  // Sixteen bytes at a time: lines are short, and a call per line costs
  // more than looking at every byte.
  const __m128i lf = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    for (; hits != 0; hits &= hits - 1) {
      if (!line_end(at + static_cast<std::size_t>(std::countr_zero(hits)))) {
        return std::string_view::npos;
      }
    }
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == '\n' && !line_end(at)) {
      return std::string_view::npos;
    }
  }
  return longest;
}

// The pairs as the pass applies them.
class Pairs {
 public:
  explicit Pairs(std::string_view sample) {
    std::array<std::size_t, 256> counts{};
    for (char byte : sample) {
      ++counts[static_cast<unsigned char>(byte)];
    }
    for (int k = 0; k <= LastPair; ++k) {
      const Text& search = PairTable.SearchTexts[k];
      const Text& replacement = PairTable.ReplacementTexts[k];
      finders_.push_back(FinderFor(search, &counts));
      replacements_.push_back(replacement);
      whole_lines_ &= !HoldsLineEnd(search) && !HoldsLineEnd(replacement);
    }
  }

  // Whether blocks of whole lines can be rewritten at once: so when no text
  // of a pair holds a CR or an LF, since then no occurrence can run across
  // a line end and every line begins a character (an LF is no lead byte).
  bool WholeLines() const { return whole_lines_; }

  // One text through every pair, pair k + 1 working on pair k's result.
  void Rewrite(Text& text, Text& spare) const {
    for (std::size_t k = 0; k < finders_.size(); ++k) {
      if (ReplaceAllInto(text, finders_[k], replacements_[k], kMaxLine,
                         spare)) {
        text.swap(spare);
      }
    }
  }

  // A block of whole lines, each ended by CR LF and at most `longest` bytes
  // long, through every pair; gives the rewritten block, which lives in
  // `buffers` or is `block` itself. Raises 5 when a line would pass the
  // text limit after any pair.
  std::string_view RewriteBlock(std::string_view block, std::size_t longest,
                                std::array<Text, 2>& buffers) const {
    std::string_view current = block;
    int in = -1;  // which buffer holds `current`; -1 for `block`
    for (std::size_t k = 0; k < finders_.size(); ++k) {
      if (in >= 0 && replacements_[k].size() == finders_[k].text.size()) {
        ReplaceAllInPlace(buffers[in], finders_[k], replacements_[k]);
        continue;
      }
      int out = in == 0 ? 1 : 0;
      if (!ReplaceAllInto(current, finders_[k], replacements_[k],
                          std::string_view::npos, buffers[out])) {
        continue;
      }
      const std::size_t grown = buffers[out].size() > current.size()
                                    ? buffers[out].size() - current.size()
                                    : 0;
      in = out;
      current = buffers[in];
      const std::size_t search = finders_[k].text.size();
      const std::size_t replacement = replacements_[k].size();
      if (grown > 0) {
        // No line grows by more than the block, nor by more than its n /
        // search occurrences allow.
        longest += std::min(grown, longest / search * (replacement - search));
        if (longest > kMaxLine) {
          longest = LongestCrLfLine(current);
          CheckLength(longest);
        }
      }
    }
    return current;
  }

 private:
  std::vector<Finder> finders_;
  std::vector<std::string_view> replacements_;
  bool whole_lines_ = true;
};

}  // namespace

Text ReplaceAll(const Text& text, const Text& search, const Text& replacement) {
  Text result;
  if (!ReplaceAllInto(text, FinderFor(search, nullptr), replacement, kMaxLine,
                      result)) {
    return text;
  }
  return result;
}

void RunLinePass() {
  platform::OpenInput(kInputFile, TargetName);
  platform::OpenOutput(kOutputFile, kTemporaryFileName);
  const Pairs pairs(platform::PeekInput(kInputFile, kLeastBlock));
  std::array<Text, 2> buffers;
  Text whole;  // a block with every line ended by CR LF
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
    if (pairs.WholeLines()) {
      std::size_t longest = LongestCrLfLine(block);
      if (longest != std::string_view::npos) {
        CheckLength(longest);
        platform::Write(kOutputFile,
                        pairs.RewriteBlock(block, longest, buffers));
        platform::ConsumeInput(kInputFile, block.size());
        continue;
      }
    }
    // Each text is a line without its line end (a CR right before the LF
    // belongs to it); it is written back as a line ended by CR LF.
    std::size_t longest = 0;
    whole.clear();
    for (std::size_t line = 0; line < block.size();) {
      const void* lf =
          std::memchr(block.data() + line, '\n', block.size() - line);
      std::size_t end = lf != nullptr
                            ? static_cast<std::size_t>(
                                  static_cast<const char*>(lf) - block.data())
                            : block.size();
      bool crlf = lf != nullptr && end > line && block[end - 1] == '\r';
      std::string_view content = block.substr(line, end - line - crlf);
      CheckLength(content.size());
      longest = std::max(longest, content.size());
      if (!pairs.WholeLines()) {
        Text text(content);
        pairs.Rewrite(text, buffers[0]);
        WriteLine(kOutputFile, text);
      } else {
        whole.append(content);
        whole.append("\r\n");
      }
      line = end + 1;
    }
    if (pairs.WholeLines()) {
      platform::Write(kOutputFile, pairs.RewriteBlock(whole, longest, buffers));
    }
    platform::ConsumeInput(kInputFile, block.size());
  }
  platform::CloseAllFiles();
}

}  // namespace utility
