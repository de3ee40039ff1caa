#ifndef UTILITY_LINE_FILTER_H_
#define UTILITY_LINE_FILTER_H_

// One pass over a block of lines that tells, line by line, which search
// texts occur in it, so that the lines no search text can touch are copied
// straight through and a touched line tries only the pairs that can apply.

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
  // A mask of pairs: bit k for pair k. With more pairs than bits, every
  // mask that is not 0 means "try them all".
  using Mask = std::uint64_t;
  static constexpr int kMaskBits = 64;

  // Filters for the search texts (each non-empty) of pairs whose
  // replacements are given beside them.
  LineFilter(const std::vector<shiftjis::Text>& search_texts,
             const std::vector<shiftjis::Text>& replacements);
  ~LineFilter();
  LineFilter(const LineFilter&) = delete;
  LineFilter& operator=(const LineFilter&) = delete;

  // Divides `block` at its line feeds and finds, byte-wise, the search texts
  // in it (a superset of the character-safe occurrences).
  void Scan(std::string_view block);

  // The lines of the block: line i ends before LineNext(i), its line feed
  // (if it has one) being the byte before.
  std::size_t LineCount() const { return next_.size(); }
  std::size_t LineNext(std::size_t i) const { return next_[i]; }

  // The pairs whose search text occurs byte-wise in line i (an occurrence
  // that runs into it from the line before counts too).
  Mask Occurring(std::size_t i) const { return occurring_[i]; }

  // The later pairs whose search text a replacement by pair k can bring
  // about: its replacement overlaps such a text, or it deletes and so joins
  // what stood around the occurrence.
  Mask MayCreate(int k) const {
    return all_ ? ~Mask{0} : may_create_[static_cast<std::size_t>(k)];
  }

  // True when masks cannot name every pair, so a non-zero mask means all.
  bool AllPairs() const { return all_; }

 private:
  friend int OnMatch(unsigned, unsigned long long, unsigned long long, unsigned,
                     void*);

  bool all_ = false;
  hs_database* database_ = nullptr;
  hs_scratch* scratch_ = nullptr;
  std::vector<Mask> may_create_;
  std::vector<std::size_t> next_;
  std::vector<Mask> occurring_;
  std::size_t cursor_ = 0;  // the line of the last match reported
};

}  // namespace utility

#endif  // UTILITY_LINE_FILTER_H_
