#ifndef DOS_COMMAND_TAIL_H_
#define DOS_COMMAND_TAIL_H_

// The command tail: the text that followed the program's name on its command
// line, in Shift JIS, without the ending carriage return.
// dos/command_line.h sets it from the program's arguments.

#include <string>

namespace dos {

std::string CommandTail();

// Sets what CommandTail gives (the start-up code, and tests).
void SetCommandTail(const std::string& tail);

}  // namespace dos

#endif  // DOS_COMMAND_TAIL_H_
