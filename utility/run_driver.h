#ifndef UTILITY_RUN_DRIVER_H_
#define UTILITY_RUN_DRIVER_H_

#include "utility/options.h"

namespace utility {

// One whole run of the utility over the installed console and the command
// tail: the trap armed first, the screen cleared, the switches read, then
// the restore, or the pairs, the line pass and the commit. A command line
// that names no file to rewrite, or more than one (words past the third
// count for this), is refused before anything is written, with exit status
// 2. The error report waits for its answer only where `answers_typed`.
// What the run has to say on standard error is left in StandardErrorLines.
// Returns the exit status: 0, 2, or the number of the error that ended the
// run in the report.
int Run(const Options& options = Options(), bool answers_typed = true);

// Says on standard error which long options of `options` the program does
// not know, and the short usage. Returns 2, the exit status of a refused
// command line. For main, before the console is opened: nothing is done.
int RefuseUnknownOptions(const Options& options);

// Ends the run: every file closed. Raises what closing raises.
[[noreturn]] void EndRun();

// Ends the run the same way with exit status `status`: a run that could
// not do what was asked and has said why on standard error (2 for a
// command line or a file it refuses).
[[noreturn]] void EndRunWithStatus(int status);

}  // namespace utility

#endif  // UTILITY_RUN_DRIVER_H_
