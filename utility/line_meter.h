#ifndef UTILITY_LINE_METER_H_
#define UTILITY_LINE_METER_H_

// The longest line of a text whose line feeds are given sixty-four places
// at a time, without a step per line: a run holds a line end about every
// other time, which no guess gets right. A line is measured without its
// CR LF, and may be measured with its six low bits set (63 for any line
// under 64 bytes): the text limit, 32,767, has them all, so a line is over
// the limit exactly when its measure is, and how far a line may grow is
// only ever over-estimated. Whether every LF has its CR is the reader's to
// check: a line that begins with an LF is measured as nothing useful.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace utility {

class LineMeter {
 public:
  // The line feeds at `base` plus each bit set in `lfs`.
  void Run(std::size_t base, std::uint64_t lfs) {
    // The counts are asked of a word with a bit set, which needs no
    // branch; where there is no LF their result is not used.
    const std::size_t first =
        base + static_cast<std::size_t>(std::countr_zero(lfs | 1ull << 63));
    const std::size_t any = 0 - static_cast<std::size_t>(lfs != 0);
    // The lines after the first LF of the run end within it.
    const std::size_t measured = ((first - 1 - line_) & any) | 63;
    // A longer line is rare and comes when it comes: taken without a branch.
    longest_ += (measured - longest_) &
                (0 - static_cast<std::size_t>(measured > longest_));
    const std::size_t last =
        base + 64 - static_cast<std::size_t>(std::countl_zero(lfs | 1u));
    line_ += (last - line_) & any;
  }

  // The measure of the whole of `text`, whose line feeds before `from`
  // (from 1 on) are given already, each with its CR: the rest are read a
  // byte at a time. npos when a line does not end in CR LF: an LF without
  // its CR, one at the start, or no LF at the end.
  std::size_t Finish(std::string_view text, std::size_t from);

 private:
  std::size_t longest_ = 0;
  std::size_t line_ = 0;  // where the line being read begins
};

// The longest line of `block`, line end excluded, when every line of it
// ends in CR LF, measured as above; npos when one does not.
std::size_t LongestCrLfLine(std::string_view block);

}  // namespace utility

#endif  // UTILITY_LINE_METER_H_
