#ifndef HOST_ENCODING_H_
#define HOST_ENCODING_H_

// Conversion between the system's Shift JIS (CP932) and the host's codeset,
// the codeset of the current locale. A C or POSIX locale counts as UTF-8; a
// Shift JIS locale passes bytes through. Call setlocale first.

#include <string>
#include <string_view>

namespace host {

// The name of the host codeset; "UTF-8" for a C or POSIX locale.
std::string HostCodeset();

// True when the host codeset is Shift JIS itself, so no conversion happens.
bool HostIsShiftJis();

// Shift JIS to the host codeset. A byte or character that has no form there
// becomes `stand_in`; an empty stand_in keeps the byte as it is.
std::string ToHost(std::string_view sjis, std::string_view stand_in = {});

// The host codeset to Shift JIS. A byte or character that has no form in
// Shift JIS becomes `stand_in`; an empty stand_in keeps the byte as it is.
std::string FromHost(std::string_view host, std::string_view stand_in = {});

}  // namespace host

#endif  // HOST_ENCODING_H_
