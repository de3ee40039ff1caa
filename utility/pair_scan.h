#ifndef UTILITY_PAIR_SCAN_H_
#define UTILITY_PAIR_SCAN_H_

// Every byte-wise occurrence of a set of search texts in a text, found in
// one reading of it: a filter on the first two bytes of every search text,
// sixty-four places at a time where the processor has the vector unit for
// it, then a comparison of each place the filter lets through. No two of
// the search texts may begin alike (see BeginAlike), so a place names one
// text at most.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "utility/line_meter.h"

namespace utility {

// Whether two non-empty search texts begin alike as the scan tells them
// apart: the same two first bytes, or the same first byte where one of them
// is a single byte.
//   BeginAlike("abc", "abd") is true; BeginAlike("abc", "acb") is false.
bool BeginAlike(std::string_view a, std::string_view b);

class PairScan {
 public:
  // `searches` are non-empty and no two of them begin alike; raises 5
  // otherwise, or for more than 255 of them. With `vector_unit` false the
  // filter reads one byte at a time, as on a processor without it.
  explicit PairScan(const std::vector<std::string_view>& searches,
                    bool vector_unit = true);
  // The table of starts is pointed at, not copied.
  PairScan(const PairScan&) = delete;
  PairScan& operator=(const PairScan&) = delete;

  // The lists Find writes: place k is places[k] and the search text found
  // there is texts[k] (an index into the list given). Kept by the caller,
  // one set for all the scans it reads with one at a time (a thread's).
  struct Found {
    std::unique_ptr<std::uint32_t[]> places;
    std::unique_ptr<std::uint8_t[]> texts;
    std::size_t capacity = 0;
  };

  // The occurrences in `text`, in increasing order of place, overlapping
  // ones included, written into `found` (valid until its next use); gives
  // how many. With `longest_line`, also measures the text as
  // LongestCrLfLine does (npos when a line does not end in CR LF), as the
  // filter reads it. Raises std::bad_alloc, `found` left empty, when its
  // lists cannot grow.
  // A scan is only read: threads may share one, each with its own `found`.
  std::size_t Find(std::string_view text, Found& found,
                   std::size_t* longest_line = nullptr) const;

 private:
  using Nibbles = std::array<std::uint8_t, 16>;

  struct Member {
    std::uint64_t head[2];  // the first sixteen bytes, zero beyond the text
    std::uint64_t mask[2];  // which of them belong to the text
    std::string_view text;
  };

  // The filter: per nibble of the first and the second byte, the buckets
  // whose search texts have it there; a place passes when all four agree.
  unsigned BucketsAt(std::string_view text, std::size_t at) const;
  std::uint32_t* ScalarFilter(std::string_view text, std::size_t from,
                              std::uint32_t* places) const;
  // Which member begins with the two bytes (the first alone for a text of
  // one byte) at `at`: its number plus one, or 0.
  unsigned MemberAt(std::string_view text, std::size_t at) const;
  bool Matches(const Member& member, std::string_view text,
               std::size_t at) const;

  Nibbles first_low_{}, first_high_{}, second_low_{}, second_high_{};
  std::uint8_t one_byte_ = 0;  // buckets holding a one-byte search text
  std::vector<Member> members_;
  std::size_t longest_ = 0;  // of the search texts
  // By the first two bytes, first byte lowest: member number plus one.
  // A scan of one text shares a table that names it at every start, and
  // leaves the judging to the comparison of its bytes.
  std::vector<std::uint8_t> own_starts_;
  const std::uint8_t* by_start_;
  bool vector_unit_;
};

}  // namespace utility

#endif  // UTILITY_PAIR_SCAN_H_
