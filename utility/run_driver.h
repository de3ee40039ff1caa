#ifndef UTILITY_RUN_DRIVER_H_
#define UTILITY_RUN_DRIVER_H_

#include "utility/options.h"

namespace utility {

// One whole run of the utility over the installed console and the command
// tail: the trap armed first, the screen cleared, the switches read, then
// the restore, or the pairs, the line pass and the commit. Returns the exit
// status: 0, or the number of the error that ended the run in the report.
int Run(const Options& options = Options());

// Ends the run: every file closed. Raises what closing raises.
[[noreturn]] void EndRun();

// Ends the run the same way with exit status `status`: a run that could
// not do what was asked and has said why on standard error (2 for a
// command line or a file it refuses).
[[noreturn]] void EndRunWithStatus(int status);

}  // namespace utility

#endif  // UTILITY_RUN_DRIVER_H_
