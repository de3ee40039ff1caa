#ifndef UTILITY_PAIR_SCAN_H_
#define UTILITY_PAIR_SCAN_H_

// Every place where one of a set of search texts occurs byte-wise in a
// text, found in one reading of it, however many texts there are: a filter
// first, then a look at the texts that begin with the bytes at each place
// it lets through. For a few distinct starts the filter looks at the first
// two bytes' nibbles, sixty-four places at a time where the processor has
// the vector unit for it; for more, at a bit table of the first bytes that
// every text shares a length of (up to four), whose bits stay few however
// the starts crowd. A place names the first text in the given order that
// occurs there; the others that occur there too are asked for apart
// (ForEachAt).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "utility/line_meter.h"

namespace utility {

class PairScan {
 public:
  // The most search texts a scan takes.
  static constexpr std::size_t kMostTexts = 65535;

  // `searches` are non-empty, any number up to kMostTexts; raises 5
  // otherwise. With `vector_unit` false the filter reads one byte at a
  // time, as on a processor without it. A table of starts (see
  // JudgeByStarts) is made only where its bytes fit in `*start_room`, which
  // it then takes them from; with nullptr, wherever it can be.
  explicit PairScan(const std::vector<std::string_view>& searches,
                    bool vector_unit = true, std::size_t* start_room = nullptr);
  PairScan(const PairScan&) = delete;
  PairScan& operator=(const PairScan&) = delete;

  // The lists Find writes: place k is places[k] and the search text found
  // there is texts[k] (an index into the list given). Kept by the caller,
  // one set for all the scans it reads with one at a time (a thread's).
  struct Found {
    std::unique_ptr<std::uint32_t[]> places;
    std::unique_ptr<std::uint16_t[]> texts;
    std::size_t capacity = 0;
  };
  // Room in `lists` for `count` places. Raises std::bad_alloc, the lists
  // left empty, where they cannot grow.
  static void Reserve(Found& lists, std::size_t count);

  // The places in `text` where a search text occurs, in increasing order,
  // overlapping ones included, each with the first of the texts given that
  // occurs there, written into `found` (valid until its next use); gives
  // how many. With `longest_line`, also measures the text as
  // LongestCrLfLine does (npos when a line does not end in CR LF). Raises
  // std::bad_alloc, `found` left empty, when its lists cannot grow.
  // A scan is only read: threads may share one, each with its own `found`.
  std::size_t Find(std::string_view text, Found& found,
                   std::size_t* longest_line = nullptr) const;

  // Whether the filter looks at the bit table, which costs about three
  // times the nibbles' reading per byte where the processor has the vector
  // unit for them.
  bool ByKeys() const { return !by_nibbles_; }

  // Calls `each(k)` for every search text k that occurs at `at` in `text`,
  // in the order given.
  template <typename Each>
  void ForEachAt(std::string_view text, std::size_t at, Each each) const {
    if (at + key_length_ > text.size()) {
      return;
    }
    const Slot& slot = FindSlot(KeyAt(text, at));
    for (std::size_t c = slot.first; c < slot.first + slot.count; ++c) {
      if (Matches(candidates_[c], text, at)) {
        each(candidates_[c].number);
      }
    }
  }

 private:
  using Nibbles = std::array<std::uint8_t, 16>;

  // A search text as the look at a place compares it.
  struct Candidate {
    std::uint64_t head[2];  // the first sixteen bytes, zero beyond the text
    std::uint64_t mask[2];  // which of them belong to the text
    std::string_view text;
    std::uint16_t number;  // in the list given
    // In the table of starts: the other texts at the same start, from
    // more_[more_first] on.
    std::uint16_t more_first = 0;
    std::uint16_t more_count = 0;
  };

  // The texts that begin with one key: candidates_[first] on, `count` of
  // them in the order given; an empty slot has none.
  struct Slot {
    std::uint32_t key;
    std::uint16_t first;
    std::uint16_t count;
  };

  void MakeNibbleFilter(const std::vector<std::string_view>& searches);
  void MakeKeyFilter(const std::vector<std::string_view>& searches);
  void MakeTable(const std::vector<std::string_view>& searches);
  void MakeStartTable(const std::vector<std::string_view>& searches,
                      std::size_t* room);
  static Candidate CandidateFor(std::string_view search, std::uint16_t k);

  std::uint32_t KeyAt(std::string_view text, std::size_t at) const;
  std::uint32_t KeyBit(std::uint32_t key) const {
    return static_cast<std::uint32_t>(key * key_bits_multiplier_) >>
           key_bits_shift_;
  }
  std::size_t SlotOf(std::uint32_t key) const {
    return static_cast<std::uint32_t>(key * multiplier_) >> table_shift_;
  }
  // The key's slot, or an empty one.
  const Slot& FindSlot(std::uint32_t key) const;
  bool Matches(const Candidate& candidate, std::string_view text,
               std::size_t at) const;
  // Whether the candidate's first sixteen bytes, as far as it has them,
  // are those at `bytes`, which can be read sixteen bytes on.
  static bool HeadMatches(const Candidate& candidate, const char* bytes) {
    std::uint64_t word[2];
    std::memcpy(word, bytes, sizeof word);
    return (((word[0] ^ candidate.head[0]) & candidate.mask[0]) |
            ((word[1] ^ candidate.head[1]) & candidate.mask[1])) == 0;
  }

  unsigned BucketsAt(std::string_view text, std::size_t at) const;
  std::uint32_t* NibbleFilter(std::string_view text, std::size_t from,
                              std::uint32_t* places) const;
  std::uint32_t* KeyFilter(std::string_view text, std::uint32_t* places) const;
  template <bool kProbe>
  std::size_t Judge(std::string_view text, std::uint32_t* places,
                    std::uint16_t* texts, std::size_t passed) const;
  std::size_t JudgeByKeys(std::string_view text, std::uint32_t* places,
                          std::uint16_t* texts, std::size_t passed) const;
  std::size_t OtherAt(std::string_view text, std::size_t at,
                      const Candidate& first) const;
  std::size_t JudgeByStarts(std::string_view text, std::uint32_t* places,
                            std::uint16_t* texts, std::size_t passed) const;

  // The first bytes every search text has: a key of one to four.
  std::size_t key_length_ = 4;
  std::uint32_t key_mask_ = 0xFFFFFFFF;

  // The nibble filter: per nibble of the first and the second byte, the
  // buckets whose search texts have it there; a place passes when all four
  // agree.
  bool by_nibbles_ = true;
  Nibbles first_low_{}, first_high_{}, second_low_{}, second_high_{};
  std::uint8_t one_byte_ = 0;  // buckets holding a one-byte search text

  // The key filter: a bit per hash of a key.
  std::vector<std::uint64_t> key_bits_;
  std::uint32_t key_bits_multiplier_ = 0;
  unsigned key_bits_shift_ = 0;

  // Keys to texts: one probe where no two keys share a slot, else a run
  // of slots from the first one's.
  std::vector<Slot> table_;
  std::vector<Candidate> candidates_;
  std::uint32_t multiplier_ = 0;
  unsigned table_shift_ = 0;
  bool probe_ = false;

  // The table of starts, for the nibble filter's few: by the first two
  // bytes of a place, the first of the texts that begin there (in firsts_,
  // 0 for none).
  std::vector<std::uint8_t> starts_;
  std::vector<Candidate> firsts_;
  std::vector<Candidate> more_;

  std::size_t longest_ = 0;  // of the search texts
  bool vector_unit_;
};

}  // namespace utility

#endif  // UTILITY_PAIR_SCAN_H_
