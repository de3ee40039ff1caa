#include "utility/line_meter.h"

#include <algorithm>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace utility {

std::size_t LineMeter::Finish(std::string_view text, std::size_t from) {
  if (!text.empty() && (text.front() == '\n' || text.back() != '\n')) {
    return std::string_view::npos;
  }
  for (std::size_t at = std::max<std::size_t>(from, 1); at < text.size();
       ++at) {
    if (text[at] == '\n') {
      if (text[at - 1] != '\r') {
        return std::string_view::npos;
      }
      longest_ = std::max(longest_, at - 1 - line_);
      line_ = at + 1;
    }
  }
  return longest_;
}

std::size_t LongestCrLfLine(std::string_view block) {
  const char* data = block.data();
  const std::size_t size = block.size();
  LineMeter meter;
  // Every LF but one at the start has a byte before it.
  std::size_t at = 1;
#if defined(__SSE2__)
  // Sixty-four bytes at a time: the CR before every LF is read by a second
  // load one byte behind, and kept in a vector until the block ends.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i stray = _mm_setzero_si128();  // an LF without a CR before it
  for (; at + 64 <= size; at += 64) {
    std::uint64_t lfs = 0;
    for (int part = 0; part < 4; ++part) {
      const char* bytes = data + at + 16 * part;
      __m128i ends = _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), lf);
      __m128i behind = _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes - 1)), cr);
      stray = _mm_or_si128(stray, _mm_andnot_si128(behind, ends));
      lfs |= static_cast<std::uint64_t>(
                 static_cast<std::uint16_t>(_mm_movemask_epi8(ends)))
             << (16 * part);
    }
    meter.Run(at, lfs);
  }
  if (_mm_movemask_epi8(stray) != 0) {
    return std::string_view::npos;
  }
#endif
  return meter.Finish(block, at);
}

}  // namespace utility
