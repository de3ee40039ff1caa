#ifndef HOST_TERMINFO_H_
#define HOST_TERMINFO_H_

// What the terminfo database says about a terminal type, read from its
// compiled entry without a curses library.

#include <string>

namespace host {

// True when a terminal of type `term` can place its cursor (the entry has
// cursor addressing, "cup"). False for an empty type and for one whose entry
// lacks it, as "dumb" does. A type with no entry found counts as able, since
// nearly every terminal in use speaks the ANSI sequences; "dumb" always
// counts as unable. Entries are looked up as curses does: $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS, then /etc/terminfo, /lib/terminfo and
// /usr/share/terminfo. A type that holds a slash names no entry.
bool TerminalCanPlaceCursor(const std::string& term);

}  // namespace host

#endif  // HOST_TERMINFO_H_
