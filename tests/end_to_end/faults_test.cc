// Whole runs of the utility with one file-system call failed or acted on:
// for every call of a run in turn, a full disk, an I/O error and a refusal.
// Each run is a child process of its own, so that nothing one run keeps
// (open files, the directory it holds) reaches the next.

#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "dos/command_tail.h"
#include "pc98/console.h"
#include "tests/support/posix/file_attributes.h"
#include "tests/support/posix/system_call_double.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "utility/run_driver.h"

namespace {

namespace fs = std::filesystem;
using test_support::FileExists;
using test_support::ReadFileBytes;
using test_support::SystemCall;
using test_support::SystemCallDouble;
using test_support::WriteFileBytes;

// How a run in a child process ended.
struct Outcome {
  int status = -1;
  long failed = 0;  // calls the double failed
  long calls = 0;   // calls it saw
  char failed_call[24] = {};
};

// Runs the utility in a child process in the current directory, with the
// command tail `tail`, console answers `lines` and the double's `decide`.
Outcome RunInChild(const std::string& tail,
                   const std::vector<std::string>& lines,
                   const SystemCallDouble::Decide& decide) {
  int report[2];
  if (pipe(report) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    Outcome outcome;
    {
      test_support::ScriptedConsole console;
      for (const std::string& line : lines) {
        console.QueueLine(line);
        console.QueueKey("y");
      }
      pc98::InstallConsole(&console);
      dos::SetCommandTail(tail);
      std::string failed_call;
      SystemCallDouble calls([&](const SystemCall& call) {
        int error = decide(call);
        if (error != 0 && failed_call.empty()) {
          failed_call = call.name;
        }
        return error;
      });
      outcome.status = utility::Run();
      outcome.failed = calls.failed();
      outcome.calls = static_cast<long>(calls.calls().size());
      failed_call.copy(outcome.failed_call, sizeof outcome.failed_call - 1);
      pc98::InstallConsole(nullptr);
    }
    ssize_t ignored = write(report[1], &outcome, sizeof outcome);
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  Outcome outcome;
  ssize_t got = read(report[0], &outcome, sizeof outcome);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(got, static_cast<ssize_t>(sizeof outcome)) << "child died";
  return outcome;
}

constexpr char kOld[] = "a1\r\nxa\r\n";
constexpr char kNew[] = "b1\r\nxb\r\n";
constexpr char kOldBackup[] = "an older backup\r\n";
constexpr char kPairs[] = "a\r\nb\r\n\r\n\r\n";
constexpr char kOldPairs[] = "earlier\r\npairs\r\n\r\n\r\n";

TEST(TargetChangedDuringTheRun, StopsWith70AndKeepsTheChange) {
  test_support::InTempDir dir;
  WriteFileBytes("t.txt", kOld);
  WriteFileBytes("p.prs", kPairs);
  bool pass_started = false;
  bool appended = false;
  // Another program appends a line once the pass has read the target: at
  // the pass's end, when it closes its files.
  Outcome outcome =
      RunInChild("/Fp.prs t.txt", {}, [&](const SystemCall& call) {
        const std::string name = call.name;
        if (name == "open" && call.path == "OKIKAERU.$$$") {
          pass_started = true;
        } else if (pass_started && !appended && name == "close") {
          appended = true;
          std::ofstream("t.txt", std::ios::app | std::ios::binary)
              << "added\r\n";
        }
        return 0;
      });
  EXPECT_EQ(outcome.status, 70);
  EXPECT_EQ(ReadFileBytes("t.txt"), std::string(kOld) + "added\r\n");
  EXPECT_TRUE(FileExists("OKIKAERU.$$$"));
  EXPECT_FALSE(FileExists("OKIKAERU.ORG"));
}

TEST(TargetReplacedDuringTheCommit,
     TheOtherFileIsNeverLostNorTakenForTheBackup) {
  // Another program renames a file of its own over the target at one moment
  // after the pass has begun: every call from there on, in turn.
  const std::string theirs = "their file\r\n";
  for (bool two_names : {false, true}) {
    for (long moment = 1;; ++moment) {
      SCOPED_TRACE(std::string(two_names ? "two names" : "one name") +
                   ", moment " + std::to_string(moment));
      test_support::InTempDir dir;
      WriteFileBytes("t.txt", kOld);
      WriteFileBytes("p.prs", kPairs);
      if (two_names) {
        fs::create_hard_link("t.txt", "other");
      }
      // Written now and renamed over the target in the child, so that its
      // absence afterwards tells that the moment came.
      WriteFileBytes("theirs.tmp", theirs);
      bool pass_started = false;
      long after = 0;
      Outcome outcome =
          RunInChild("/Fp.prs t.txt", {}, [&](const SystemCall& call) {
            if (std::string(call.name) == "open" &&
                call.path == "OKIKAERU.$$$") {
              pass_started = true;
            }
            if (pass_started && ++after == moment) {
              fs::rename("theirs.tmp", "t.txt");
            }
            return 0;
          });
      const bool replaced = !FileExists("theirs.tmp");
      if (!replaced) {
        break;  // the run had ended before this moment
      }
      EXPECT_EQ(ReadFileBytes("t.txt"), theirs) << "their file lost";
      EXPECT_NE(ReadFileBytes("OKIKAERU.ORG"), theirs);
      EXPECT_THAT(outcome.status, ::testing::AnyOf(0, 70));
      if (outcome.status == 70) {
        EXPECT_EQ(ReadFileBytes("OKIKAERU.$$$"), kNew);
      }
      if (two_names) {
        EXPECT_THAT(ReadFileBytes("other"), ::testing::AnyOf(kOld, kNew));
      }
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

TEST(DirectoryFlush, FailureRaises57BeforeTheTargetIsReplaced) {
  test_support::InTempDir dir;
  WriteFileBytes("t.txt", kOld);
  WriteFileBytes("p.prs", kPairs);
  Outcome outcome = RunInChild("/Fp.prs t.txt", {}, [](const SystemCall& call) {
    return std::string(call.name) == "fsync" &&
                   test_support::IsDirectory(call.fd)
               ? EIO
               : 0;
  });
  EXPECT_EQ(outcome.status, 57);
  EXPECT_EQ(outcome.failed, 1);
  EXPECT_EQ(ReadFileBytes("t.txt"), kOld);
  EXPECT_EQ(ReadFileBytes("OKIKAERU.$$$"), kNew);
}

int NumberFor(int errno_value) {
  switch (errno_value) {
  case ENOSPC:
    return 61;
  case EACCES:
    return 75;
  default:
    return 57;
  }
}

struct Job {
  const char* label;
  std::string tail;
  std::vector<std::string> lines;
  bool second_name;  // the target has another name: written in place
  bool restore;
  bool access_list = false;  // the target has an access list, an attribute
  // Begins with the mark of an in-place rewrite that failed at its end,
  // the target then torn: the run must finish it first.
  bool marked = false;
  std::string dir = "";  // the target's directory, when not the current one
};

constexpr char kTorn[] = "b1\r\nxa\r\n";

// What the access-list job's target was given, to be kept exactly.
struct Attributes {
  fs::perms mode;
  std::map<std::string, std::string> extended;
  bool operator==(const Attributes&) const = default;
};

Attributes AttributesOf(const std::string& path) {
  return {fs::status(path).permissions(), test_support::Attributes(path)};
}

Attributes prepared;

// Where the job's target lies.
std::string TargetPath(const Job& job) {
  return job.dir.empty() ? "t.txt" : job.dir + "/t.txt";
}

// Sets up the job's files in the current directory.
void Prepare(const Job& job) {
  if (!job.dir.empty()) {
    fs::create_directory(job.dir);
  }
  WriteFileBytes(TargetPath(job), kOld);
  WriteFileBytes("OKIKAERU.ORG", kOldBackup);
  if (!job.lines.empty()) {
    WriteFileBytes("OKIKAERU.PRS", kOldPairs);
    return;
  }
  WriteFileBytes("p.prs", kPairs);
  if (job.second_name) {
    fs::create_hard_link(TargetPath(job), "other");
  }
  if (job.access_list) {
    fs::permissions("t.txt", fs::perms(0640));
    EXPECT_TRUE(test_support::GiveNamedUserAccess("t.txt", 1, 6));
    EXPECT_TRUE(test_support::SetAttribute("t.txt", "user.note", "x"));
    prepared = AttributesOf("t.txt");
    EXPECT_EQ(prepared.extended.size(), 2u);
  }
  if (job.marked) {
    Outcome failed =
        RunInChild("/Fp.prs t.txt", {}, [](const SystemCall& call) {
          return std::string(call.name) == "ftruncate" ? EIO : 0;
        });
    EXPECT_EQ(failed.status, 57);
    EXPECT_TRUE(FileExists("OKIKAERU.MRK"));
    test_support::OverwriteInPlace("t.txt", kTorn);
  }
}

// Checks what a job left: done whole, or failed with the fault's number and
// nothing lost; either way no file but its own touched and no stray left.
void CheckAfter(const Job& job, const Outcome& outcome) {
  const std::string target = ReadFileBytes(TargetPath(job));
  const std::string backup = ReadFileBytes("OKIKAERU.ORG");
  std::vector<std::string> allowed = {"OKIKAERU.$$$", "OKIKAERU.ORG", "t.txt"};
  if (!job.dir.empty()) {
    allowed.push_back(job.dir);
    EXPECT_EQ(test_support::EntryNames(job.dir),
              std::vector<std::string>{"t.txt"});
  }
  if (job.lines.empty()) {
    allowed.push_back("p.prs");
    EXPECT_EQ(ReadFileBytes("p.prs"), kPairs);
  } else {
    allowed.push_back("OKIKAERU.PRS");
    // The pairs typed in are saved whole or not at all.
    const std::string pairs = ReadFileBytes("OKIKAERU.PRS");
    EXPECT_TRUE(pairs == kOldPairs || pairs == kPairs) << pairs;
  }
  if (job.second_name) {
    allowed.push_back("other");
    EXPECT_TRUE(fs::equivalent("t.txt", "other"));
  }
  // A failed in-place write leaves its mark, which the next run settles.
  allowed.push_back("OKIKAERU.MRK");
  for (const std::string& name : test_support::EntryNames(".")) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end())
        << "stray " << name;
  }
  if (job.access_list) {
    EXPECT_TRUE(AttributesOf("t.txt") == prepared);
  }
  if (FileExists("OKIKAERU.MRK")) {
    // The target may be torn; its whole text waits in the mark's source,
    // and the next run finishes it.
    EXPECT_EQ(job.restore ? backup : ReadFileBytes("OKIKAERU.$$$"),
              job.restore ? kOldBackup : kNew);
    const Outcome next =
        RunInChild(job.tail, job.lines, [](const SystemCall&) { return 0; });
    EXPECT_EQ(next.status, 0);
    EXPECT_FALSE(FileExists("OKIKAERU.MRK"));
    EXPECT_EQ(ReadFileBytes("t.txt"), job.restore ? kOldBackup : kNew);
    return;
  }
  if (job.restore) {
    EXPECT_EQ(backup, kOldBackup);
    EXPECT_TRUE(target == kOld || target == kOldBackup) << target;
    if (outcome.status == 0) {
      EXPECT_EQ(target, kOldBackup);
    }
    return;
  }
  EXPECT_TRUE(target == kOld || target == kNew) << target;
  EXPECT_TRUE(backup == kOldBackup || backup == kOld ||
              (job.marked && backup == kNew))
      << backup;
  if (target == kNew && !job.marked) {
    // The backup existed before the target was touched.
    EXPECT_EQ(backup, kOld);
  }
  if (outcome.status == 0) {
    EXPECT_EQ(target, kNew);
    EXPECT_FALSE(FileExists("OKIKAERU.$$$"));
  }
  if (!job.lines.empty() && FileExists("OKIKAERU.PRS") && target == kNew) {
    EXPECT_EQ(ReadFileBytes("OKIKAERU.PRS"), kPairs);
  }
}

// A target of more stretches than the threads of the pass hold at once,
// each read by a thread for itself: a failed read ends the run with its
// number, whichever stretch it falls in.
TEST(FailedCall, ReadOfAStretchEndsTheRunWithItsNumber) {
  std::string old_text;
  for (int n = 0; n < 120000; ++n) {
    old_text += "line " + std::to_string(n) + " of a\r\n";
  }
  for (long at : {1, 2, 3, 7}) {
    for (int errno_value : {EIO, ENOMEM}) {
      SCOPED_TRACE("read " + std::to_string(at) + ", errno " +
                   std::to_string(errno_value));
      test_support::InTempDir dir;
      WriteFileBytes("t.txt", old_text);
      WriteFileBytes("p.prs", kPairs);
      long reads = 0;
      const Outcome outcome =
          RunInChild("/Fp.prs t.txt", {}, [&](const SystemCall& call) {
            return std::string(call.name) == "pread" && ++reads == at
                       ? errno_value
                       : 0;
          });
      if (outcome.failed == 0) {
        ADD_FAILURE() << "no stretch read by itself";
        continue;
      }
      EXPECT_EQ(outcome.status, errno_value == EIO ? 57 : 7);
      EXPECT_EQ(ReadFileBytes("t.txt"), old_text);
      EXPECT_FALSE(FileExists("OKIKAERU.ORG"));
    }
  }
}

// The whole runs whose every call is failed in turn.
const Job kJobs[] = {
    {"rewrite, pairs from a file", "/Fp.prs t.txt", {}, false, false},
    {"rewrite in place, the target of two names",
     "/Fp.prs t.txt",
     {},
     true,
     false},
    {"rewrite, the target with an access list",
     "/Fp.prs t.txt",
     {},
     false,
     false,
     true},
    {"rewrite that finds a mark",
     "/Fp.prs t.txt",
     {},
     true,
     false,
     false,
     true},
    {"rewrite, pairs typed in", "t.txt", {"a", "b"}, false, false},
    {"restore", "/B t.txt", {}, false, true},
    {"restore in place, the target of two names", "/B t.txt", {}, true, true},
    // The names are upper-cased, so each component is found by reading
    // its directory: the current one for SUB, then sub for T.TXT.
    {"rewrite, the target in a directory",
     "/Fp.prs sub\\t.txt",
     {},
     false,
     false,
     false,
     false,
     "sub"},
};

// One job, failed with one errno value at each of its calls in turn; the
// jobs and the values are separate tests so that they run side by side.
class EveryCallFailedInTurn
    : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(EveryCallFailedInTurn, EndsWithItsNumberOrIsPassedOverNothingLost) {
  const Job& job = kJobs[std::get<0>(GetParam())];
  const int errno_value = std::get<1>(GetParam());
  long injected = 0;
  std::map<std::string, int> absorbed;
  std::map<std::string, int> ended;
  for (long at = 1;; ++at) {
    SCOPED_TRACE(std::string(job.label) + ", errno " +
                 std::to_string(errno_value) + ", call " + std::to_string(at));
    test_support::InTempDir dir;
    Prepare(job);
    Outcome outcome = RunInChild(job.tail, job.lines,
                                 test_support::FailCall(at, errno_value));
    if (outcome.failed == 0) {
      EXPECT_EQ(outcome.status, 0);
      CheckAfter(job, outcome);
      break;
    }
    ++injected;
    if (outcome.status == 0) {
      // A failure the run may pass over: a hint, or a way with a fallback.
      ++absorbed[outcome.failed_call];
    } else {
      ++ended[outcome.failed_call];
      EXPECT_EQ(outcome.status, NumberFor(errno_value))
          << "failed " << outcome.failed_call;
    }
    CheckAfter(job, outcome);
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  if (!job.dir.empty()) {
    // A name given in another case than the file's is found by reading its
    // directory, and a failed read ends the run with its number.
    EXPECT_GT(ended["opendir"], 0);
    EXPECT_GT(ended["readdir"], 0);
  }
  ::testing::Test::RecordProperty("faults_injected",
                                  static_cast<int>(injected));
  int passed_over = 0;
  for (const auto& entry : absorbed) {
    passed_over += entry.second;
  }
  std::printf("faults injected: %ld; passed over: %d, by call:", injected,
              passed_over);
  for (const auto& [call, count] : absorbed) {
    std::printf(" %s %d", call.c_str(), count);
  }
  std::printf("\n");
}

std::string ErrnoName(int errno_value) {
  switch (errno_value) {
  case ENOSPC:
    return "FullDisk";
  case EIO:
    return "IoError";
  default:
    return "Refusal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    WholeRuns, EveryCallFailedInTurn,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kJobs)),
                       ::testing::Values(ENOSPC, EIO, EACCES)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, int>>& info) {
      return "Job" + std::to_string(std::get<0>(info.param)) +
             ErrnoName(std::get<1>(info.param));
    });

}  // namespace
