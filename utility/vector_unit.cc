/*
 * Picks, at run time, between plain, sixteen-byte and wide versions of the same text work, so that
 * one program runs on processors with and without the wide unit. ChosenRewrite hands out a ready
 * instantiation of one shared rewriting template; the versions differ in how they count lead bytes
 * and in the instructions they are compiled for. EndLinesRun and FilterSixtyFourAtOnce handle
 * whole blocks only and report how far they read, which leaves the tail of the text to their
 * caller. No state is kept between calls.
 */
#include "utility/vector_unit.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// Functions for the wide unit carry their own target attribute, so the rest is compiled for the
// base processor and the choice can wait until run time.
#define OKIKAERU_WIDE_VECTOR_UNIT 1
#endif

namespace utility {

bool HasWideVectorUnit() {
#if defined(OKIKAERU_WIDE_VECTOR_UNIT)
  // BMI is asked for as well because the filter takes its hits apart with tzcnt and blsr.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
  return false;
#endif
}

char* EndLinesRun(const char* data, std::size_t size, std::size_t* at_inout,
                  char* write, bool vector_unit) {
#if defined(__SSE2__)
  if (!vector_unit) {
    return write;
  }
  std::size_t at = *at_inout;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    // The same sixteen places shifted back by one, so each byte lines up with the one before it.
    // This is why reading can't begin at 0, and it lets a CR that ended the previous block still
    // count.
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
    const int missing = _mm_movemask_epi8(_mm_andnot_si128(
        _mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf)));
    // The run as it is, with a CR before each LF that lacks one: pieces of
    // at most sixteen bytes, stored sixteen at a time where they can be
    // read so, each over-written by the next.
    auto piece = [&](std::size_t from, std::size_t to) {
      // A full store may write past the piece, but `write` moves on only by its true length. Near
      // the end of the text sixteen bytes can't be read any more, so just the piece is copied.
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
      // The LF itself opens the next piece. For "ab\ncd" the pieces are "ab", then the added CR,
      // then "\ncd" and what follows in the block.
      from = lf_at;
      rest &= rest - 1;
    }
    piece(from, at + 16);
  }
  *at_inout = at;
#else
  (void)data;
  (void)size;
  (void)at_inout;
  (void)vector_unit;
#endif
  return write;
}

namespace {

template <bool kInPlace, bool kOverlapping, bool kKeepReplaced = false>
Rewritten RewriteOccurrencesPlain(const Occurrences& found) {
  return RewriteOccurrences<kInPlace, kOverlapping, kKeepReplaced>(
      found, [](const char* data, std::size_t at, std::size_t known) {
        return LeadRun<false>(data, at, known);
      });
}

template <bool kInPlace, bool kOverlapping, bool kKeepReplaced = false>
Rewritten RewriteOccurrencesNarrow(const Occurrences& found) {
  return RewriteOccurrences<kInPlace, kOverlapping, kKeepReplaced>(
      found, [](const char* data, std::size_t at, std::size_t known) {
        return LeadRun<true>(data, at, known);
      });
}

#if defined(OKIKAERU_WIDE_VECTOR_UNIT)
// Has the narrow version's body, but the compiler may use AVX2 instructions throughout, so it must
// be reached only after the processor has been asked.
template <bool kInPlace, bool kOverlapping, bool kKeepReplaced = false>
__attribute__((target("avx2"))) Rewritten RewriteOccurrencesWide(
    const Occurrences& found) {
  return RewriteOccurrences<kInPlace, kOverlapping, kKeepReplaced>(
      found, [](const char* data, std::size_t at, std::size_t known) {
        return LeadRun<true>(data, at, known);
      });
}
#endif

// The kinds of a rewriting as one vector unit has them: by whether it
// writes in place and whether occurrences may overlap, then the two that
// also list what they replaced, in place or not.
using Kinds = std::array<RewriteFunction, 6>;

RewriteFunction Pick(const Kinds& kinds, bool in_place, bool overlapping,
                     bool keep_replaced) {
  // The order of the lists in ChosenRewrite has to match this index: in place without overlapping
  // is 2 * 1 + 0 = 2, and in place with the replaced ones kept is 4 + 1 = 5. `overlapping` is
  // ignored when `keep_replaced` is set.
  return kinds[keep_replaced ? 4 + in_place : 2 * in_place + overlapping];
}

}  // namespace

RewriteFunction ChosenRewrite(bool vector_unit, bool in_place, bool overlapping,
                              bool keep_replaced) {
  if (!vector_unit) {
    return Pick({RewriteOccurrencesPlain<false, false>,
                 RewriteOccurrencesPlain<false, true>,
                 RewriteOccurrencesPlain<true, false>,
                 RewriteOccurrencesPlain<true, true>,
                 RewriteOccurrencesPlain<false, false, true>,
                 RewriteOccurrencesPlain<true, false, true>},
                in_place, overlapping, keep_replaced);
  }
#if defined(OKIKAERU_WIDE_VECTOR_UNIT)
  if (__builtin_cpu_supports("avx2")) {
    return Pick({RewriteOccurrencesWide<false, false>,
                 RewriteOccurrencesWide<false, true>,
                 RewriteOccurrencesWide<true, false>,
                 RewriteOccurrencesWide<true, true>,
                 RewriteOccurrencesWide<false, false, true>,
                 RewriteOccurrencesWide<true, false, true>},
                in_place, overlapping, keep_replaced);
  }
#endif
  return Pick({RewriteOccurrencesNarrow<false, false>,
               RewriteOccurrencesNarrow<false, true>,
               RewriteOccurrencesNarrow<true, false>,
               RewriteOccurrencesNarrow<true, true>,
               RewriteOccurrencesNarrow<false, false, true>,
               RewriteOccurrencesNarrow<true, false, true>},
              in_place, overlapping, keep_replaced);
}

