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
constexpr std::size_t kSparePlaces = 8;  // at least four

// Up to this many distinct starts the nibble filter lets few strangers
// through; beyond it the key filter's bits do better.
constexpr std::size_t kMostStartsByNibbles = 64;

// A table tries up to sixteen slots for each key before it gives up finding
// one slot per key and probes instead.
constexpr unsigned kSpareTableBits = 4;
constexpr std::size_t kMostKeysWithoutProbing = 256;
// Where it probes, three slots of four are free, so that a look mostly
// ends at the first, a key there or none.
constexpr unsigned kSpareProbedBits = 2;
// A table of starts is made where no start begins more texts than this,
// since every one of them may be compared at a place.
constexpr std::size_t kMostAtAStart = 4;

// The key filter has some sixty-four bits for every key, so that a place
// of none passes about once in sixty; up to 128 KiB of them, which the
// second-level cache holds.
constexpr unsigned kSpareFilterBits = 6;

constexpr std::uint32_t kMultipliers[] = {
    0x9E3779B1, 0x85EBCA77, 0xC2B2AE3D, 0x27D4EB2F, 0x165667B1, 0xD3A2646D,
    0xFD7046C5, 0xB55A4F09, 0x8F1BBCDD, 0xCA62C1D7, 0x5BD1E995, 0xCC9E2D51};

std::uint64_t Load64(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The first two bytes as an index of the table of starts.
unsigned StartAt(const char* bytes) {
  return static_cast<unsigned char>(bytes[0]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[1])) << 8;
}

std::uint32_t Load32(const char* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The first `length` bytes as a key, first byte lowest.
std::uint32_t KeyOf(const char* bytes, std::size_t length) {
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < length; ++i) {
    key |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
           << (8 * i);
  }
  return key;
}

unsigned BitsFor(std::size_t count) {
  return static_cast<unsigned>(std::bit_width(count));
}

}  // namespace

PairScan::PairScan(const std::vector<std::string_view>& searches,
                   bool vector_unit, std::size_t* start_room)
    : vector_unit_(vector_unit && HasWideVectorUnit()) {
  error::CheckRange(searches.size() <= kMostTexts);
  for (std::string_view search : searches) {
    error::CheckRange(!search.empty());
    key_length_ = std::min(key_length_, search.size());
    longest_ = std::max(longest_, search.size());
  }
  key_mask_ = key_length_ == 4 ? 0xFFFFFFFF
                               : (std::uint32_t{1} << (8 * key_length_)) - 1;
  std::set<std::string_view> starts;
  for (std::string_view search : searches) {
    starts.insert(search.substr(0, 2));
  }
  by_nibbles_ = starts.size() <= kMostStartsByNibbles;
  if (by_nibbles_) {
    MakeNibbleFilter(searches);
  } else {
    MakeKeyFilter(searches);
  }
  MakeTable(searches);
  if (by_nibbles_ && longest_ <= 16) {
    MakeStartTable(searches, start_room);
  }
}

PairScan::Candidate PairScan::CandidateFor(std::string_view search,
                                           std::uint16_t k) {
  Candidate candidate{{0, 0}, {0, 0}, search, k};
  char head[16] = {};
  char mask[16] = {};
  for (std::size_t i = 0; i < std::min<std::size_t>(16, search.size()); ++i) {
    head[i] = search[i];
    mask[i] = '\xFF';
  }
  candidate.head[0] = Load64(head);
  candidate.head[1] = Load64(head + 8);
  candidate.mask[0] = Load64(mask);
  candidate.mask[1] = Load64(mask + 8);
  return candidate;
}

