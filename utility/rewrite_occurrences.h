#ifndef UTILITY_REWRITE_OCCURRENCES_H_
#define UTILITY_REWRITE_OCCURRENCES_H_

// A text rewritten from the occurrences a stage's scan found in it: the
// pieces between them copied in fixed runs, each occurrence that begins a
// character replaced. Written once here, compiled in vector_unit.cc for
// each vector unit.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shiftjis/text.h"

namespace utility {

// Most pieces of a rewritten text are short: copied in fixed runs,
// reading and writing up to kLongPiece bytes beyond them where the caller
// has room for it, rather than by a call that must look at the length
// first, or by a loop whose end is hard to guess.
inline constexpr std::size_t kLongPiece = 128;

// A pair as a stage applies it.
struct AtOnceMember {
  shiftjis::Text padded;  // the replacement, with room to read beyond it
  std::size_t replacement_size;
  std::size_t search_size;
  std::size_t growth;  // what an occurrence adds, 0 when it shrinks
};

// The occurrences a stage found in a text, and where its rewriting goes.
struct Occurrences {
  const char* data;
  std::size_t size;
  const std::uint32_t* places;
  const std::uint8_t* members;  // which stage member each is
  std::size_t count;
  const AtOnceMember* stage_members;
  char* write;
  std::uint64_t* counts;  // the replacements made, by stage member
};

struct Rewritten {
  char* write;         // the end of what was written
  std::size_t copied;  // the text is written up to here
  std::size_t grown;   // bytes the growing replacements added
};

// Thirty-two bytes: one move where the function is compiled for the wide
// vector unit, two elsewhere.
typedef char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

[[gnu::always_inline]] inline void Copy32(char* to, const char* from) {
  *reinterpret_cast<Bytes32*>(to) = *reinterpret_cast<const Bytes32*>(from);
}

[[gnu::always_inline]] inline void CopyPiece(char* to, const char* from,
                                             std::size_t length) {
  for (std::size_t done = 0; done < kLongPiece; done += 32) {
    Copy32(to + done, from + done);
  }
  for (std::size_t done = kLongPiece; done < length; done += 32) {
    Copy32(to + done, from + done);
  }
}

[[gnu::always_inline]] inline void CopyReplacement(char* to, const char* from,
                                                   std::size_t length) {
  Copy32(to, from);
  for (std::size_t done = 32; done < length; done += 32) {
    Copy32(to + done, from + done);
  }
}

// Every occurrence that begins a character and is not inside the last one
// replaced, with the pieces of text before it. `lead_run` counts the lead
// bytes before a place (LeadRun).
template <typename LeadRunOf>
[[gnu::always_inline]] inline Rewritten RewriteOccurrences(
    const Occurrences& found, LeadRunOf lead_run) {
  // Held in locals: the bytes written could alias anything else.
  const char* data = found.data;
  const std::size_t size = found.size;
  char* write = found.write;
  std::uint64_t* counts = found.counts;
  std::size_t copied = 0;  // the text is written up to here
  std::size_t known = 0;   // a character begins here
  std::size_t grown = 0;
  for (std::size_t n = 0; n < found.count; ++n) {
    const std::size_t at = found.places[n];
    if (at < copied) {
      continue;  // inside the last occurrence
    }
    if (lead_run(data, at, known) % 2 != 0) {
      known = at + 1;  // the character before covers `at`
      continue;
    }
    ++counts[found.members[n]];
    const AtOnceMember& member = found.stage_members[found.members[n]];
    const std::size_t piece = at - copied;
    if (at + kLongPiece <= size) {
      CopyPiece(write, data + copied, piece);
    } else {
      std::memcpy(write, data + copied, piece);
    }
    write += piece;
    CopyReplacement(write, member.padded.data(), member.replacement_size);
    write += member.replacement_size;
    copied = known = at + member.search_size;
    grown += member.growth;
  }
  return {write, copied, grown};
}

}  // namespace utility

#endif  // UTILITY_REWRITE_OCCURRENCES_H_
