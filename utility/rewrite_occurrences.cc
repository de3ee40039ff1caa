#include "utility/rewrite_occurrences.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "utility/pair_scan.h"
#include "utility/vector_unit.h"

namespace utility {

// Rare, and costly only where occurrences of several pairs pile up: each
// run is taken whole, with every text that occurs at each of its places,
// the pairs in order, each keeping its occurrences that no earlier pair's
// kept one overlaps, leftmost first.
void RewriteRunByPairs(const Occurrences& found, RewriteState& state) {
  const char* data = found.data;
  const std::size_t target = state.n;
  std::size_t i = state.run_n;
  char* write = state.run_write;
  std::size_t copied = state.run_copied;
  std::size_t grown = state.run_grown;
  std::size_t known = found.places[i];  // replaced: a character begins
  // What was replaced since the run began is redone here.
  for (std::size_t j = 0; j < state.logged; ++j) {
    --found.counts[found.logged[j]];
  }
  struct Taken {
    unsigned member;
    std::size_t at;
  };
  std::vector<Taken> met, kept;
  std::vector<char> covered;
  for (;;) {
    while (i < found.count &&
           LeadRun<false>(data, found.places[i], known) % 2 != 0) {
      known = found.places[i] + 1;
      ++i;
    }
    if (i == found.count) {
      break;
    }
    // The run: occurrences that begin characters, each reaching into the
    // next or overlapped by one before it.
    const std::size_t begin = found.places[i];
    std::size_t reach = begin;
    state.run_n = i;
    state.run_write = write;
    state.run_copied = copied;
    state.run_grown = grown;
    state.logged = 0;
    met.clear();
    for (; i < found.count && (found.places[i] < reach || met.empty()); ++i) {
      const std::size_t at = found.places[i];
      if (LeadRun<false>(data, at, known) % 2 != 0) {
        known = at + 1;
        continue;
      }
      known = at;
      // A longer text than the one named here is never kept: it overlaps
      // whatever this one does, and this one too.
      const std::size_t named =
          found.stage_members[found.members[i]].search_size;
      reach = std::max(reach, at + named);
      found.scan->ForEachAt({data, found.size}, at, [&](unsigned member) {
        if (found.stage_members[member].search_size <= named) {
          met.push_back({member, at});
        }
      });
    }
    std::sort(met.begin(), met.end(), [](const Taken& a, const Taken& b) {
      return a.member != b.member ? a.member < b.member : a.at < b.at;
    });
    covered.assign(reach - begin, 0);
    kept.clear();
    for (const Taken& taken : met) {
      const std::size_t length = found.stage_members[taken.member].search_size;
      char* from = covered.data() + (taken.at - begin);
      if (std::find(from, from + length, 1) == from + length) {
        std::fill(from, from + length, 1);
        kept.push_back(taken);
      }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Taken& a, const Taken& b) { return a.at < b.at; });
    for (const Taken& taken : kept) {
      const AtOnceMember& member = found.stage_members[taken.member];
      std::memcpy(write, data + copied, taken.at - copied);
      write += taken.at - copied;
      std::memcpy(write, member.replacement, member.replacement_size);
      write += member.replacement_size;
      copied = taken.at + member.search_size;
      grown += member.growth;
      ++found.counts[taken.member];
      found.logged[state.logged++] = static_cast<std::uint16_t>(taken.member);
      state.last = taken.member;
      state.last_at = taken.at;
    }
    known = reach;
    state.reach = reach;
    if (i > target) {
      break;
    }
  }
  state.n = i - 1;
  state.write = write;
  state.copied = copied;
  state.known = known;
  state.grown = grown;
}

}  // namespace utility
