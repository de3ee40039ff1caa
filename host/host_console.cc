/*
 * Chooses the console once, from what the standard streams are at the call. Both input and the
 * chosen output must be terminals before $TERM is consulted; an unset $TERM counts as an empty
 * type.
 */
#include "host/host_console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/stream_console.h"
#include "host/terminal_console.h"
#include "host/terminfo.h"

namespace host {
namespace {

std::string TerminalType() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// A terminal in its usual cooked mode shows the line typed, its line end
// included.
bool InputIsEchoed() {
  termios modes{};
  return tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) &&
         (modes.c_lflag & ICANON);
}

}  // namespace

std::unique_ptr<pc98::ConsoleDevice> OpenHostConsole(bool output_is_data) {
  const int out_fd = output_is_data ? STDERR_FILENO : STDOUT_FILENO;
  std::FILE* const out = output_is_data ? stderr : stdout;
  bool terminal = isatty(STDIN_FILENO) && isatty(out_fd);
  if (terminal && TerminalCanPlaceCursor(TerminalType())) {
    // The terminal console gets the bare descriptor, so text still in the stdio buffer must go out
    // first or it would appear later, out of order.
    std::fflush(out);
    return std::make_unique<TerminalConsole>(STDIN_FILENO, out_fd);
  }
  return std::make_unique<StreamConsole>(stdin, out,
                                         terminal && InputIsEchoed());
}

}  // namespace host
