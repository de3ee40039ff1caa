#include "utility/line_pass.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dos/file_services.h"
#include "error/error.h"
#include "host/processors.h"
#include "utility/fields.h"
#include "utility/line_meter.h"
#include "utility/pair_scan.h"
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
std::size_t most_block = kMostBlock;  // a test may choose smaller blocks
// The stretches of the target that other threads read and rewrite are
// smaller, so that those in flight stay few bytes and near the caches.
constexpr std::size_t kStretch = 128 * 1024;

// The longest a line of at most `longest` bytes can be after replacements
// that added `grown` bytes to its block, none more than `most_growth` for a
// search text of at least `shortest` bytes.
std::size_t GrownLongest(std::size_t longest, std::size_t grown,
                         std::size_t shortest, std::size_t most_growth) {
  return longest + std::min(grown, longest / shortest * most_growth);
}

void CheckLength(std::size_t length) {
  if (length > kMaxLine) {
    error::Raise(error::kArgumentOutOfRange);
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

// How many lead bytes come right before `at`, counted back no further
// than `known`, where a character begins.
std::size_t LeadRun(const char* data, std::size_t at, std::size_t known) {
#if defined(__SSE2__)
  // The sixteen bytes before at once: a lead byte is one that, with bit 5
  // turned over, falls in A1 to DC.
  if (at >= 16) {
    __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 16));
    __m128i moved = _mm_sub_epi8(_mm_xor_si128(bytes, _mm_set1_epi8(0x20)),
                                 _mm_set1_epi8(static_cast<char>(0xA1)));
    __m128i lead =
        _mm_cmpeq_epi8(_mm_min_epu8(moved, _mm_set1_epi8(0x3B)), moved);
    const auto run = static_cast<std::size_t>(
        std::countl_one(static_cast<std::uint16_t>(_mm_movemask_epi8(lead))));
    if (run < 16 && at - run >= known) {
      return run;
    }
  }
#endif
  std::size_t start = at;
  while (start > known && IsLead(data[start - 1])) {
    --start;
  }
  return at - start;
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
    if (LeadRun(text.data(), found, known) % 2 == 0) {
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
  return true;
}

bool HoldsLineEnd(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether the text, read from its start, ends where a character ends.
bool IsWholeCharacters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at += IsLead(text[at]) ? 2 : 1;
  }
  return at == text.size();
}

// Whether `a` and `b` can share a byte in some text: placed one against the
// other at some distance, they meet and agree where they meet.
bool CanOverlap(std::string_view a, std::string_view b) {
  const auto a_size = static_cast<std::ptrdiff_t>(a.size());
  const auto b_size = static_cast<std::ptrdiff_t>(b.size());
  for (std::ptrdiff_t shift = 1 - b_size; shift < a_size; ++shift) {
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, shift);
    const std::ptrdiff_t to = std::min(a_size, shift + b_size);
    if (a.substr(static_cast<std::size_t>(from),
                 static_cast<std::size_t>(to - from)) ==
        b.substr(static_cast<std::size_t>(from - shift),
                 static_cast<std::size_t>(to - from))) {
      return true;
    }
  }
  return false;
}

// Most pieces of a rewritten text are short: copied in fixed runs,
// reading and writing up to kLongPiece bytes beyond them where the caller
// has room for it, rather than by a call that must look at the length
// first, or by a loop whose end is hard to guess.
constexpr std::size_t kLongPiece = 128;

// Thirty-two bytes: one move where the function is compiled for the wide
// vector unit, two elsewhere.
typedef char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

[[gnu::always_inline]] inline void Copy32(char* to, const char* from) {
  *reinterpret_cast<Bytes32*>(to) = *reinterpret_cast<const Bytes32*>(from);
}

[[gnu::always_inline]] inline void CopyPiece(char* to, const char* from,
                                             std::size_t length) {
  for (std::size_t done = 0; done < kLongPiece; done += 32) {
    Copy32(to + done, from + done);
  }
  for (std::size_t done = kLongPiece; done < length; done += 32) {
    Copy32(to + done, from + done);
  }
}

[[gnu::always_inline]] inline void CopyReplacement(char* to, const char* from,
                                                   std::size_t length) {
  Copy32(to, from);
  for (std::size_t done = 32; done < length; done += 32) {
    Copy32(to + done, from + done);
  }
}

