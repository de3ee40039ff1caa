#ifndef UTILITY_PREVIEW_H_
#define UTILITY_PREVIEW_H_

// What a run would change, shown in place of the commit: a unified diff of
// the target against the line pass's result, then what each pair replaced.
// Standard output carries these alone, in the locale's codeset, so that it
// can be kept as a file or given to patch.

#include <cstdint>
#include <vector>

namespace utility {

// Writes the unified diff of TargetName against "OKIKAERU.$$$" (as diff -u
// does, three lines of context; a byte the codeset has no form for as "?")
// and then ShowPairCounts; nothing at all when nothing would change.
// "OKIKAERU.$$$" is deleted as soon as it is open, so that nothing is left of
// the run however it ends. Both files are read in step, a line at a time, so
// memory stays flat: line n of the target stands against what the pass made of
// it, one line unless a pair text holds a line end. Ends the run with status 0
// when nothing would change, 1 when something would, as diff does; 2 when
// standard output fails. Raises what reading raises.
[[noreturn]] void ShowPreview(const std::vector<std::uint64_t>& counts);

// As ShowPreview, for a restore: the diff of TargetName against
// "OKIKAERU.ORG", which stays; no counts.
[[noreturn]] void ShowRestorePreview();

// One line per pair of PairTable on standard output, in the language and
// codeset of the locale:
//   pair 1: "search" -> "replacement": 3 replaced
// A CR or an LF of a text is shown as \r or \n.
void ShowPairCounts(const std::vector<std::uint64_t>& counts);

}  // namespace utility

#endif  // UTILITY_PREVIEW_H_
