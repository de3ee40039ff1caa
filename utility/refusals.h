#ifndef UTILITY_REFUSALS_H_
#define UTILITY_REFUSALS_H_

// The files a run refuses to go on with, each said on standard error in
// the locale's language as "okikaeru: NAME: why", with the command line
// that mends the file where there is one; the run then ends with status 2.

#include "shiftjis/text.h"
#include "utility/encoding_guess.h"

namespace utility {

// Refuses the file `name` (as the command tail gives it) for looking like
// `encoding` (kUtf8 or kEucJp) rather than Shift JIS, with the iconv
// command that converts it:
//   okikaeru: doc.txt: looks like UTF-8, not Shift JIS (...); convert it
//   with: iconv -f UTF-8 -t CP932 doc.txt > doc.sjis.txt
// Raises what finding the file's host name raises.
[[noreturn]] void RefuseEncoding(const shiftjis::Text& name, Encoding encoding);

// Why a pair file gave no pair.
enum class NoPairCause {
  kEmpty,          // nothing before its end
  kLfLineEnds,     // lines that end in LF alone, read as one field
  kEmptySearch,    // the first search text is empty
  kNoReplacement,  // the first replacement is empty, or missing
};

// Refuses the pair file `name`, which gave no pair, naming `cause`.
// Raises as RefuseEncoding.
[[noreturn]] void RefuseNoPair(const shiftjis::Text& name, NoPairCause cause);

// `word` as a shell reads it back as one word: as it is when it holds only
// letters, digits and "_./+,:=@%-", else between single quotes; "./"
// before a word that begins with "-".
//   ShellWord("doc.txt") == "doc.txt"
//   ShellWord("my doc's") == "'my doc'\\''s'"
shiftjis::Text ShellWord(const shiftjis::Text& word);

// `path` with `tag` before the extension of its last component, or at its
// end where that has none.
//   BesideName("sub/doc.txt", ".sjis") == "sub/doc.sjis.txt"
//   BesideName("a.d/pairs", ".sjis") == "a.d/pairs.sjis"
shiftjis::Text BesideName(const shiftjis::Text& path, const char* tag);

}  // namespace utility

#endif  // UTILITY_REFUSALS_H_
