#include "utility/run_driver.h"

#include <new>
#include <string>
#include <vector>

#include "dos/command_interpreter.h"
#include "dos/command_tail.h"
#include "dos/file_services.h"
#include "dos/run_locks.h"
#include "error/error.h"
#include "host/encoding.h"
#include "pc98/console.h"
#include "toolbox/split_command_line.h"
#include "utility/commit.h"
#include "utility/error_report.h"
#include "utility/error_texts.h"
#include "utility/line_pass.h"
#include "utility/messages.h"
#include "utility/pairs.h"
#include "utility/preview.h"
#include "utility/refusals.h"
#include "utility/run_values.h"
#include "utility/standard_error.h"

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

// The splitter keeps the command line's first 20 words.
constexpr int kLastWord = 20;

bool IsSwitch(const Text& word) {
  return !word.empty() && word[0] == toolbox::kSwitchMarker;
}

bool NamesFile(const Text& word) {
  return !IsSwitch(word) && !shiftjis::TrimRight(word).empty();
}

// A switch word with its switch character in place of the marker. The
// splitter keeps no trace of which of the two began it; a command line that
// holds only one of them tells.
Text Shown(const Text& word) {
  const std::string tail = dos::CommandTail();
  const bool hyphens_only = tail.find('/') == std::string::npos &&
                            tail.find('-') != std::string::npos;
  return (hyphens_only ? "-" : "/") + word.substr(1);
}

// The words, each after a blank.
Text Listed(const std::vector<Text>& words) {
  Text listed;
  for (const Text& word : words) {
    listed += " " + word;
  }
  return listed;
}

void Say(const Text& line) {
  StandardErrorLines.push_back(line);
}

// One backup per directory cannot keep the old text of several targets;
// and only one of them would be rewritten, the rest passed over unsaid.
void RefuseSeveralTargets(const Text (&words)[4]) {
  std::vector<Text> named;
  bool bare_pair_switch = false;
  for (int n = 1; n <= kLastWord; ++n) {
    const Text word = n <= 3 ? words[n] : toolbox::SplitCommandLine(n);
    if (NamesFile(word)) {
      named.push_back(word);
    } else if (word == Text{toolbox::kSwitchMarker, 'F'}) {
      bare_pair_switch = true;
    }
  }
  if (named.size() <= 1) {
    return;
  }
  Say(InLocale(messages::kSeveralTargets) + Listed(named));
  if (bare_pair_switch) {
    Say(InLocale(messages::kPairFileRightAfter));
  }
  Say(InLocale(messages::kOneBackup));
  EndRunWithStatus(2);
}

// Such a run would end at once without a word, and a Linux user's path
// that begins with a slash is read as switches.
[[noreturn]] void RefuseNoTarget(const Text (&words)[4]) {
  std::vector<Text> switches;
  for (int n = 1; n <= 3; ++n) {
    if (IsSwitch(words[n])) {
      switches.push_back(Shown(words[n]));
    }
  }
  if (switches.empty()) {
    Say(InLocale(messages::kNoTarget));
  } else {
    Say(InLocale(messages::kNoTarget) +
        Text(InLocale(messages::kReadAsSwitches)) + Listed(switches));
    Say(InLocale(messages::kSwitchHint));
  }
  for (int n = 4; n <= kLastWord; ++n) {
    const Text word = toolbox::SplitCommandLine(n);
    if (NamesFile(word)) {
      Say(InLocale(messages::kPastTheThird) + Listed({word}));
      break;
    }
  }
  Say(InLocale(messages::kShortUsage));
  EndRunWithStatus(2);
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
    if (IsSwitch(words[n])) {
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
  // Before anything is written; the messages are said once the console has
  // given the terminal back, so a cleared screen never hides them.
  RefuseSeveralTargets(words);
  if (TargetName.empty()) {
    RefuseNoTarget(words);
  }
  // Runs in one directory share its work files: one at a time.
  dos::HoldWorkDirectory();
  RefuseWorkFileTarget(pair_file_word == 0 && restore_word == 0);
  // And runs on one file, from anywhere: one at a time.
  dos::HoldFile(TargetName);
  dos::SettleInterruptedCopies(TargetName, restore_word != 0);
  if (restore_word != 0) {
    if (options.dry_run) {
      ShowRestorePreview();
    }
    RestoreBackup();
  }
  if (pair_file_word != 0) {
    const Text& word = words[pair_file_word];
    PairFileName = word.size() > 2 ? word.substr(2) : Text(kPairFileName);
    StepFileName = PairFileName;
    LoadPairs(options);
    StepFileName.clear();
  } else {
    EnterPairs(!options.dry_run);
  }
  StampTarget();
  const LinePassResult pass = RunLinePass();
  if (pass.encoding != Encoding::kShiftJis && !options.any_encoding) {
    // Refused before the commit: no backup, and no rewritten text kept.
    dos::DeleteFile(kTemporaryFileName);
    RefuseEncoding(TargetName, pass.encoding);
  }
  if (options.dry_run) {
    ShowPreview(pass.counts);
  }
  CommitResult();
  if (options.verbose) {
    ShowPairCounts(pass.counts);
  }
  EndRun();
}

}  // namespace

void ResetRunValues() {
  TargetName.clear();
  PairFileName.clear();
  PairTable = PairLists();
  LastPair = -1;
  StepFileName.clear();
  StandardErrorLines.clear();
}

void EndRun() {
  EndRunWithStatus(0);
}

void EndRunWithStatus(int status) {
  dos::CloseAllFiles();
  throw RunEnded{status};
}

int RefuseUnknownOptions(const Options& options) {
  Text unknown;
  for (const std::string& word : options.unknown) {
    unknown += " " + host::FromHost(word);
  }
  SayOnStandardError(InLocale(messages::kUnknownOption) + unknown);
  SayOnStandardError(InLocale(messages::kShortUsage));
  return 2;
}

int Run(const Options& options, bool answers_typed) {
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
    status = ErrorReport(number, answers_typed);
  } catch (const error::Error& error) {
    status = LastResortReport(error.number());
  } catch (const std::bad_alloc&) {
    status = LastResortReport(error::kOutOfTextSpace);
  }
  dos::ReleaseWorkDirectory();
  return status;
}

}  // namespace utility
