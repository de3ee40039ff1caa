#ifndef UTILITY_ERROR_REPORT_H_
#define UTILITY_ERROR_REPORT_H_

#include <string>

#include "shiftjis/text.h"

namespace utility {

// The utility's number format: a blank where a minus sign would stand, the
// digits, one blank. NumberText(53) is " 53 ", NumberText(-5) is "-5 ".
shiftjis::Text NumberText(long number);

// Reads an answer the way the console's number input does: blanks around an
// optional sign, digits, a decimal point and an exponent. Empty is 0. Gives
// false for anything else; sets `overflow` when the value is beyond single
// precision.
bool ParseNumber(const shiftjis::Text& answer, float& value, bool& overflow);

// The report: the error's number, the target's name, the acknowledgement
// prompt, with what the open files hold buffered written out before it;
// then every file is closed. The prompt waits for its answer only where
// `answers_typed`: a script's input holds lines meant for later commands.
// Also keeps ErrorLine(number) for standard error. Returns the exit status,
// the error's number. An error raised while it runs goes on to the caller.
int ErrorReport(int number, bool answers_typed = true);

// The report of an error that the trap could not take: the message text,
// where it happened; every file closed. Also keeps ErrorLine(number) for
// standard error. Returns the exit status. Raises nothing.
int LastResortReport(int number);

// The line for standard error of error `number`: the name of the file the
// failure is about (StepFileName, else TargetName), ": " and its
// ErrorMessage; the message alone while no target is chosen.
//   "NOPE.PRS: file not found (ERR=53)"
shiftjis::Text ErrorLine(int number);

}  // namespace utility

#endif  // UTILITY_ERROR_REPORT_H_
