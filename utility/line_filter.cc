/*
 * Finds which search texts occur in which lines by one Hyperscan scan of the whole block, not a
 * search per line. The constructor compiles the texts as literals and works out which later pairs
 * a replacement can bring into play. Scan records where each line ends, then OnMatch turns the end
 * of each match into a line and marks it. Results and scratch space are kept in the object and
 * overwritten by the next Scan, so a filter serves one scan at a time.
 */
#include "utility/line_filter.h"

#include <hs/hs.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace utility {
namespace {

using shiftjis::Text;

// True when `search` can be laid over `replacement` somewhere, sharing at
// least one byte, with the shared bytes equal.
bool Overlaps(const Text& replacement, const Text& search) {
  // A negative shift starts the search text before the replacement. Replacement "ab" and search
  // "bc" agree at shift 1, where both have b.
  const long r = static_cast<long>(replacement.size());
  const long s = static_cast<long>(search.size());
  for (long shift = 1 - s; shift < r; ++shift) {
    long from = std::max(0L, shift);
    long to = std::min(r, shift + s);
    bool equal = true;
    for (long i = from; i < to && equal; ++i) {
      equal = replacement[i] == search[i - shift];
    }
    if (equal) {
      return true;
    }
  }
  return false;
}

}  // namespace

int OnMatch(unsigned id, unsigned long long, unsigned long long to, unsigned,
            void* context) {
  auto* filter = static_cast<LineFilter*>(context);
  const std::size_t last = static_cast<std::size_t>(to) - 1;
  std::size_t& line = filter->cursor_;
  if (line > 0 && filter->next_[line - 1] > last) {
    line = 0;  // reported out of order: search from the start again
  }
  if (filter->next_[line] <= last) {
    line =
        static_cast<std::size_t>(std::upper_bound(filter->next_.begin() + line,
                                                  filter->next_.end(), last) -
                                 filter->next_.begin());
  }
  filter->occurring_[line] |= filter->all_ ? 1 : LineFilter::Mask{1} << id;
  return 0;
}

LineFilter::LineFilter(const std::vector<Text>& search_texts,
                       const std::vector<Text>& replacements)
    : all_(search_texts.size() > kMaskBits) {
  if (!all_) {
    may_create_.assign(search_texts.size(), 0);
    for (std::size_t j = 0; j < search_texts.size(); ++j) {
      for (std::size_t k = j + 1; k < search_texts.size(); ++k) {
        // After a deletion a new occurrence must span the join, which takes at least two bytes.
        bool creates = replacements[j].empty()
                           ? search_texts[k].size() >= 2
                           : Overlaps(replacements[j], search_texts[k]);
        if (creates) {
          may_create_[j] |= Mask{1} << k;
        }
      }
    }
  }
  std::vector<const char*> patterns;
  std::vector<std::size_t> lengths;
  // No single-match flag is set: a text must be reported in every line it occurs in, not once per
  // block.
  std::vector<unsigned> flags(search_texts.size(), 0);
  std::vector<unsigned> ids;
  for (std::size_t k = 0; k < search_texts.size(); ++k) {
    patterns.push_back(search_texts[k].data());
    lengths.push_back(search_texts[k].size());
    ids.push_back(all_ ? 0 : static_cast<unsigned>(k));
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(
          patterns.data(), flags.data(), ids.data(), lengths.data(),
          static_cast<unsigned>(patterns.size()), HS_MODE_BLOCK, nullptr,
          &database_, &error) != HS_SUCCESS) {
    // Without the scan every line goes the careful way; nothing is lost.
    hs_free_compile_error(error);
    database_ = nullptr;
    return;
  }
  if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS) {
    // The destructor does not run when the constructor throws, so the database is freed here.
    hs_free_database(database_);
    database_ = nullptr;
    throw std::bad_alloc();
  }
}

LineFilter::~LineFilter() {
  hs_free_scratch(scratch_);
  hs_free_database(database_);
}

void LineFilter::Scan(std::string_view block) {
  next_.clear();
  const char* data = block.data();
  std::size_t at = 0;
  while (const void* lf = std::memchr(data + at, '\n', block.size() - at)) {
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
    next_.push_back(at);
  }
  if (at < block.size()) {
    next_.push_back(block.size());
  }
  cursor_ = 0;
  if (database_ == nullptr) {
    occurring_.assign(next_.size(), ~Mask{0});
    return;
  }
  occurring_.assign(next_.size(), 0);
  if (!block.empty() &&
      hs_scan(database_, data, static_cast<unsigned>(block.size()), 0, scratch_,
              OnMatch, this) != HS_SUCCESS) {
    // A scan that failed midway may have missed matches, so every line is marked.
    std::fill(occurring_.begin(), occurring_.end(), ~Mask{0});
  }
}

}  // namespace utility
