#ifndef PLATFORM_COMMAND_TAIL_H_
#define PLATFORM_COMMAND_TAIL_H_

// The command tail: the text that followed the program's name on its command
// line, in Shift JIS, without the ending carriage return.

#include <string>

namespace platform {

std::string CommandTail();

// Sets what CommandTail gives (the start-up code, and tests).
void SetCommandTail(const std::string& tail);

}  // namespace platform

#endif  // PLATFORM_COMMAND_TAIL_H_
