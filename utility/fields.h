#ifndef UTILITY_FIELDS_H_
#define UTILITY_FIELDS_H_

// Field input and line output. A field is cut at commas outside double
// quotes and at line ends; quotes and outer blanks are removed.

#include <string_view>

#include "shiftjis/text.h"

namespace utility {

// True when the next byte of input file `file` would be the end of its text
// (as it was opened to end: see dos::OpenInput). Reads nothing.
bool AtFileEnd(int file);

// The next field of input file `file`. Raises 62 when only spaces are left
// before the end, 5 when the field would pass 32,767 bytes.
//   a,b CR LF     gives "a", then "b"
//   "a,b" CR LF   gives "a,b"
shiftjis::Text ReadField(int file);

// Shows `prompt` and "? ", reads one console line and gives its one field;
// asks again after "再入力してください" while the line has a comma outside
// quotes or text after a closing quote. Blanks only, or closed input: "".
shiftjis::Text PromptField(const shiftjis::Text& prompt);

// True when ReadField would read the text back as it is from a line of its
// own: it holds no comma, CR or LF, and neither starts with a blank or a
// double quote nor ends with a space or a full-width space.
bool ReadsBackUnquoted(const shiftjis::Text& text);

// Appends the text and CR LF to output file `file`.
void WriteLine(int file, std::string_view text);

}  // namespace utility

#endif  // UTILITY_FIELDS_H_
