#ifndef HOST_CONSOLE_LINE_EDITOR_H_
#define HOST_CONSOLE_LINE_EDITOR_H_

// The console's own line input over the screen model: the line is typed at
// the cursor and may run on over the following rows. Keys: a character is
// inserted at the cursor; BS deletes the character left of the cursor, DEL the
// one at it; left and right step over whole characters; HOME and HELP (End)
// go to the start and the end; ESC empties the line; RETURN ends it. Other
// keys change nothing. A double-byte character is always erased and stepped
// over whole.

#include <functional>
#include <string>

#include "pc98/screen_model.h"

namespace host {

// The longest line taken, in bytes; a character that would pass it is refused.
inline constexpr int kConsoleLineLimit = 254;

// Reads one line. `next_key` gives the next key text and blocks until there
// is one; it gives the empty text at the end of input, which ends the line as
// it stands. `show` is called after each change of the model, so a terminal
// can mirror it. Gives the line in Shift JIS without a line end; the cursor
// is then at column 1 of the row after the line.
std::string EditConsoleLine(pc98::ScreenModel& model,
                            const std::function<std::string()>& next_key,
                            const std::function<void()>& show);

}  // namespace host

#endif  // HOST_CONSOLE_LINE_EDITOR_H_