// A pair as a stage applies it.
struct AtOnceMember {
  Text padded;  // the replacement, with room to read beyond it
  std::size_t replacement_size;
  std::size_t search_size;
  std::size_t growth;  // what an occurrence adds, 0 when it shrinks
};

// The occurrences a stage found in a text, and where its rewriting goes.
struct Occurrences {
  const char* data;
  std::size_t size;
  const std::uint32_t* places;
  const std::uint8_t* members;  // which stage member each is
  std::size_t count;
  const AtOnceMember* stage_members;
  char* write;
};

struct Rewritten {
  char* write;         // the end of what was written
  std::size_t copied;  // the text is written up to here
  std::size_t grown;   // bytes the growing replacements added
};

// Every occurrence that begins a character and is not inside the last one
// replaced, with the pieces of text before it. Written once, and compiled
// twice: with the wider vector moves where the processor has them.
[[gnu::always_inline]] inline Rewritten RewriteOccurrences(
    const Occurrences& found) {
  // Held in locals: the bytes written could alias anything else.
  const char* data = found.data;
  const std::size_t size = found.size;
  char* write = found.write;
  std::size_t copied = 0;  // the text is written up to here
  std::size_t known = 0;   // a character begins here
  std::size_t grown = 0;
  for (std::size_t n = 0; n < found.count; ++n) {
    const std::size_t at = found.places[n];
    if (at < copied) {
      continue;  // inside the last occurrence
    }
    if (LeadRun(data, at, known) % 2 != 0) {
      known = at + 1;  // the character before covers `at`
      continue;
    }
    const AtOnceMember& member = found.stage_members[found.members[n]];
    const std::size_t piece = at - copied;
    if (at + kLongPiece <= size) {
      CopyPiece(write, data + copied, piece);
    } else {
      std::memcpy(write, data + copied, piece);
    }
    write += piece;
    CopyReplacement(write, member.padded.data(), member.replacement_size);
    write += member.replacement_size;
    copied = known = at + member.search_size;
    grown += member.growth;
  }
  return {write, copied, grown};
}

Rewritten RewriteOccurrencesNarrow(const Occurrences& found) {
  return RewriteOccurrences(found);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) Rewritten RewriteOccurrencesWide(
    const Occurrences& found) {
  return RewriteOccurrences(found);
}
#endif

using RewriteFunction = Rewritten (*)(const Occurrences&);

RewriteFunction ChosenRewrite() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    return RewriteOccurrencesWide;
  }
#endif
  return RewriteOccurrencesNarrow;
}

// Pair sets that one reading of a block can apply as well as a reading per
// pair: bounded, so that asking costs nothing worth measuring.
constexpr std::size_t kMostPairsAtOnce = 64;
constexpr std::size_t kLongestTextAtOnce = 64;

// Calls `each` with every text of `block`: a line without its line end (a
// CR right before the LF belongs to it), the last one maybe without a line
// end. Raises 5 for a text over the limit.
template <typename Each>
void ForEachText(std::string_view block, Each&& each) {
  for (std::size_t line = 0; line < block.size();) {
    std::size_t end = block.find('\n', line);
    if (end == std::string_view::npos) {
      end = block.size();
    }
    const bool crlf =
        end < block.size() && end > line && block[end - 1] == '\r';
    std::string_view text = block.substr(line, end - line - crlf);
    CheckLength(text.size());
    each(text);
    line = end + 1;
  }
}

