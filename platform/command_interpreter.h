#ifndef PLATFORM_COMMAND_INTERPRETER_H_
#define PLATFORM_COMMAND_INTERPRETER_H_

// The system's command interpreter. There is no external one: the commands
// are carried out in process, and no name is ever handed to a shell.

#include <string>
#include <vector>

namespace platform {

// Carries out one command given as its words, the first being the command's
// name ("COPY", source, destination). Each word is used exactly as given: a
// name holding blanks stays one name. Shows the command's messages on the
// console and gives its result: 0 when it succeeded, else the error number
// that fits the cause (53 source missing, 61 disk full, 70 read-only, ...).
// An unknown command gives 5.
//
// COPY replaces its destination whole or not at all (written beside it,
// flushed, renamed over it, permission bits kept). A destination that is a
// symbolic link is written at the file it names, and stays a link, unless
// the name is one of the work files (below).
int ExecuteCommand(const std::vector<std::string>& words);

// Names of the program's own work files (Shift JIS, as given to
// ExecuteCommand). A COPY to one of them replaces a symbolic link that stands
// at the name instead of writing through it, and a COPY from one of them may
// hand its data over by a hard link, as the file is deleted right after.
void SetWorkFileNames(const std::vector<std::string>& names);

}  // namespace platform

#endif  // PLATFORM_COMMAND_INTERPRETER_H_
