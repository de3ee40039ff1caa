#ifndef UTILITY_RUN_VALUES_H_
#define UTILITY_RUN_VALUES_H_

// The values a run keeps from start to end.

#include <vector>

#include "shiftjis/text.h"

namespace utility {

// The search/replacement pairs: pair i is SearchTexts[i] with
// ReplacementTexts[i]; pairs 0 to LastPair are in use.
struct PairLists {
  std::vector<shiftjis::Text> SearchTexts;
  std::vector<shiftjis::Text> ReplacementTexts;
};

inline shiftjis::Text TargetName;
inline shiftjis::Text PairFileName;
inline PairLists PairTable;
inline int LastPair = -1;

// The file a failure is about where that is not the target: the pair file
// while the pairs are read from it; empty otherwise.
inline shiftjis::Text StepFileName;

// The lines for standard error, in Shift JIS and without "okikaeru: ", to
// be said in order once the console has given the terminal back: a terminal
// console would draw over a line written while it holds the screen, and the
// error report's line is to follow the report's answer.
inline std::vector<shiftjis::Text> StandardErrorLines;

// File numbers of the phases.
inline constexpr int kInputFile = 1;
inline constexpr int kOutputFile = 2;

// The fixed file names.
inline constexpr char kPairFileName[] = "OKIKAERU.PRS";
inline constexpr char kTemporaryFileName[] = "OKIKAERU.$$$";
inline constexpr char kBackupFileName[] = "OKIKAERU.ORG";

// Sets every run value back to its start (a new run; tests).
void ResetRunValues();

}  // namespace utility

#endif  // UTILITY_RUN_VALUES_H_
