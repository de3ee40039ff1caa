#ifndef HOST_HOST_CONSOLE_H_
#define HOST_HOST_CONSOLE_H_

#include <memory>

#include "pc98/console.h"

namespace host {

// The console for this process: the terminal console when standard input and
// standard output are both terminals and the terminal type ($TERM) can place
// the cursor, else the stream console over them (told when the terminal
// already echoes each line typed). With `output_is_data`, standard output
// carries what the run makes and nothing of the console: standard error
// stands in for it, so the console is on the terminal where standard error
// is one, and the stream console writes to standard error otherwise.
// Call after setlocale(LC_ALL, ""). Raises 57 when the terminal cannot be
// taken over.
std::unique_ptr<pc98::ConsoleDevice> OpenHostConsole(
    bool output_is_data = false);

}  // namespace host

#endif  // HOST_HOST_CONSOLE_H_
