#include "utility/commit.h"

#include "dos/command_interpreter.h"
#include "dos/file_services.h"
#include "error/error.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr std::size_t kMaxCommandLine = 124;

// The target as the line pass found it.
dos::FileStamp target_as_read;

void RunOrRaise(const std::vector<Text>& words) {
  int result = RunCommand(words);
  if (result != 0) {
    error::Raise(result);
  }
}

}  // namespace

int RunCommand(const std::vector<Text>& words) {
  Text line;
  for (const Text& word : words) {
    line += (line.empty() ? "" : " ") + word;
  }
  // "/C ", the line and a CR must fit the 128-byte command tail.
  if (line.size() > kMaxCommandLine) {
    error::Raise(error::kArgumentOutOfRange);
  }
  // The interpreter takes the words themselves, so a name is never re-split.
  return dos::ExecuteCommand(words);
}

void StampTarget() {
  target_as_read = dos::StampOf(TargetName);
}

void CommitResult() {
  // Another program's change since the pass read the target would be lost.
  if (dos::StampOf(TargetName) != target_as_read) {
    error::Raise(error::kWriteProtected);
  }
  // The commit renames a new file over the target, so the backup may keep
  // the target's own data instead of a copy of it; and the temporary file is
  // deleted right after the commit has copied it.
  dos::SetReplacedFileNames({TargetName});
  dos::SetHandOverFileNames({kTemporaryFileName});
  // Both copies take the file that was read, or none: not another file
  // given its name since.
  dos::ExpectFileStamp(TargetName, target_as_read);
  RunOrRaise({"COPY", TargetName, kBackupFileName});
  RunOrRaise({"COPY", kTemporaryFileName, TargetName});
  dos::DeleteFile(kTemporaryFileName);
}

void RestoreBackup() {
  RunOrRaise({"COPY", kBackupFileName, TargetName});
  EndRun();
}

}  // namespace utility