void PairScan::MakeStartTable(const std::vector<std::string_view>& searches,
                              std::size_t* room) {
  constexpr std::size_t kBytes = std::size_t{1} << 16;
  if (room != nullptr && *room < kBytes) {
    return;
  }
  // The texts at a start of two bytes, in the order given: those that
  // begin with both, and those of one byte that begin with the first.
  std::array<std::vector<std::uint16_t>, 256> by_first;
  for (std::size_t k = 0; k < searches.size(); ++k) {
    by_first[static_cast<unsigned char>(searches[k][0])].push_back(
        static_cast<std::uint16_t>(k));
  }
  std::vector<std::uint8_t> starts(kBytes, 0);
  std::vector<std::vector<std::uint16_t>> lists{{}};  // 0: none
  for (unsigned first = 0; first < 256; ++first) {
    if (by_first[first].empty()) {
      continue;
    }
    for (unsigned second = 0; second < 256; ++second) {
      std::vector<std::uint16_t> list;
      for (std::uint16_t k : by_first[first]) {
        if (searches[k].size() == 1 ||
            static_cast<unsigned char>(searches[k][1]) == second) {
          list.push_back(k);
        }
      }
      if (list.empty()) {
        continue;
      }
      if (list.size() > kMostAtAStart) {
        return;  // the keys tell them apart better
      }
      // A start's list is often the one before it: the texts of one byte
      // alone.
      if (list != lists.back()) {
        lists.push_back(std::move(list));
      }
      starts[first | second << 8] = static_cast<std::uint8_t>(lists.size() - 1);
    }
  }
  // At most two lists for each of the nibble filter's few starts: theirs,
  // and the texts of one byte alone at the second bytes after it.
  error::CheckRange(lists.size() <= 256);
  firsts_.push_back(candidates_[0]);
  for (std::size_t l = 1; l < lists.size(); ++l) {
    Candidate first = CandidateFor(searches[lists[l][0]], lists[l][0]);
    first.more_first = static_cast<std::uint16_t>(more_.size());
    first.more_count = static_cast<std::uint16_t>(lists[l].size() - 1);
    for (std::size_t i = 1; i < lists[l].size(); ++i) {
      more_.push_back(CandidateFor(searches[lists[l][i]], lists[l][i]));
    }
    firsts_.push_back(first);
  }
  starts_ = std::move(starts);
  if (room != nullptr) {
    *room -= kBytes;
  }
}

