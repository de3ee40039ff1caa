/*
 * Picks a terminal console when standard input and output are both terminals, and a stream console
 * when either is redirected.
 */
#include "platform/posix/host_console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/posix/stream_console.h"
#include "platform/posix/terminal_console.h"

namespace platform::posix {

std::unique_ptr<ConsoleDevice> OpenHostConsole() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    // Text still buffered by stdio goes out before the terminal console takes over the descriptor.
    std::fflush(stdout);
    return std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
  }
  return std::make_unique<StreamConsole>(stdin, stdout);
}

}  // namespace platform::posix