#if defined(OKIKAERU_WIDE_VECTOR_UNIT)
namespace {

// A nibble table in both halves, as the byte shuffle looks up per half.
__attribute__((target("avx2"))) inline __m256i Table(
    const std::array<std::uint8_t, 16>& nibbles) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles.data())));
}

// Each table entry is a set of eight bits, one for each bucket.
struct NibbleTables {
  __m256i first_low, first_high, second_low, second_high;
};

// Which of thirty-two places, each read with the byte after it, pass.
__attribute__((target("avx2"))) inline std::uint32_t Buckets(
    __m256i first, __m256i second, const NibbleTables& tables) {
  // The mask is needed for both nibbles: the shuffle gives 0 for an index with its top bit set,
  // and the sixteen-bit shift pulls in bits of the neighbouring byte.
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i both = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(tables.first_low,
                              _mm256_and_si256(first, nibble)),
          _mm256_shuffle_epi8(
              tables.first_high,
              _mm256_and_si256(_mm256_srli_epi16(first, 4), nibble))),
      _mm256_and_si256(
          _mm256_shuffle_epi8(tables.second_low,
                              _mm256_and_si256(second, nibble)),
          _mm256_shuffle_epi8(
              tables.second_high,
              _mm256_and_si256(_mm256_srli_epi16(second, 4), nibble))));
  // A place passes when one bucket bit survives all four lookups: 0x05, 0x04, 0x06 and 0x0C leave
  // 0x04. The comparison marks the places with no bit left, hence the inversion. As nibbles are
  // matched separately, a bucket taking 0x41 and 0x52 also lets 0x42 through, so a pass is only a
  // candidate.
  return ~static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) inline __m256i Load32(const char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

}  // namespace

__attribute__((target("avx2,bmi"))) std::uint32_t* FilterSixtyFourAtOnce(
    const FilterTables& filter, std::string_view text, std::uint32_t* places,
    std::size_t* done, LineMeter* meter, bool* crlf) {
  const NibbleTables tables{Table(filter.first_low), Table(filter.first_high),
                            Table(filter.second_low),
                            Table(filter.second_high)};
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  __m256i stray = _mm256_setzero_si256();  // an LF without its CR
  const char* data = text.data();
  // A round reads 65 bytes, the last as the second byte of place 63. A text of 65 bytes thus gets
  // one round and `*done` is 64; one of 64 bytes gets none.
  std::size_t at = 0;
  // Sixty-four places at a time, each read with the byte after it.
  for (; at + 65 <= text.size(); at += 64) {
    const __m256i first_low = Load32(data + at);
    const __m256i second_low = Load32(data + at + 1);
    const __m256i first_high = Load32(data + at + 32);
    const __m256i second_high = Load32(data + at + 33);
    std::uint64_t hits =
        Buckets(first_low, second_low, tables) |
        static_cast<std::uint64_t>(Buckets(first_high, second_high, tables))
            << 32;
    if (meter != nullptr) {
      // The line feeds among the second bytes, and the CRs before them.
      const __m256i ends_low = _mm256_cmpeq_epi8(second_low, lf);
      const __m256i ends_high = _mm256_cmpeq_epi8(second_high, lf);
      // Gathered over all rounds and tested once after the loop, which spares a branch in each
      // round.
      stray = _mm256_or_si256(
          stray,
          _mm256_or_si256(
              _mm256_andnot_si256(_mm256_cmpeq_epi8(first_low, cr), ends_low),
              _mm256_andnot_si256(_mm256_cmpeq_epi8(first_high, cr),
                                  ends_high)));
      // Bit 0 stands for the byte at `at + 1`, so a line feed at the very start of the text is not
      // reported here. The masks go through 32 unsigned bits first, since a negative int would
      // spread its sign over the upper half.
      meter->Run(at + 1,
                 static_cast<std::uint32_t>(_mm256_movemask_epi8(ends_low)) |
                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                         _mm256_movemask_epi8(ends_high)))
                         << 32);
    }
    const auto count = static_cast<std::size_t>(std::popcount(hits));
    const auto base = static_cast<std::uint32_t>(at);
    // Most runs of sixty-four let through four places or fewer: written
    // whether there are so many or not.
    std::uint32_t* write = places;
    // With hits at 3 and 10 this writes base + 3, base + 10 and twice base + 64, as tzcnt of 0 is
    // 64 and blsr of 0 stays 0. `places` then moves on by two, and the next round overwrites the
    // extra ones. The buffer needs room for them after the last round too.
    for (int n = 0; n < 4; ++n) {
      *write++ = base + static_cast<std::uint32_t>(_tzcnt_u64(hits));
      hits = _blsr_u64(hits);
    }
    for (; hits != 0; hits = _blsr_u64(hits)) {
      *write++ = base + static_cast<std::uint32_t>(_tzcnt_u64(hits));
    }
    places += count;
  }
  // Also true when no line feed was met; without a meter `*crlf` is left as it was.
  if (meter != nullptr) {
    *crlf = _mm256_testz_si256(stray, stray) != 0;
  }
  *done = at;
  return places;
}
#else
// Reports nothing read, so the caller's own path has the whole text to do; the meter and the CR LF
// flag stay untouched.
std::uint32_t* FilterSixtyFourAtOnce(const FilterTables&, std::string_view,
                                     std::uint32_t* places, std::size_t* done,
                                     LineMeter*, bool*) {
  *done = 0;
  return places;
}
#endif

}  // namespace utility