void PairScan::MakeNibbleFilter(const std::vector<std::string_view>& searches) {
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

void PairScan::MakeKeyFilter(const std::vector<std::string_view>& searches) {
  // A key of one or two bytes has a bit of its own; longer ones share
  // bits.
  const unsigned bits =
      key_length_ <= 2
          ? static_cast<unsigned>(8 * key_length_)
          : std::clamp(BitsFor(searches.size()) + kSpareFilterBits, 12u, 20u);
  key_bits_shift_ = 32 - bits;
  key_bits_multiplier_ =
      key_length_ <= 2 ? std::uint32_t{1} << key_bits_shift_ : kMultipliers[0];
  key_bits_.assign(std::max<std::size_t>(1, (std::size_t{1} << bits) / 64), 0);
  for (std::string_view search : searches) {
    const std::uint32_t index = KeyBit(KeyOf(search.data(), key_length_));
    key_bits_[index / 64] |= std::uint64_t{1} << (index % 64);
  }
}

void PairScan::MakeTable(const std::vector<std::string_view>& searches) {
  // Candidate 0 stands for none, so that a place is judged without a
  // branch; the others by key, then in the order given.
  candidates_.push_back(Candidate{{0, 0}, {0, 0}, {}, 0});
  std::vector<std::pair<std::uint32_t, std::uint16_t>> keyed;
  for (std::size_t k = 0; k < searches.size(); ++k) {
    keyed.emplace_back(KeyOf(searches[k].data(), key_length_),
                       static_cast<std::uint16_t>(k));
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> keys;
  for (const auto& [key, k] : keyed) {
    candidates_.push_back(CandidateFor(searches[k], k));
    if (keys.empty() || keys.back() != key) {
      keys.push_back(key);
    }
  }

  // One slot per key where some multiplier gives it in a table a few
  // times the keys' number: then a place costs one look and no branch.
  auto fill = [&](unsigned bits, std::uint32_t multiplier, bool probe) {
    multiplier_ = multiplier;
    table_shift_ = 32 - bits;
    probe_ = probe;
    table_.assign(std::size_t{1} << bits, Slot{0, 0, 0});
    const std::size_t mask = table_.size() - 1;
    std::size_t c = 1;
    for (std::uint32_t key : keys) {
      std::size_t slot = SlotOf(key);
      if (table_[slot].count != 0) {
        if (!probe) {
          return false;
        }
        while (table_[slot].count != 0) {
          slot = (slot + 1) & mask;
        }
      }
      const std::size_t first = c;
      while (c < candidates_.size() &&
             KeyOf(candidates_[c].text.data(), key_length_) == key) {
        ++c;
      }
      table_[slot] = {key, static_cast<std::uint16_t>(first),
                      static_cast<std::uint16_t>(c - first)};
    }
    return true;
  };
  const unsigned least = std::max(3u, BitsFor(keys.size()));
  if (keys.size() <= kMostKeysWithoutProbing) {
    for (unsigned bits = least; bits <= least + kSpareTableBits; ++bits) {
      for (std::uint32_t multiplier : kMultipliers) {
        if (fill(bits, multiplier, false)) {
          return;
        }
      }
    }
  }
  fill(least + kSpareProbedBits, kMultipliers[0], true);
}

const PairScan::Slot& PairScan::FindSlot(std::uint32_t key) const {
  static const Slot kNone{0, 0, 0};
  std::size_t slot = SlotOf(key);
  if (!probe_) {
    const Slot& found = table_[slot];
    return found.key == key && found.count != 0 ? found : kNone;
  }
  const std::size_t mask = table_.size() - 1;
  while (table_[slot].count != 0) {
    if (table_[slot].key == key) {
      return table_[slot];
    }
    slot = (slot + 1) & mask;
  }
  return kNone;
}

std::uint32_t PairScan::KeyAt(std::string_view text, std::size_t at) const {
  if (at + 4 <= text.size()) {
    return Load32(text.data() + at) & key_mask_;
  }
  return KeyOf(text.data() + at, key_length_);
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

// Without a branch on the outcome where sixteen bytes can be read at `at`.
bool PairScan::Matches(const Candidate& candidate, std::string_view text,
                       std::size_t at) const {
  const std::size_t length = candidate.text.size();
  if (at + 16 > text.size()) {
    return text.substr(at, length) == candidate.text;
  }
  const char* bytes = text.data() + at;
  bool match = HeadMatches(candidate, bytes);
  if (length > 16) [[unlikely]] {
    match =
        match && at + length <= text.size() &&
        std::memcmp(bytes + 16, candidate.text.data() + 16, length - 16) == 0;
  }
  return match;
}

void PairScan::Reserve(Found& lists, std::size_t count) {
  if (lists.capacity < count) {
    const std::size_t capacity = std::max(count, 2 * lists.capacity);
    // The old lists go first, so that the new ones can fit where memory is
    // short; no room is claimed until both are had.
    lists.capacity = 0;
    lists.places.reset();
    lists.texts.reset();
    lists.places = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    lists.texts = std::make_unique_for_overwrite<std::uint16_t[]>(capacity);
    lists.capacity = capacity;
  }
}

std::size_t PairScan::Find(std::string_view text, Found& lists,
                           std::size_t* longest_line) const {
  Reserve(lists, text.size() + kSparePlaces);
  std::uint32_t* end = lists.places.get();
  if (by_nibbles_) {
    std::size_t from = 0;
    LineMeter meter;
    bool crlf = true;
    if (vector_unit_) {
      end = FilterSixtyFourAtOnce(
          {first_low_, first_high_, second_low_, second_high_}, text, end,
          &from, longest_line != nullptr ? &meter : nullptr, &crlf);
    }
    end = NibbleFilter(text, from, end);
    if (longest_line != nullptr) {
      // The vector filter has read the line feeds up to `from`.
      *longest_line = from == 0 ? LongestCrLfLine(text)
                      : crlf    ? meter.Finish(text, from + 1)
                                : std::string_view::npos;
    }
  } else {
    end = KeyFilter(text, end);
    if (longest_line != nullptr) {
      *longest_line = LongestCrLfLine(text);
    }
  }
  const auto passed = static_cast<std::size_t>(end - lists.places.get());
  return starts_.empty()
             ? JudgeByKeys(text, lists.places.get(), lists.texts.get(), passed)
             : JudgeByStarts(text, lists.places.get(), lists.texts.get(),
                             passed);
}

std::size_t PairScan::JudgeByKeys(std::string_view text, std::uint32_t* places,
                                  std::uint16_t* texts,
                                  std::size_t passed) const {
  return probe_ ? Judge<true>(text, places, texts, passed)
                : Judge<false>(text, places, texts, passed);
}

// The first of the other texts at the start of `first` that occurs at
// `at`, or first's own number where none does. Rare, so out of the loop
// that asks it.
[[gnu::noinline]] std::size_t PairScan::OtherAt(std::string_view text,
                                                std::size_t at,
                                                const Candidate& first) const {
  for (std::size_t c = first.more_first;
       c < first.more_first + first.more_count; ++c) {
    if (Matches(more_[c], text, at)) {
      return more_[c].number;
    }
  }
  return first.number;
}

// As Judge does, where sixteen bytes can be read: a place's first two
// bytes name the text to compare, by one look at the table of starts, with
// no hash, key or slot to check. The places near the end go by the keys.
std::size_t PairScan::JudgeByStarts(std::string_view text,
                                    std::uint32_t* places, std::uint16_t* texts,
                                    std::size_t passed) const {
  const std::uint8_t* starts = starts_.data();
  const Candidate* firsts = firsts_.data();
  const char* data = text.data();
  const std::size_t roomy = text.size() >= 16 ? text.size() - 16 : 0;
  std::size_t found = 0;
  std::size_t k = 0;
  for (; k < passed && places[k] < roomy; ++k) {
    const std::size_t at = places[k];
    const char* bytes = data + at;
    const unsigned number = starts[StartAt(bytes)];
    const Candidate& candidate = firsts[number];
    const bool match = HeadMatches(candidate, bytes) & (number != 0);
    places[found] = static_cast<std::uint32_t>(at);
    texts[found] = candidate.number;
    found += match;
    if (candidate.more_count != 0 && !match) [[unlikely]] {
      const std::size_t other = OtherAt(text, at, candidate);
      texts[found] = static_cast<std::uint16_t>(other);
      found += other != candidate.number;
    }
  }
  // The rest judged where they lie, then moved up behind these.
  const std::size_t rest =
      JudgeByKeys(text, places + k, texts + found, passed - k);
  std::memmove(places + found, places + k, rest * sizeof *places);
  return found + rest;
}

// Judged without a branch on the outcome, which the filter leaves hard to
// guess: every place is written, and kept when it matched. A key that more
// than one text begins with is the exception, looked at further when its
// first text is not there.
template <bool kProbe>
std::size_t PairScan::Judge(std::string_view text, std::uint32_t* places,
                            std::uint16_t* texts, std::size_t passed) const {
  // The tables are held in locals, since the bytes written could alias
  // them.
  const Slot* table = table_.data();
  const Candidate* candidates = candidates_.data();
  const std::uint32_t multiplier = multiplier_;
  const unsigned shift = table_shift_;
  const std::uint32_t key_mask = key_mask_;
  const std::size_t table_mask = table_.size() - 1;
  const char* data = text.data();
  const std::size_t size = text.size();
  // Where sixteen bytes can be read, without a check, and none of the
  // search texts is longer.
  const std::size_t roomy = size >= 16 && longest_ <= 16 ? size - 16 : 0;
  std::size_t found = 0;
  for (std::size_t k = 0; k < passed; ++k) {
    const std::size_t at = places[k];
    std::uint32_t key;
    if (at < roomy) [[likely]] {
      key = Load32(data + at) & key_mask;
    } else if (at + key_length_ <= size) {
      key = KeyAt(text, at);
    } else {
      continue;
    }
    std::size_t s = static_cast<std::uint32_t>(key * multiplier) >> shift;
    if constexpr (kProbe) {
      while (table[s].count != 0 && table[s].key != key) {
        s = (s + 1) & table_mask;
      }
    }
    const Slot slot = table[s];
    const Candidate& candidate = candidates[slot.first];
    bool match;
    if (at < roomy) [[likely]] {
      const char* bytes = data + at;
      match =
          HeadMatches(candidate, bytes) & (slot.key == key) & (slot.count != 0);
    } else {
      match =
          (slot.key == key) & (slot.count != 0) && Matches(candidate, text, at);
    }
    places[found] = static_cast<std::uint32_t>(at);
    texts[found] = candidate.number;
    found += match;
    if (slot.count > 1 && !match && slot.key == key) [[unlikely]] {
      for (std::size_t c = slot.first + 1u; c < slot.first + slot.count; ++c) {
        if (Matches(candidates[c], text, at)) {
          texts[found++] = candidates[c].number;
          break;
        }
      }
    }
  }
  return found;
}

std::uint32_t* PairScan::NibbleFilter(std::string_view text, std::size_t from,
                                      std::uint32_t* places) const {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (BucketsAt(text, at) != 0) {
      *places++ = static_cast<std::uint32_t>(at);
    }
  }
  return places;
}

std::uint32_t* PairScan::KeyFilter(std::string_view text,
                                   std::uint32_t* places) const {
  const std::size_t size = text.size();
  if (size < key_length_) {
    return places;
  }
  const char* data = text.data();
  const std::uint64_t* bits = key_bits_.data();
  const std::uint32_t key_mask = key_mask_;
  std::size_t at = 0;
  // Every place written, kept when its bit is set: which places pass is
  // hard to guess.
  for (; at + 4 <= size; ++at) {
    const std::uint32_t index = KeyBit(Load32(data + at) & key_mask);
    *places = static_cast<std::uint32_t>(at);
    places += (bits[index / 64] >> (index % 64)) & 1;
  }
  for (; at + key_length_ <= size; ++at) {
    const std::uint32_t index = KeyBit(KeyOf(data + at, key_length_));
    *places = static_cast<std::uint32_t>(at);
    places += (bits[index / 64] >> (index % 64)) & 1;
  }
  return places;
}

}  // namespace utility
