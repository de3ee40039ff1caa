#include "utility/pair_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "error/error.h"
#include "utility/vector_unit.h"

namespace utility {
namespace {

// Room beyond the last place the filter gives: it writes a few places of
// every sixty-four whether they pass or not, so as not to guess.
constexpr std::size_t kSparePlaces = 8;  // at least six

std::uint64_t Load64(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Claims the slot of a start for a member: a start held already would name
// two texts at one place, and the judging would see only one of them.
void Claim(std::uint8_t& slot, std::uint8_t number) {
  error::CheckRange(slot == 0);
  slot = number;
}

const std::uint8_t* EveryStartNamesTheOne() {
  static const std::vector<std::uint8_t> ones(65536, 1);
  return ones.data();
}

}  // namespace

bool BeginAlike(std::string_view a, std::string_view b) {
  const std::size_t length =
      std::min<std::size_t>(2, std::min(a.size(), b.size()));
  return a.substr(0, length) == b.substr(0, length);
}

PairScan::PairScan(const std::vector<std::string_view>& searches,
                   bool vector_unit)
    : vector_unit_(vector_unit && HasWideVectorUnit()) {
  // Member 0 stands for none, so that a place is judged without a branch.
  members_.push_back(Member{{0, 0}, {0, 0}, {}});
  error::CheckRange(searches.size() < 256);
  // One text alone needs no table of its own: it begins wherever it does.
  if (searches.size() != 1) {
    own_starts_.assign(65536, 0);
  }
  for (std::string_view search : searches) {
    error::CheckRange(!search.empty());
    Member member{{0, 0}, {0, 0}, search};
    char head[16] = {};
    char mask[16] = {};
    for (std::size_t i = 0; i < std::min<std::size_t>(16, search.size()); ++i) {
      head[i] = search[i];
      mask[i] = '\xFF';
    }
    member.head[0] = Load64(head);
    member.head[1] = Load64(head + 8);
    member.mask[0] = Load64(mask);
    member.mask[1] = Load64(mask + 8);
    const auto number = static_cast<std::uint8_t>(members_.size());
    members_.push_back(member);
    longest_ = std::max(longest_, search.size());
    auto first = static_cast<unsigned char>(search[0]);
    if (own_starts_.empty()) {
      continue;
    }
    if (search.size() == 1) {
      for (unsigned second = 0; second < 256; ++second) {
        Claim(own_starts_[first | second << 8], number);
      }
    } else {
      Claim(own_starts_[first | static_cast<unsigned char>(search[1]) << 8],
            number);
    }
  }

  by_start_ =
      own_starts_.empty() ? EveryStartNamesTheOne() : own_starts_.data();

  // Texts that begin alike share a bucket; neighbours in byte order share
  // nibbles, so a bucket of them lets fewer strangers through.
  std::set<std::string> starts;
  for (std::string_view search : searches) {
    starts.emplace(search.substr(0, 2));
  }
  std::size_t g = 0;
  for (const std::string& start : starts) {
    const std::size_t bucket = g++ * 8 / starts.size();
    const auto bit = static_cast<std::uint8_t>(1u << bucket);
    auto first = static_cast<unsigned char>(start[0]);
    first_low_[first & 15] |= bit;
    first_high_[first >> 4] |= bit;
    if (start.size() == 1) {
      one_byte_ |= bit;
      for (int n = 0; n < 16; ++n) {
        second_low_[n] |= bit;
        second_high_[n] |= bit;
      }
    } else {
      auto second = static_cast<unsigned char>(start[1]);
      second_low_[second & 15] |= bit;
      second_high_[second >> 4] |= bit;
    }
  }
}

unsigned PairScan::BucketsAt(std::string_view text, std::size_t at) const {
  auto first = static_cast<unsigned char>(text[at]);
  // Past the end the second byte matches only one-byte search texts.
  unsigned second_mask = one_byte_;
  if (at + 1 < text.size()) {
    auto second = static_cast<unsigned char>(text[at + 1]);
    second_mask = static_cast<unsigned>(second_low_[second & 15] &
                                        second_high_[second >> 4]);
  }
  return static_cast<unsigned>(first_low_[first & 15] &
                               first_high_[first >> 4]) &
         second_mask;
}

inline unsigned PairScan::MemberAt(std::string_view text,
                                   std::size_t at) const {
  unsigned start = static_cast<unsigned char>(text[at]);
  if (at + 1 < text.size()) {
    start |= static_cast<unsigned>(static_cast<unsigned char>(text[at + 1]))
             << 8;
  }
  return by_start_[start];
}

// Without a branch on the outcome where sixteen bytes can be read at `at`.
inline bool PairScan::Matches(const Member& member, std::string_view text,
                              std::size_t at) const {
  const std::size_t length = member.text.size();
  if (at + 16 > text.size()) {
    return text.substr(at, length) == member.text;
  }
  const char* bytes = text.data() + at;
  bool match = (((Load64(bytes) ^ member.head[0]) & member.mask[0]) |
                ((Load64(bytes + 8) ^ member.head[1]) & member.mask[1])) == 0;
  if (length > 16) [[unlikely]] {
    match = match && at + length <= text.size() &&
            std::memcmp(bytes + 16, member.text.data() + 16, length - 16) == 0;
  }
  return match;
}

std::size_t PairScan::Find(std::string_view text, Found& lists,
                           std::size_t* longest_line) const {
  if (lists.capacity < text.size() + kSparePlaces) {
    const std::size_t capacity =
        std::max(text.size() + kSparePlaces, 2 * lists.capacity);
    // The old lists go first, so that the new ones can fit where memory is
    // short; no room is claimed until both are had.
    lists.capacity = 0;
    lists.places.reset();
    lists.texts.reset();
    lists.places = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    lists.texts = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    lists.capacity = capacity;
  }
  std::uint32_t* end = lists.places.get();
  std::size_t from = 0;
  LineMeter meter;
  bool crlf = true;
  if (vector_unit_) {
    end = FilterSixtyFourAtOnce(
        {first_low_, first_high_, second_low_, second_high_}, text, end, &from,
        longest_line != nullptr ? &meter : nullptr, &crlf);
  }
  end = ScalarFilter(text, from, end);
  if (longest_line != nullptr) {
    // The vector filter has read the line feeds up to `from`.
    *longest_line = from == 0 ? LongestCrLfLine(text)
                    : crlf    ? meter.Finish(text, from + 1)
                              : std::string_view::npos;
  }
  const auto passed = static_cast<std::size_t>(end - lists.places.get());

  // Judged without a branch on the outcome, which the filter leaves hard
  // to guess: every place is written, and kept when it matched. The tables
  // are held in locals, since the bytes written could alias the members.
  std::uint32_t* places = lists.places.get();
  std::uint8_t* texts = lists.texts.get();
  const std::uint8_t* by_start = by_start_;
  const Member* members = members_.data();
  const char* data = text.data();
  std::size_t found = 0;
  std::size_t k = 0;
  // Where sixteen bytes can be read, without a check, and none of the
  // search texts is longer.
  const std::size_t roomy =
      text.size() >= 16 && longest_ <= 16 ? text.size() - 16 : 0;
  for (; k < passed && places[k] < roomy; ++k) {
    const std::size_t at = places[k];
    const char* bytes = data + at;
    unsigned start = static_cast<unsigned char>(bytes[0]) |
                     static_cast<unsigned>(static_cast<unsigned char>(bytes[1]))
                         << 8;
    const unsigned number = by_start[start];
    const Member& member = members[number];
    const bool match =
        (((Load64(bytes) ^ member.head[0]) & member.mask[0]) |
         ((Load64(bytes + 8) ^ member.head[1]) & member.mask[1])) == 0 &&
        number != 0;
    places[found] = static_cast<std::uint32_t>(at);
    texts[found] = static_cast<std::uint8_t>(number - 1);
    found += match;
  }
  for (; k < passed; ++k) {
    const std::size_t at = places[k];
    const unsigned number = MemberAt(text, at);
    const bool match = Matches(members[number], text, at) & (number != 0);
    places[found] = static_cast<std::uint32_t>(at);
    texts[found] = static_cast<std::uint8_t>(number - 1);
    found += match;
  }
  return found;
}

std::uint32_t* PairScan::ScalarFilter(std::string_view text, std::size_t from,
                                      std::uint32_t* places) const {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (BucketsAt(text, at) != 0) {
      *places++ = static_cast<std::uint32_t>(at);
    }
  }
  return places;
}

}  // namespace utility