// Bytes written by address, with room made once for the most a rewriting
// can write: a text is mostly short pieces between occurrences.
class Bytes {
 public:
  // Room for `size` bytes; what was held is gone when the room grows.
  char* Reserve(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, capacity_ * 2);
      // The old room goes first, so that the new one can fit where memory
      // is short; none is claimed until it is had.
      data_.reset();
      capacity_ = 0;
      size_ = 0;
      data_ = std::make_unique_for_overwrite<char[]>(capacity);
      capacity_ = capacity;
    }
    return data_.get();
  }
  void SetSize(std::size_t size) { size_ = size; }
  std::string_view View() const { return {data_.get(), size_}; }
  // Whether `view` is what these bytes hold.
  bool Holds(std::string_view view) const {
    return view.data() == data_.get() && view.size() == size_;
  }
  void Swap(Bytes& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// `block` with every line ended by CR LF, as ForEachText reads its texts:
// a CR goes before every LF that has none, and a CR LF after a last line
// that has no line end. Sixteen bytes at a time where none is missing, as
// in nearly every run of a file of CR LF or LF lines.
void EndLinesWithCrLf(std::string_view block, Bytes& into) {
  // At most one CR per LF, and a CR LF at the end; stores of sixteen bytes
  // may reach past what is kept.
  char* const begin = into.Reserve(2 * block.size() + 32);
  char* write = begin;
  const char* data = block.data();
  const std::size_t size = block.size();
  std::size_t at = 0;
  auto one = [&](std::size_t i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) {
      *write++ = '\r';
    }
    *write++ = data[i];
  };
  if (size > 0) {
    one(at++);
  }
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
    const int missing = _mm_movemask_epi8(_mm_andnot_si128(
        _mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf)));
    // The run as it is, with a CR before each LF that lacks one: pieces of
    // at most sixteen bytes, stored sixteen at a time where they can be
    // read so, each over-written by the next.
    auto piece = [&](std::size_t from, std::size_t to) {
      if (from + 16 <= size) {
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(write),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)));
      } else {
        std::memcpy(write, data + from, to - from);
      }
      write += to - from;
    };
    unsigned rest = static_cast<unsigned>(missing);
    std::size_t from = at;
    while (rest != 0) {
      const std::size_t lf_at =
          at + static_cast<std::size_t>(std::countr_zero(rest));
      piece(from, lf_at);
      *write++ = '\r';
      from = lf_at;
      rest &= rest - 1;
    }
    piece(from, at + 16);
  }
#endif
  for (; at < size; ++at) {
    one(at);
  }
  if (size > 0 && data[size - 1] != '\n') {
    *write++ = '\r';
    *write++ = '\n';
  }
  into.SetSize(static_cast<std::size_t>(write - begin));
}

// A search text is read best by the scan when the byte looked for first
// comes more often than once in this many bytes of the sample.
constexpr std::size_t kFrequentEvery = 128;

