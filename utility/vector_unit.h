#ifndef UTILITY_VECTOR_UNIT_H_
#define UTILITY_VECTOR_UNIT_H_

// The code that depends on the processor's vector units, all of it: the
// run of lead bytes before a place, the CR LF insertion and the scan's
// filter sixteen, thirty-two or sixty-four bytes at a time, the rewriting
// compiled for the wide unit, and the one test of what the processor has.
// Every routine here has a plain path, taken where the unit is missing or
// where a caller turns it off (`vector_unit` false), so that a test reads
// the same text both ways.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shiftjis/text.h"
#include "utility/line_meter.h"
#include "utility/rewrite_occurrences.h"

namespace utility {

// Whether the processor has the wide vector unit (AVX2 with BMI) that the
// scan's filter and the wide rewriting need.
bool HasWideVectorUnit();

// How many lead bytes come right before `at`, counted back no further
// than `known`, where a character begins. With kVector, sixteen bytes are
// looked at in one step where the processor has the unit for it.
template <bool kVector = true>
[[gnu::always_inline]] inline std::size_t LeadRun(const char* data,
                                                  std::size_t at,
                                                  std::size_t known) {
#if defined(__SSE2__)
  // A lead byte is one that, with bit 5 turned over, falls in A1 to DC.
  if (kVector && at >= 16) {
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
  while (start > known &&
         shiftjis::IsLeadByte(static_cast<unsigned char>(data[start - 1]))) {
    --start;
  }
  return at - start;
}

// The CR LF insertion's inner run: from `*at` (at least 1) on, sixteen
// bytes at a time while sixteen are left, each LF without a CR before it
// written with one; gives where the writing ends, `*at` where the reading
// did. Stores of sixteen bytes may reach past what is kept. With
// `vector_unit` false, or no unit for it, reads nothing.
char* EndLinesRun(const char* data, std::size_t size, std::size_t* at,
                  char* write, bool vector_unit);

// The rewriting of a stage's occurrences as fast as the processor allows
// it, or the plain one with `vector_unit` false.
using RewriteFunction = Rewritten (*)(const Occurrences&);
// With `in_place`, the one that writes only the replacements, over a copy of
// the text (every one as long as its search text); without `overlapping`,
// the one for members none of whose occurrences can begin at a later
// character of another's. With `keep_replaced`, one of the latter that
// also lists the occurrences it replaced (Occurrences::replaced).
RewriteFunction ChosenRewrite(bool vector_unit, bool in_place, bool overlapping,
                              bool keep_replaced = false);

// The scan's nibble tables, first and second byte of a place.
struct FilterTables {
  const std::array<std::uint8_t, 16>& first_low;
  const std::array<std::uint8_t, 16>& first_high;
  const std::array<std::uint8_t, 16>& second_low;
  const std::array<std::uint8_t, 16>& second_high;
};

// The scan's filter sixty-four places at a time, up to `*done` (HasWide-
// VectorUnit only): each place that passes is written at `places`, and a
// few more of every sixty-four whether they pass or not (four at most past
// the last); gives the end of those that pass. With a `meter` also measures
// the lines whose line feeds fall from the second byte up to `*done`, and
// tells in `crlf` whether each of those has a CR before it.
std::uint32_t* FilterSixtyFourAtOnce(const FilterTables& tables,
                                     std::string_view text,
                                     std::uint32_t* places, std::size_t* done,
                                     LineMeter* meter, bool* crlf);

}  // namespace utility

#endif  // UTILITY_VECTOR_UNIT_H_
