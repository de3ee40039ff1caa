#ifndef UTILITY_LINE_FILTER_H_
#define UTILITY_LINE_FILTER_H_

// One pass over a block of lines that finds where any search text ends, so
// that the lines no search text can touch are copied straight through.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shiftjis/text.h"

struct hs_database;
struct hs_scratch;

namespace utility {

class LineFilter {
 public:
  // Filters for any of `search_texts` (each non-empty).
  explicit LineFilter(const std::vector<shiftjis::Text>& search_texts);
  ~LineFilter();
  LineFilter(const LineFilter&) = delete;
  LineFilter& operator=(const LineFilter&) = delete;

  // Marks every offset of `block` at which an occurrence of a search text
  // ends, byte-wise (a superset of the character-safe occurrences).
  void Scan(std::string_view block);

  // True when an occurrence ends in block[from, to).
  bool Touches(std::size_t from, std::size_t to) const;

 private:
  friend int OnMatch(unsigned, unsigned long long, unsigned long long, unsigned,
                     void*);

  hs_database* database_ = nullptr;
  hs_scratch* scratch_ = nullptr;
  std::vector<std::uint64_t> ends_;  // one bit per byte of the block
};

}  // namespace utility

#endif  // UTILITY_LINE_FILTER_H_
