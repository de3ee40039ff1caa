#include "utility/line_filter.h"

#include <hs/hs.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace utility {

int OnMatch(unsigned, unsigned long long, unsigned long long to, unsigned,
            void* context) {
  auto& ends = static_cast<LineFilter*>(context)->ends_;
  std::size_t last = static_cast<std::size_t>(to) - 1;
  ends[last / 64] |= std::uint64_t{1} << (last % 64);
  return 0;
}

LineFilter::LineFilter(const std::vector<shiftjis::Text>& search_texts) {
  std::vector<const char*> patterns;
  std::vector<std::size_t> lengths;
  std::vector<unsigned> flags(search_texts.size(), 0);
  std::vector<unsigned> ids(search_texts.size(), 0);
  for (const auto& text : search_texts) {
    patterns.push_back(text.data());
    lengths.push_back(text.size());
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(
          patterns.data(), flags.data(), ids.data(), lengths.data(),
          static_cast<unsigned>(patterns.size()), HS_MODE_BLOCK, nullptr,
          &database_, &error) != HS_SUCCESS) {
    // Without a filter every line goes the careful way; nothing is lost.
    hs_free_compile_error(error);
    database_ = nullptr;
    return;
  }
  if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS) {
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
  std::size_t words = block.size() / 64 + 1;
  if (database_ == nullptr) {
    ends_.assign(words, ~std::uint64_t{0});
    return;
  }
  ends_.assign(words, 0);
  if (hs_scan(database_, block.data(), static_cast<unsigned>(block.size()), 0,
              scratch_, OnMatch, this) != HS_SUCCESS) {
    std::fill(ends_.begin(), ends_.end(), ~std::uint64_t{0});
  }
}

bool LineFilter::Touches(std::size_t from, std::size_t to) const {
  if (from >= to) {
    return false;
  }
  std::size_t first = from / 64;
  std::size_t last = (to - 1) / 64;
  std::uint64_t low_mask = ~std::uint64_t{0} << (from % 64);
  std::uint64_t high_mask = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
  if (first == last) {
    return (ends_[first] & low_mask & high_mask) != 0;
  }
  if ((ends_[first] & low_mask) != 0 || (ends_[last] & high_mask) != 0) {
    return true;
  }
  for (std::size_t word = first + 1; word < last; ++word) {
    if (ends_[word] != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace utility
