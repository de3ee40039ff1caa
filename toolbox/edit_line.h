#ifndef TOOLBOX_EDIT_LINE_H_
#define TOOLBOX_EDIT_LINE_H_

// The Kanji-aware line editor: one fixed-width field of Shift JIS text,
// edited in place on the text screen where the cursor stands. A column of
// the field is a byte of its text; a double-byte character takes two.

#include <string_view>

#include "shiftjis/text.h"

namespace toolbox {

// Key texts of the keys that end an edit, as `endKey` receives them.
inline constexpr std::string_view kKeyReturn{"\x0D", 1};
inline constexpr std::string_view kKeyEsc{"\x1B", 1};
inline constexpr std::string_view kKeyUp{"\x00\x48", 2};
inline constexpr std::string_view kKeyDown{"\x00\x50", 2};
inline constexpr std::string_view kKeyPgUp{"\x00\x49", 2};
inline constexpr std::string_view kKeyPgDn{"\x00\x51", 2};

// Edits a field of `width` columns at the cursor, starting from `text` cut
// or filled with blanks to the width, in cyan; ends on Return, Esc, Up,
// Down, PgUp or PgDn, redraws the field in white, leaves the cursor hidden
// behind it and returns the field without trailing blanks.
// `endKey` receives every key read and holds the ending key at the end.
// Keys: Left, Right (by whole characters), Home, End (behind the last
// non-blank), Ins (insert, the start, or overwrite), Del, BS; any key text
// not less than a blank is typed; every other key is ignored.
// `inputMode`: -2 or less, input method off and only single-byte
// characters (typed ones converted ToHalfWidth); -1, the same with the
// input method on; 0, anything, the input method untouched; 1, input method
// off and only double-byte characters (converted ToFullWidth); 2 or more,
// the same with the input method on.
// Raises 5 when the field would pass column 79 (width + cursor column above
// 80; nothing is drawn then) or the width is below 1; errors of
// SetInputMethod pass through.
//   cursor at column 1, EditLine("abc", 5, key, 0) with Return at once:
//   "abc", key == "\r"
shiftjis::Text EditLine(const shiftjis::Text& text, int width,
                        shiftjis::Text& endKey, int inputMode);

}  // namespace toolbox

#endif  // TOOLBOX_EDIT_LINE_H_