// The pairs as the pass applies them.
class Pairs {
 public:
  explicit Pairs(std::string_view sample) {
    // Each pair meets the text as the pairs before it leave it: counted on
    // the sample rewritten so far, a chain of pairs that make each other's
    // search texts is seen as the chain it is. Only so far as a long pair
    // file costs nothing worth measuring.
    constexpr int kPairsFollowed = 64;
    Text seen(sample), spare;
    std::array<std::size_t, 256> counts{};
    std::vector<bool> frequent;  // whose search text is met often
    bool changed = true;
    for (int k = 0; k <= LastPair; ++k) {
      const Text& search = PairTable.SearchTexts[k];
      const Text& replacement = PairTable.ReplacementTexts[k];
      if (changed) {
        counts = {};
        for (char byte : seen) {
          ++counts[static_cast<unsigned char>(byte)];
        }
        changed = false;
      }
      finders_.push_back(FinderFor(search, &counts));
      // Each place the byte looked for first is met costs a call and a
      // comparison; where that is more often than every 128 bytes or so,
      // one reading by the scan's filter costs less.
      const char anchor = finders_.back().text[finders_.back().anchor];
      frequent.push_back(counts[static_cast<unsigned char>(anchor)] *
                             kFrequentEvery >
                         seen.size());
      replacements_.push_back(replacement);
      whole_lines_ &= !HoldsLineEnd(search) && !HoldsLineEnd(replacement);
      // Kept to a sample's size, however the replacements grow it.
      if (k < kPairsFollowed &&
          ReplaceAllInto(seen, finders_.back(), replacement,
                         std::string_view::npos, spare)) {
        spare.resize(std::min(spare.size(), sample.size()));
        seen.swap(spare);
        changed = true;
      }
    }
    if (whole_lines_) {
      MakeStages(frequent);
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

  // A block of whole lines through every pair, when each of them ends in
  // CR LF; gives the rewritten block, which lives in `buffers` or is
  // `block` itself, or nothing when a line ends otherwise. `longest` is
  // the longest line, or kUnmeasured: then the block is measured, by the
  // first reading of it where a stage has one. Raises 5 when a line is over
  // the text limit, or would be after any pair.
  static constexpr std::size_t kUnmeasured = std::string_view::npos;

  std::optional<std::string_view> RewriteBlock(std::string_view block,
                                               std::size_t longest,
                                               std::array<Text, 2>& buffers) {
    if (longest == kUnmeasured &&
        (stages_.empty() || stages_.front().scan == nullptr)) {
      longest = LongestCrLfLine(block);
      if (longest == std::string_view::npos) {
        return std::nullopt;
      }
      CheckLength(longest);
    }
    std::string_view current = block;
    int in = -1;          // which of `buffers` holds `current`; -1 for neither
    int at_once_in = -1;  // which of at_once_ does
    for (Stage& stage : stages_) {
      if (stage.scan != nullptr) {
        int out = at_once_in == 0 ? 1 : 0;
        switch (RewriteAtOnce(stage, current, longest, at_once_[out])) {
        case AtOnce::kNotCrLf:
          return std::nullopt;
        case AtOnce::kUnchanged:
          continue;
        case AtOnce::kRewritten:
          at_once_in = out;
          in = -1;
          current = at_once_[out].View();
          continue;
        case AtOnce::kMightBeTooLong:
          break;  // pair by pair, which knows
        }
      }
      for (std::size_t k = stage.first; k < stage.end; ++k) {
        RewriteWithPair(k, current, in, longest, buffers);
      }
    }
    return current;
  }

  // Gives `into` the bytes of a result RewriteBlock gave, when they are in
  // a buffer that can be handed over, taking its buffer in exchange.
  bool HandOver(std::string_view result, Bytes& into) {
    for (Bytes& bytes : at_once_) {
      if (bytes.Holds(result)) {
        bytes.Swap(into);
        return true;
      }
    }
    return false;
  }

 private:
  // Consecutive pairs applied in one reading of the text, or one pair
  // (read by the scan too when its search text is frequent).
  struct Stage {
    std::size_t first = 0;
    std::size_t end = 0;
    // For more than one pair, or a frequent one.
    std::unique_ptr<PairScan> scan;
    std::vector<AtOnceMember> members;
    std::size_t most_growth = 0;  // of any one replacement
    std::size_t shortest_search = kMaxLine;
  };

  // Pairs k and on can be applied in one reading, each occurrence of any of
  // their search texts replaced as it is met, with the result of applying
  // them one after the other, when the occurrences found are the same for
  // both: no two of the search texts can overlap or begin alike (the scan
  // names one text per place), no replacement can take
  // part in an occurrence of a later pair's search text (nor vanish and
  // join its neighbours into one), and every text is whole characters, so
  // that a replacement leaves every other character where it began.
  bool JoinsStage(const Stage& stage, std::size_t k) const {
    if (stage.end - stage.first >= kMostPairsAtOnce || !FitsAtOnce(k) ||
        !FitsAtOnce(stage.first)) {
      return false;
    }
    for (std::size_t i = stage.first; i < stage.end; ++i) {
      if (CanOverlap(finders_[i].text, finders_[k].text) ||
          BeginAlike(finders_[i].text, finders_[k].text) ||
          CanOverlap(replacements_[i], finders_[k].text)) {
        return false;
      }
    }
    return true;
  }

  bool FitsAtOnce(std::size_t k) const {
    auto fits = [](std::string_view text) {
      return text.size() <= kLongestTextAtOnce && IsWholeCharacters(text);
    };
    return fits(finders_[k].text) && !replacements_[k].empty() &&
           fits(replacements_[k]);
  }

  void MakeStages(const std::vector<bool>& frequent) {
    for (std::size_t k = 0; k < finders_.size(); ++k) {
      if (!stages_.empty() && JoinsStage(stages_.back(), k)) {
        ++stages_.back().end;
      } else {
        Stage stage;
        stage.first = k;
        stage.end = k + 1;
        stages_.push_back(std::move(stage));
      }
    }
    for (Stage& stage : stages_) {
      if (stage.end - stage.first == 1 &&
          !(frequent[stage.first] && FitsAtOnce(stage.first))) {
        continue;
      }
      std::vector<std::string_view> searches;
      for (std::size_t k = stage.first; k < stage.end; ++k) {
        const std::size_t search = finders_[k].text.size();
        const std::size_t replacement = replacements_[k].size();
        const std::size_t growth =
            replacement > search ? replacement - search : 0;
        searches.push_back(finders_[k].text);
        stage.members.push_back(
            {Text(replacements_[k]) + Text(kLongPiece, '\0'), replacement,
             search, growth});
        stage.most_growth = std::max(stage.most_growth, growth);
        stage.shortest_search = std::min(stage.shortest_search, search);
      }
      stage.scan = std::make_unique<PairScan>(searches);
    }
  }

  // One pair over `current` (held in buffers[in], or the block for -1).
  void RewriteWithPair(std::size_t k, std::string_view& current, int& in,
                       std::size_t& longest,
                       std::array<Text, 2>& buffers) const {
    if (in >= 0 && replacements_[k].size() == finders_[k].text.size()) {
      ReplaceAllInPlace(buffers[in], finders_[k], replacements_[k]);
      return;
    }
    int out = in == 0 ? 1 : 0;
    if (!ReplaceAllInto(current, finders_[k], replacements_[k],
                        std::string_view::npos, buffers[out])) {
      return;
    }
    const std::size_t grown = buffers[out].size() > current.size()
                                  ? buffers[out].size() - current.size()
                                  : 0;
    in = out;
    current = buffers[in];
    const std::size_t search = finders_[k].text.size();
    const std::size_t replacement = replacements_[k].size();
    if (grown > 0) {
      longest = GrownLongest(longest, grown, search, replacement - search);
      if (longest > kMaxLine) {
        longest = LongestCrLfLine(current);
        CheckLength(longest);
      }
    }
  }

  enum class AtOnce { kNotCrLf, kUnchanged, kRewritten, kMightBeTooLong };

  // `text` through the stage's pairs in one reading, into `out`; measures
  // the text as it reads it when `longest` is kUnmeasured.
  AtOnce RewriteAtOnce(Stage& stage, std::string_view text,
                       std::size_t& longest, Bytes& out) {
    PairScan& scan = *stage.scan;
    const bool measure = longest == kUnmeasured;
    const std::size_t count =
        scan.Find(text, found_, measure ? &longest : nullptr);
    if (measure) {
      if (longest == std::string_view::npos) {
        return AtOnce::kNotCrLf;
      }
      CheckLength(longest);
    }
    char* const begin =
        out.Reserve(text.size() + count * stage.most_growth + kLongPiece);
    const Rewritten done = rewrite_occurrences_(
        {text.data(), text.size(), found_.places.get(), found_.texts.get(),
         count, stage.members.data(), begin});
    if (done.write == begin) {
      return AtOnce::kUnchanged;
    }
    // Between two pairs of the stage a line has grown by no more than all
    // the growing replacements together.
    const std::size_t bound = GrownLongest(
        longest, done.grown, stage.shortest_search, stage.most_growth);
    if (bound > kMaxLine) {
      return AtOnce::kMightBeTooLong;
    }
    longest = bound;
    const std::size_t rest = text.size() - done.copied;
    std::memcpy(done.write, text.data() + done.copied, rest);
    out.SetSize(static_cast<std::size_t>(done.write + rest - begin));
    return AtOnce::kRewritten;
  }

  const RewriteFunction rewrite_occurrences_ = ChosenRewrite();
  // What the stages' scans find, one set for all of them.
  PairScan::Found found_;
  std::vector<Finder> finders_;
  std::vector<std::string_view> replacements_;
  bool whole_lines_ = true;
  std::vector<Stage> stages_;
  std::array<Bytes, 2> at_once_;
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

namespace {

// Blocks of whole lines through the pairs, as one reader of the target
// sees them, one after the other.
class BlockPass {
 public:
  explicit BlockPass(std::string_view sample) : pairs_(sample) {}

  bool WholeLines() const { return pairs_.WholeLines(); }

  // A block of whole lines through every pair (WholeLines only). Raises 5
  // for a line over the limit, or one that would be after any pair.
  std::string_view Rewrite(std::string_view block) {
    std::optional<std::string_view> rewritten;
    if (crlf_so_far_) {
      rewritten = pairs_.RewriteBlock(block, Pairs::kUnmeasured, buffers_);
    }
    if (!rewritten) {
      // Some line ends otherwise: the block is made of CR LF lines first,
      // and so are the blocks after it, which are likely to be alike.
      crlf_so_far_ = false;
      EndLinesWithCrLf(block, whole_);
      rewritten =
          pairs_.RewriteBlock(whole_.View(), Pairs::kUnmeasured, buffers_);
    }
    return *rewritten;
  }

  // Puts a result of Rewrite into `into`, which this pass no longer
  // touches: its own buffer where it can, a copy otherwise.
  void TakeResult(std::string_view result, Bytes& into) {
    if (!pairs_.HandOver(result, into)) {
      std::memcpy(into.Reserve(result.size()), result.data(), result.size());
      into.SetSize(result.size());
    }
  }

  // The block line by line, each line written as soon as it is rewritten,
  // so that a failure leaves the lines before it written.
  void WriteLineByLine(std::string_view block) {
    ForEachText(block, [&](std::string_view content) {
      Text text(content);
      pairs_.Rewrite(text, buffers_[0]);
      WriteLine(kOutputFile, text);
    });
  }

 private:
  Pairs pairs_;
  std::array<Text, 2> buffers_;
  Bytes whole_;  // a block with every line ended by CR LF
  bool crlf_so_far_ = true;
};

// The next block of whole lines from the target; the last line may lack
// its line end. Raises 5 when a full block holds no line end.
std::string_view NextBlock(std::size_t most) {
  std::string_view view = dos::PeekInput(kInputFile, kLeastBlock);
  // Whole lines only; the rest waits for the next block.
  std::string_view block = view.substr(0, most);
  std::size_t last_lf = block.rfind('\n');
  if (last_lf != std::string_view::npos) {
    return block.substr(0, last_lf + 1);
  }
  CheckLength(view.size());  // no line end in a full block: too long
  return view;               // the last line, without a line end
}

void SequentialPass(BlockPass& pass) {
  while (!AtFileEnd(kInputFile)) {
    std::string_view block = NextBlock(most_block);
    if (pass.WholeLines()) {
      std::string_view rewritten;
      try {
        rewritten = pass.Rewrite(block);
      } catch (const error::Error&) {
        // Again line by line, which writes the lines before the one that
        // fails and then raises its error.
        pass.WriteLineByLine(block);
        throw;
      }
      dos::Write(kOutputFile, rewritten);
    } else {
      pass.WriteLineByLine(block);
    }
    dos::ConsumeInput(kInputFile, block.size());
  }
}

// The target's stretches rewritten on several threads, this one among
// them. Each thread reads a stretch of the file for itself and rewrites the
// lines that begin in it; the stretches are written in file order, by
// whichever thread holds the turn to write, while the others go on. A
// stretch that fails is done again line by line, so that the same lines
// are written and the same error raised as one thread would.
class ParallelPass {
 public:
  ParallelPass(unsigned threads, std::size_t stretch)
      : threads_(threads),
        stretch_(stretch),
        done_(kJobsPerThread * threads, nullptr) {
    for (std::size_t n = 0; n < done_.size(); ++n) {
      jobs_.push_back(std::make_unique<Job>());
      // Made here, so reading allocates nothing.
      jobs_.back()->read.Reserve(ReadRoom());
      free_.push_back(jobs_.back().get());
    }
  }

  // Rewrites and writes the whole target, this thread with `pass`, each of
  // the others with one of its own, made from `sample`; raises what the
  // first failing stretch raises, after the stretches before it are
  // written, or what failed a thread's work outside its stretches. No
  // thread outlives it, however it ends.
  void Run(BlockPass& pass, std::string_view sample) {
    const Text kept(sample);  // for the others, whatever this one reads
    std::vector<std::thread> threads;
    threads.reserve(threads_);
    for (unsigned n = 1; n < threads_; ++n) {
      try {
        threads.emplace_back([this, &kept] { Help(kept); });
      } catch (const std::exception&) {
        // No memory for another thread or its stack: fewer threads than
        // asked for do the same work.
        break;
      }
    }
    try {
      Work(pass);
    } catch (...) {
      Stop(std::current_exception());
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

 private:
  // Enough to keep every thread busy while one writes, with a part of them
  // handed back at a time.
  static constexpr unsigned kJobsPerThread = 3;
  // Read past a stretch at first: most lines end well within it.
  static constexpr std::size_t kFirstReadPast = 4096;

  // Room for the byte before a stretch, the stretch and the longest line
  // running on past it.
  std::size_t ReadRoom() const { return 1 + stretch_ + kLeastBlock; }

  struct Job {
    std::uint64_t stretch = 0;  // which, from 0 at the file's start
    Bytes read;                 // from the byte before the stretch on
    std::string_view lines;     // the lines that begin in the stretch
    Bytes output;
    std::string_view result;  // the lines rewritten
    bool failed = false;      // rewriting raised: done again line by line
    std::exception_ptr read_failure;  // what reading raised
    bool ends_input = false;          // no line begins after these
  };

  // The lines that begin in the job's stretch: those that begin at a byte
  // of it, after an LF or at the file's start, each up to its LF, the last
  // maybe without one where the input ends. Read so, the stretches' lines
  // are the input's lines, each exactly once, in order.
  void ReadStretch(Job& job) const {
    const std::size_t before = job.stretch == 0 ? 0 : 1;
    const std::uint64_t from = job.stretch * stretch_ - before;
    char* const data = job.read.Reserve(ReadRoom());
    std::size_t want = before + stretch_ + kFirstReadPast;
    std::size_t got = dos::ReadInputAt(kInputFile, from, data, want);
    bool ended = got < want;
    const std::size_t stretch_end = before + stretch_;  // data's first past it
    // Where data[i] is an LF, a line begins at data[i + 1]: in the stretch
    // for i below `stretch_`.
    std::size_t begin = 0;
    if (before != 0) {
      const void* lf = std::memchr(data, '\n', std::min(got, stretch_));
      begin = lf == nullptr ? got : static_cast<const char*>(lf) + 1 - data;
    }
    if (begin >= got) {
      // No line begins here: one runs across the whole stretch, or the
      // input has ended.
      job.ends_input = ended && got <= stretch_end;
      return;
    }
    // The lines end at the first LF from the stretch's last byte on.
    std::size_t search = stretch_end - 1;
    for (;;) {
      const void* lf = search < got
                           ? std::memchr(data + search, '\n', got - search)
                           : nullptr;
      if (lf != nullptr) {
        const std::size_t end = static_cast<const char*>(lf) + 1 - data;
        job.lines = {data + begin, end - begin};
        job.ends_input = ended && end == got;
        return;
      }
      if (ended) {
        job.lines = {data + begin, got - begin};
        job.ends_input = true;
        return;
      }
      // The last line, from its start, shows its LF within kLeastBlock
      // bytes, or it is too long.
      const std::string_view head(data + begin, stretch_end - 1 - begin);
      const std::size_t last_lf = head.rfind('\n');
      const std::size_t last_line =
          last_lf == std::string_view::npos ? begin : begin + last_lf + 1;
      if (got >= last_line + kLeastBlock) {
        job.lines = {data + begin, got - begin};
        job.failed = true;  // the line-by-line redo raises its error
        return;
      }
      search = got;
      want = last_line + kLeastBlock - got;
      const std::size_t more =
          dos::ReadInputAt(kInputFile, from + got, data + got, want);
      ended = more < want;
      got += more;
    }
  }

  // Reads and rewrites the job's stretch; what fails is kept for its turn.
  void Prepare(Job& job, BlockPass& pass) const {
    job.lines = {};
    job.result = {};
    job.failed = false;
    job.read_failure = nullptr;
    job.ends_input = false;
    try {
      ReadStretch(job);
    } catch (const error::Error&) {
      job.read_failure = std::current_exception();
      return;
    }
    if (job.failed || job.lines.empty()) {
      return;
    }
    try {
      job.result = pass.Rewrite(job.lines);
      if (job.result.data() != job.lines.data()) {
        // The pass goes on to other stretches before this one is written.
        pass.TakeResult(job.result, job.output);
        job.result = job.output.View();
      }
    } catch (const std::exception&) {
      // A text too long, or no memory: line by line tells, or needs less.
      job.failed = true;
    }
  }

  // What the job's turn to write does; false when the pass ends with it,
  // with `failure` set when it fails.
  bool WriteJob(const Job& job, BlockPass& pass, std::exception_ptr& failure) {
    if (job.read_failure) {
      failure = job.read_failure;
      return false;
    }
    try {
      if (job.failed) {
        pass.WriteLineByLine(job.lines);
      } else if (!job.result.empty()) {
        dos::Write(kOutputFile, job.result);
      }
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
    return !job.ends_input;
  }

  // Ends the pass, with `failure` unless it has ended already; every thread
  // leaves its work. With the lock held.
  void Finish(std::exception_ptr failure) {
    if (!finished_) {
      failure_ = std::move(failure);
      finished_ = true;
    }
    wake_.notify_all();
  }

  // What a thread of the pass does when the work itself fails (no memory,
  // no thread resources) outside any stretch's turn: the pass ends with it,
  // since the stretch it held would never be written.
  void Stop(std::exception_ptr failure) {
    std::lock_guard hold(mutex_);
    Finish(std::move(failure));
  }

  // The work of a thread other than the caller's, with a pass of its own.
  void Help(const Text& sample) {
    std::optional<BlockPass> own;
    try {
      own.emplace(sample);
    } catch (const std::exception&) {
      return;  // the others do its part
    }
    try {
      Work(*own);
    } catch (...) {
      Stop(std::current_exception());
    }
  }

  // Wakes the threads that wait for a free job. It costs the waker a
  // system call, so it is done when several jobs are free, or before the
  // turn to write is given up.
  void WakeWaiting() {
    if (waiting_ > 0) {
      wake_.notify_all();
    }
  }

  // With the turn to write: writes the stretches that are done, in order,
  // then gives the turn up.
  void WriteInTurn(std::unique_lock<std::mutex>& lock, BlockPass& pass) {
    while (!finished_) {
      Job*& slot = done_[next_to_write_ % done_.size()];
      if (slot == nullptr) {
        break;  // not done yet
      }
      Job* job = std::exchange(slot, nullptr);
      ++next_to_write_;
      lock.unlock();
      std::exception_ptr failure;
      const bool more = WriteJob(*job, pass, failure);
      lock.lock();
      free_.push_back(job);
      if (!more) {
        Finish(std::move(failure));
        break;
      }
      if (free_.size() == done_.size() / 2) {
        WakeWaiting();
      }
    }
    writing_ = false;
    if (!free_.empty()) {
      WakeWaiting();
    }
  }

  void Work(BlockPass& pass) {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++waiting_;
      wake_.wait(lock, [&] { return finished_ || !free_.empty(); });
      --waiting_;
      if (finished_) {
        return;
      }
      Job* job = free_.back();
      free_.pop_back();
      // The stretches not yet written are fewer than the jobs: each has a
      // place of its own in done_.
      job->stretch = next_stretch_++;
      lock.unlock();
      Prepare(*job, pass);
      lock.lock();
      done_[job->stretch % done_.size()] = job;
      if (!writing_) {
        writing_ = true;
        WriteInTurn(lock, pass);
      }
    }
  }

  const unsigned threads_;
  const std::size_t stretch_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> free_;
  std::vector<Job*> done_;  // by stretch, modulo its size
  std::uint64_t next_stretch_ = 0;
  std::uint64_t next_to_write_ = 0;
  unsigned waiting_ = 0;  // threads waiting for a free job
  bool writing_ = false;  // some thread has the turn to write
  bool finished_ = false;
  std::exception_ptr failure_;
};

int chosen_threads = -1;

// Threads for the pass: one per core, a handful at most; on one core the
// pass reads the target in order instead.
unsigned Threads() {
  constexpr unsigned kMostThreads = 5;
  if (chosen_threads >= 0) {
    return static_cast<unsigned>(chosen_threads);
  }
  const unsigned cores = host::UsableProcessors();
  return cores <= 1 ? 0 : std::min(cores, kMostThreads);
}

}  // namespace

void RunLinePass() {
  dos::OpenInput(kInputFile, TargetName);
  dos::OpenOutput(kOutputFile, kTemporaryFileName);
  const std::size_t stretch = std::min(most_block, kStretch);
  const std::string_view ahead = dos::PeekInput(kInputFile, stretch + 1);
  const std::string_view sample = ahead.substr(0, kLeastBlock);
  const unsigned threads = Threads();
  BlockPass pass(sample);
  if (pass.WholeLines() && threads > 0 &&
      (chosen_threads > 0 || ahead.size() > stretch)) {
    ParallelPass(threads, stretch).Run(pass, sample);
  } else {
    SequentialPass(pass);
  }
  dos::CloseAllFiles();
}

void SetRewritingThreads(int threads, std::size_t block_bytes) {
  chosen_threads = threads;
  most_block = block_bytes == 0
                   ? kMostBlock
                   : std::clamp(block_bytes, kLeastBlock, kMostBlock);
}

}  // namespace utility
