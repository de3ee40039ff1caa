#ifndef UTILITY_COMMIT_H_
#define UTILITY_COMMIT_H_

#include <vector>

#include "shiftjis/text.h"

namespace utility {

// Runs one command through the command interpreter: the words joined by
// blanks make the command line ("/C", a blank, the line and a CR form its
// tail), which may hold at most 124 bytes (5 otherwise, before anything
// runs). Gives the command's result: 0, or the number of what failed.
int RunCommand(const std::vector<shiftjis::Text>& words);

// Notes the target as it is now: which file, its size and when it was last
// written. Called before the line pass reads it. Raises 53 or 76 when it is
// not there.
void StampTarget();

// Copies the target to "OKIKAERU.ORG", then "OKIKAERU.$$$" over the target,
// and deletes "OKIKAERU.$$$"; the run's end is the caller's. Neither copy moves
// data where the file system allows: the backup takes the target's old inode,
// the target the rewritten one (see SetReplacedFileNames and
// SetHandOverFileNames). A failed copy raises its number: after a failed backup
// the target is not replaced, and after a failed commit "OKIKAERU.$$$" stays,
// since it holds the only rewritten text. A target that is no longer as
// StampTarget found it (another program wrote it during the pass) raises 70
// before anything is copied.
void CommitResult();

// Copies "OKIKAERU.ORG" back over the target and ends the run. A copy that
// fails shows its message and raises its number; the target stays as it
// was.
void RestoreBackup();

}  // namespace utility

#endif  // UTILITY_COMMIT_H_
