#ifndef UTILITY_STANDARD_ERROR_H_
#define UTILITY_STANDARD_ERROR_H_

// What a Linux user reads on standard error beside the console's own texts:
// one line per thing to say, "okikaeru: " first, in the language of the
// locale.

#include <string>
#include <string_view>

namespace utility {

// True when the locale's messages are Japanese (LC_ALL, LC_MESSAGES or
// LANG, the first that is set, begins with "ja").
bool JapaneseLocale();

// Writes "okikaeru: " and the line, given in Shift JIS, to standard error in
// the locale's codeset, and a line end. Raises nothing: standard error
// may be closed.
void SayOnStandardError(std::string_view sjis_line);

}  // namespace utility

#endif  // UTILITY_STANDARD_ERROR_H_
