#include "utility/run_driver.h"

#include <new>

#include "dos/command_interpreter.h"
#include "dos/file_services.h"
#include "error/error.h"
#include "pc98/console.h"
#include "toolbox/split_command_line.h"
#include "utility/commit.h"
#include "utility/error_report.h"
#include "utility/line_pass.h"
#include "utility/pairs.h"
#include "utility/refusals.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

// Thrown by EndRun to leave every phase at once; not an error.
struct RunEnded {
  int status = 0;
};

// A target that is one of this directory's work files would be written
// over by the run itself before it is read or copied: refused (64) before
// anything is written. The pair file counts only where typed pairs are
// saved to it.
void RefuseWorkFileTarget(bool pairs_typed) {
  for (const char* name : {kTemporaryFileName, kBackupFileName,
                           dos::kCopyMarkFileName, kPairFileName}) {
    if (name == kPairFileName && !pairs_typed) {
      continue;
    }
    if (dos::LeadsToEntryHere(TargetName, name)) {
      error::Raise(error::kBadFileName);
    }
  }
}

void RunPhases(const Options& options) {
  dos::SetWorkFileNames({kTemporaryFileName, kBackupFileName, kPairFileName,
                         dos::kCopyMarkFileName});
  int pair_file_word = 0;
  int restore_word = 0;
  Text words[4];
  pc98::ClearScreen();
  for (int n = 1; n <= 3; ++n) {
    words[n] = toolbox::SplitCommandLine(n);
    if (!words[n].empty() && words[n][0] == toolbox::kSwitchMarker) {
      char letter = words[n].size() > 1 ? words[n][1] : '\0';
      if (letter == 'F') {
        pair_file_word = n;
      } else if (letter == 'B') {
        restore_word = n;
      }
    } else if (!shiftjis::TrimRight(words[n]).empty()) {
      TargetName = words[n];
    }
  }
  if (TargetName.empty()) {
    EndRun();
  }
  // Runs in one directory share its work files: one at a time.
  dos::HoldWorkDirectory();
  RefuseWorkFileTarget(pair_file_word == 0 && restore_word == 0);
  // And runs on one file, from anywhere: one at a time.
  dos::HoldFile(TargetName);
  dos::SettleInterruptedCopies(TargetName, restore_word != 0);
  if (restore_word != 0) {
    RestoreBackup();
  }
  if (pair_file_word != 0) {
    const Text& word = words[pair_file_word];
    PairFileName = word.size() > 2 ? word.substr(2) : Text(kPairFileName);
    LoadPairs(options);
  } else {
    EnterPairs();
  }
  StampTarget();
  const Encoding encoding = RunLinePass();
  if (encoding != Encoding::kShiftJis && !options.any_encoding) {
    // Refused before the commit: no backup, and no rewritten text kept.
    dos::DeleteFile(kTemporaryFileName);
    RefuseEncoding(TargetName, encoding);
  }
  CommitResult();
}

}  // namespace

void ResetRunValues() {
  TargetName.clear();
  PairFileName.clear();
  PairTable = PairLists();
  LastPair = -1;
}

void EndRun() {
  EndRunWithStatus(0);
}

void EndRunWithStatus(int status) {
  dos::CloseAllFiles();
  throw RunEnded{status};
}

int Run(const Options& options) {
  ResetRunValues();
  int number = 0;
  try {
    RunPhases(options);
  } catch (const RunEnded& ended) {
    pc98::Console().Flush();
    dos::ReleaseWorkDirectory();
    return ended.status;
  } catch (const error::Error& error) {
    number = error.number();
  } catch (const std::bad_alloc&) {
    number = error::kOutOfTextSpace;
  }
  // The trap: the report never returns to the failed step. The work files
  // stay held until the report has closed them.
  int status;
  try {
    status = ErrorReport(number);
  } catch (const error::Error& error) {
    status = LastResortReport(error.number());
  } catch (const std::bad_alloc&) {
    status = LastResortReport(error::kOutOfTextSpace);
  }
  dos::ReleaseWorkDirectory();
  return status;
}

}  // namespace utility
