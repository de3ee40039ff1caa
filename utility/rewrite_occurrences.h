#ifndef UTILITY_REWRITE_OCCURRENCES_H_
#define UTILITY_REWRITE_OCCURRENCES_H_

// A text rewritten from the occurrences a stage's scan found in it: the
// pieces between them copied in fixed runs, each occurrence that begins a
// character replaced. Written once here, compiled in vector_unit.cc for
// each vector unit.

#include <algorithm>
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

class PairScan;

// A pair as a stage applies it.
struct AtOnceMember {
  const char* replacement;  // with room to read up to 32 bytes beyond it
  std::size_t replacement_size;
  std::size_t search_size;
  std::size_t growth;  // what an occurrence adds, 0 when it shrinks
};

// The occurrences a stage found in a text, and where its rewriting goes.
struct Occurrences {
  const char* data;
  std::size_t size;
  const std::uint32_t* places;
  const std::uint16_t* members;  // which stage member each is
  std::size_t count;
  const AtOnceMember* stage_members;
  const PairScan* scan;  // the one that found them
  char* write;
  std::uint64_t* counts;  // the replacements made, by stage member
  // Room for `count` members: those replaced since the current run of
  // overlapping occurrences began, taken back from `counts` when the run
  // is redone pair by pair.
  std::uint16_t* logged;
  // Room for `count` numbers: which occurrences were replaced, in order
  // (where the rewriting keeps that list).
  std::uint32_t* replaced = nullptr;
};

struct Rewritten {
  char* write;               // the end of what was written
  std::size_t copied;        // the text is written up to here
  std::size_t grown;         // bytes the growing replacements added
  std::size_t replaced = 0;  // in Occurrences::replaced, where kept
};

// Where a rewriting is: the occurrence it reads, what it has written, and
// the run of overlapping occurrences it is in.
struct RewriteState {
  std::size_t n = 0;       // the occurrence being read
  char* write = nullptr;   // the end of what is written
  std::size_t copied = 0;  // the text is written up to here
  std::size_t known = 0;   // a character begins here
  std::size_t grown = 0;
  std::size_t reach = 0;    // no occurrence met so far reaches past it
  unsigned last = 0;        // the member last replaced
  std::size_t last_at = 0;  // and where
  // Where the run of overlapping occurrences that the last replacement
  // belongs to began: its first replacement's occurrence, and the state
  // before it.
  std::size_t run_n = 0;
  char* run_write = nullptr;
  std::size_t run_copied = 0;
  std::size_t run_grown = 0;
  std::size_t logged = 0;  // members in Occurrences::logged
};

// The rewriting again from the start of the run in `state` up to past the
// occurrence `state.n` and the run it belongs to, as the pairs one after
// the other would leave it: a pair replaces what the earlier pairs left of
// its occurrences, leftmost first. Taken where an occurrence overlaps the
// last replaced one and belongs to an earlier pair. Leaves `state` at the
// last occurrence of the run.
void RewriteRunByPairs(const Occurrences& found, RewriteState& state);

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

// A replacement written over the copy of the text, no byte beyond it.
[[gnu::always_inline]] inline void CopyExactly(char* to, const char* from,
                                               std::size_t length) {
  if (length == 2) {
    std::memcpy(to, from, 2);  // a double-byte character, the most usual
  } else {
    std::memcpy(to, from, length);
  }
}

// Every occurrence that begins a character and is not inside the last one
// replaced, with the pieces of text before it; `lead_run` counts the lead
// bytes before a place (LeadRun). An occurrence inside the last one
// replaced is left alone when it belongs to the same pair or a later one:
// it was gone before its pair was applied, or it is overlapped by the
// pair's own occurrence before it. Where one of an earlier pair meets a
// replaced one, the pairs decide one after the other (RewriteRunByPairs).
//
// kInPlace: every replacement is as long as its search text and the text is
// already at `found.write`, so only the replacements are written, each
// exactly. Without kOverlapping no member's occurrence can begin at a later
// character of another's, so none that begins inside the last one replaced
// is ever replaced, and no run of them needs keeping. With kKeepReplaced
// (not with kOverlapping) the occurrences replaced are listed.
template <bool kInPlace, bool kOverlapping, bool kKeepReplaced = false,
          typename LeadRunOf>
[[gnu::always_inline]] inline Rewritten RewriteOccurrences(
    const Occurrences& found, LeadRunOf lead_run) {
  static_assert(!(kOverlapping && kKeepReplaced));
  // Held in locals: the bytes written could alias anything else.
  const char* data = found.data;
  const std::size_t size = found.size;
  char* write = found.write;
  std::uint64_t* counts = found.counts;
  std::uint16_t* logged = found.logged;
  std::uint32_t* replaced_list = found.replaced;
  std::size_t replaced = 0;
  std::size_t copied = 0;  // the text is written up to here
  std::size_t known = 0;   // a character begins here
  std::size_t grown = 0;
  std::size_t reach = 0;
  unsigned last = 0;
  std::size_t last_at = 0;
  RewriteState run;
  for (std::size_t n = 0; n < found.count; ++n) {
    const std::size_t at = found.places[n];
    const unsigned member = found.members[n];
    if (at < copied) {
      if constexpr (!kOverlapping) {
        continue;
      }
      if (member < last && lead_run(data, at, last_at) % 2 == 0) [[unlikely]] {
        run.n = n;
        run.write = write;
        run.copied = copied;
        run.known = known;
        run.grown = grown;
        run.reach = reach;
        RewriteRunByPairs(found, run);
        if (kInPlace && run.reach > run.copied) {
          // What the run took back may reach past what it kept.
          std::memcpy(run.write, data + run.copied, run.reach - run.copied);
        }
        n = run.n;
        write = run.write;
        copied = run.copied;
        known = run.known;
        grown = run.grown;
        reach = run.reach;
        last = run.last;
        last_at = run.last_at;
        continue;
      }
      reach = std::max(reach, at + found.stage_members[member].search_size);
      continue;
    }
    if (lead_run(data, at, known) % 2 != 0) {
      known = at + 1;  // the character before covers `at`
      continue;
    }
    if constexpr (kOverlapping) {
      if (at >= reach) {
        run.run_n = n;
        run.run_write = write;
        run.run_copied = copied;
        run.run_grown = grown;
        run.logged = 0;
      }
      logged[run.logged++] = static_cast<std::uint16_t>(member);
    }
    ++counts[member];
    if constexpr (kKeepReplaced) {
      replaced_list[replaced++] = static_cast<std::uint32_t>(n);
    }
    const AtOnceMember& taken = found.stage_members[member];
    const std::size_t piece = at - copied;
    if constexpr (kInPlace) {
      CopyExactly(write + piece, taken.replacement, taken.replacement_size);
    } else {
      if (at + kLongPiece <= size) {
        CopyPiece(write, data + copied, piece);
      } else {
        std::memcpy(write, data + copied, piece);
      }
      CopyReplacement(write + piece, taken.replacement, taken.replacement_size);
    }
    write += piece + taken.replacement_size;
    copied = known = at + taken.search_size;
    grown += taken.growth;
    if constexpr (kOverlapping) {
      reach = std::max(reach, copied);
      last = member;
      last_at = at;
    }
  }
  return {write, copied, grown, replaced};
}

}  // namespace utility

#endif  // UTILITY_REWRITE_OCCURRENCES_H_
