#ifndef DOS_SHORT_NAMES_H_
#define DOS_SHORT_NAMES_H_

// MS-DOS 8.3 names for the entries of a Linux directory, and the wildcard
// matching of the directory search. All names here are Shift JIS. A name and
// a pattern are compared in their 11-byte form: the name part padded with
// blanks to 8 bytes, the extension part to 3, letters upper-cased.
//   "A.T"   -> "A       T  "
//   "*.T?"  -> "????????T? "

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The 11-byte form of the last component of a search pattern: `*` fills the
// rest of its part with `?`, a part longer than its field is cut (never
// inside a double-byte character), "." and ".." stand for themselves.
// Nothing when the component can name no entry: empty, or holding a second
// point. Raises nothing.
//   ParseFindPattern("*.*") == "???????????"
//   ParseFindPattern("readme") == "README     "
std::optional<std::string> ParseFindPattern(std::string_view component);

// The 11-byte form of an entry's 8.3 name (as AssignShortNames gives it, or
// "." or ".."). Raises nothing.
std::string ElevenByteForm(std::string_view short_name);

// True when an entry's 11-byte form matches a pattern's: byte by byte, a `?`
// of the pattern matching any byte, blank padding included. Raises nothing.
bool MatchesFindPattern(std::string_view pattern11, std::string_view name11);

// True when a name, upper-cased, is a valid 8.3 name as it stands: a name
// part of 1 to 8 bytes, optionally a point and an extension of 1 to 3 bytes,
// only characters a short name may hold. Raises nothing.
//   IsShortName("doc.txt") == true     IsShortName("a.b.c") == false
bool IsShortName(std::string_view sjis_name);

// One entry of a directory, in Shift JIS; `exact` is false when the host
// name had characters that Shift JIS cannot hold (already replaced by "_").
// `kept` is the 8.3 name the entry was given when the directory was read
// before, or empty.
struct LongName {
  std::string sjis;
  bool exact = true;
  std::string kept{};
};

// The 8.3 names of a directory's entries, in the same order: an entry with a
// kept name keeps it; a name that is already a valid 8.3 name keeps it,
// upper-cased, when no kept name or earlier entry took it; every other one
// gets an alias as FAT file systems make one, the upper-cased name cut to 6
// bytes, the lowest free numeric tail and the extension's first three bytes
// (LONGNA~1.TXT), numbered in the entries' order so that no two entries share
// a name. Raises nothing.
std::vector<std::string> AssignShortNames(const std::vector<LongName>& names);

}  // namespace dos

#endif  // DOS_SHORT_NAMES_H_
