// Real processes killed at every system call of a run (strace's fault
// injection delivers SIGKILL as the call is entered), and at moments spread
// over a run on a large file. After each kill nothing is lost: the target
// is wholly old or wholly new, the backup exists before the target is
// touched, the pairs typed in are saved whole or not at all, no other file
// changes; and a second run completes, leaving no stray file behind.
// Skipped where strace is missing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/posix/file_attributes.h"
#include "tests/support/posix/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

constexpr char kOld[] = "a1\r\nxa\r\n";
constexpr char kNew[] = "b1\r\nxb\r\n";
constexpr char kOldBackup[] = "an older backup\r\n";
constexpr char kPairs[] = "a\r\nb\r\n\r\n\r\n";
constexpr char kOldPairs[] = "earlier\r\npairs\r\n\r\n\r\n";

// Calls that only set up the process or its memory: a kill there is a kill
// before the run begins, already tried at its first file call.
const std::set<std::string> kNotFileCalls = {
    "mmap",   "mprotect",      "munmap",           "brk",
    "futex",  "rseq",          "set_robust_list",  "set_tid_address",
    "execve", "exit_group",    "arch_prctl",       "prlimit64",
    "getpid", "geteuid",       "getegid",          "getrandom",
    "umask",  "rt_sigaction",  "rt_sigprocmask",   "sigaltstack",
    "getuid", "getgid",        "gettid",           "madvise",
    "uname",  "clock_gettime", "sched_getaffinity"};

// The calls from the naming of a new file to the end of its rename.
const std::set<std::string> kStrayMoments = {"rename", "renameat2",
                                             "newfstatat", "unlink"};

std::string Rewritten(std::string text) {
  std::replace(text.begin(), text.end(), 'a', 'b');
  return text;
}

// How the mark of an in-place write begins; a new one may be a stray too.
constexpr char kMarkBegins[] = "okikaeru copy mark";
constexpr char kTorn[] = "b1\r\nxa\r\n";  // a new beginning, an old end

struct Job {
  const char* label;
  std::vector<std::string> args;
  bool second_name;  // the target has another name: written in place
  bool restore;
  bool access_list = false;  // the target has an access list, an attribute
  // Begins with the mark of an in-place rewrite that failed at its end,
  // the target then torn: the run must finish it first.
  bool marked = false;
  std::string input = "";  // the pairs typed in, or empty
};

void Prepare(const std::string& dir, const Job& job,
             const std::string& strace) {
  fs::create_directories(dir);
  WriteFileBytes(dir + "/t.txt", kOld);
  WriteFileBytes(dir + "/p.prs", kPairs);
  WriteFileBytes(dir + "/OKIKAERU.ORG", kOldBackup);
  if (job.second_name) {
    fs::create_hard_link(dir + "/t.txt", dir + "/other");
  }
  if (job.access_list) {
    fs::permissions(dir + "/t.txt", fs::perms(0640));
    EXPECT_TRUE(test_support::GiveNamedUserAccess(dir + "/t.txt", 1, 6));
    EXPECT_TRUE(test_support::SetAttribute(dir + "/t.txt", "user.note", "x"));
  }
  if (job.marked) {
    const std::vector<std::string> argv = {
        strace,        "-qq",
        "-o",          "/dev/null",
        "-e",          "trace=ftruncate",
        "-e",          "inject=ftruncate:error=EIO",
        OKIKAERU_PATH, "/Fp.prs",
        "t.txt"};
    EXPECT_EQ(test_support::RunProgram(argv, "", dir).status, 57);
    EXPECT_TRUE(fs::exists(dir + "/OKIKAERU.MRK"));
    test_support::OverwriteInPlace(dir + "/t.txt", kTorn);
  }
  if (!job.input.empty()) {
    WriteFileBytes(dir + "/OKIKAERU.PRS", kOldPairs);
  }
}

// The backup the job's run begins with.
std::string BackupBefore(const Job& job) {
  return job.marked ? kOld : kOldBackup;
}

// What is wrong with `dir` after a kill, or the empty text. Strays (new
// files of a copy killed as it renamed them) are counted, not wrong: the
// next run removes them. While a mark stands the target may be torn, but
// the text that finishes it must be whole.
std::string BrokenPromises(const std::string& dir, const Job& job,
                           int* strays) {
  std::string wrong;
  const std::string target = ReadFileBytes(dir + "/t.txt");
  const std::string backup = ReadFileBytes(dir + "/OKIKAERU.ORG");
  const bool marked = fs::exists(dir + "/OKIKAERU.MRK");
  if (ReadFileBytes(dir + "/p.prs") != kPairs) {
    wrong += " pair file changed;";
  }
  if (job.second_name && !fs::equivalent(dir + "/t.txt", dir + "/other")) {
    wrong += " the other name parted from the target;";
  }
  if (!job.input.empty()) {
    const std::string pairs = ReadFileBytes(dir + "/OKIKAERU.PRS");
    if (pairs != kOldPairs && pairs != kPairs) {
      wrong += " typed pairs not saved whole;";
    }
  }
  if (job.access_list &&
      test_support::Attributes(dir + "/t.txt").count("user.note") == 0) {
    wrong += " attribute lost;";
  }
  if (marked) {
    const std::string source =
        job.restore ? backup : ReadFileBytes(dir + "/OKIKAERU.$$$");
    if (source != (job.restore ? kOldBackup : kNew)) {
      wrong += " a mark without its whole source;";
    }
    if (!job.restore && backup != kOld && backup != BackupBefore(job) &&
        !(job.marked && backup == kNew)) {
      wrong += " backup not whole;";
    }
  } else if (job.restore) {
    if (backup != kOldBackup) {
      wrong += " backup changed;";
    }
    if (target != kOld && target != kOldBackup) {
      wrong += " target half restored;";
    }
  } else {
    if (target != kOld && target != kNew) {
      wrong += " target neither old nor new;";
    }
    if (backup != BackupBefore(job) && backup != kOld && backup != kNew) {
      wrong += " backup not whole;";
    }
    if (!job.marked && target == kNew && backup != kOld) {
      wrong += " target replaced without its backup;";
    }
  }
  const std::set<std::string> allowed = {
      "t.txt",        "p.prs",        "OKIKAERU.ORG", "OKIKAERU.$$$",
      "OKIKAERU.MRK", "OKIKAERU.PRS", "other"};
  for (const std::string& name : test_support::EntryNames(dir)) {
    if (name.rfind(".okikaeru-", 0) == 0) {
      ++*strays;
      const std::string stray = ReadFileBytes(dir + "/" + name);
      if (stray != kOld && stray != kNew && stray != kOldBackup &&
          stray != kTorn && stray != kPairs &&
          stray.rfind(kMarkBegins, 0) != 0) {
        wrong += " a stray that is no whole text;";
      }
    } else if (allowed.count(name) == 0) {
      wrong += " unknown file " + name + ";";
    }
  }
  return wrong;
}

// A second run, not killed, must complete from whatever the kill left,
// finishing a marked write first.
std::string SecondRunBroken(const std::string& dir, const Job& job) {
  const bool marked = fs::exists(dir + "/OKIKAERU.MRK");
  const std::string before =
      marked && !job.restore ? kNew : ReadFileBytes(dir + "/t.txt");
  std::vector<std::string> argv = {OKIKAERU_PATH};
  argv.insert(argv.end(), job.args.begin(), job.args.end());
  auto result = test_support::RunProgram(argv, job.input, dir);
  std::string wrong;
  if (result.status != 0) {
    wrong += " second run ended with " + std::to_string(result.status) + ";";
  }
  const std::string after = ReadFileBytes(dir + "/t.txt");
  if (job.restore ? after != kOldBackup : after != Rewritten(before)) {
    wrong += " second run's target wrong;";
  }
  if (!job.restore && ReadFileBytes(dir + "/OKIKAERU.ORG") != before) {
    wrong += " second run's backup wrong;";
  }
  if (job.second_name && ReadFileBytes(dir + "/other") != after) {
    wrong += " the other name parted from the target;";
  }
  for (const std::string& name : test_support::EntryNames(dir)) {
    if (name.rfind(".okikaeru-", 0) == 0 || name == "OKIKAERU.$$$" ||
        name == "OKIKAERU.MRK") {
      wrong += " left " + name + ";";
    }
  }
  return wrong;
}

class Crash : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // A run on these small files has one thread, so the thread checker has
    // nothing to watch, and a 40 MB run is too slow under it to spread
    // kills over; the plain and address-checked builds run them all.
    GTEST_SKIP() << "nothing for the thread checker";
#endif
    strace_ = test_support::FindProgram("strace");
    if (strace_.empty()) {
      GTEST_SKIP() << "strace is not installed";
    }
    // A memory file system where we may mount one: its flushes cost
    // nothing, and a kill is the same there.
    root_ = scratch_.path();
    mount_ = std::make_unique<test_support::ScratchMount>(root_, "256m");
  }

  // The names of the file calls a run makes, in order.
  std::vector<std::string> CallsOf(const Job& job) {
    const std::string dir = root_ + "/trace";
    Prepare(dir, job, strace_);
    std::vector<std::string> argv = {strace_, "-qq", "-o", root_ + "/calls",
                                     OKIKAERU_PATH};
    argv.insert(argv.end(), job.args.begin(), job.args.end());
    EXPECT_EQ(test_support::RunProgram(argv, job.input, dir).status, 0);
    std::vector<std::string> calls;
    std::ifstream trace(root_ + "/calls");
    for (std::string line; std::getline(trace, line);) {
      std::string::size_type paren = line.find('(');
      if (paren == std::string::npos || line[0] == '+' || line[0] == '-') {
        continue;
      }
      std::string name = line.substr(0, paren);
      if (kNotFileCalls.count(name) == 0) {
        calls.push_back(name);
      }
    }
    fs::remove_all(dir);
    return calls;
  }

  std::string strace_;
  test_support::NoLeakCheckUnderTracer no_leak_check_;
  test_support::TempDir scratch_;
  std::string root_;
  std::unique_ptr<test_support::ScratchMount> mount_;
};

class CrashEveryCall : public Crash,
                       public ::testing::WithParamInterface<int> {};

// Each job is a test of its own, so that they run side by side.
const Job kJobs[] = {
    {"rewrite", {"/Fp.prs", "t.txt"}, false, false},
    {"rewrite in place, the target of two names",
     {"/Fp.prs", "t.txt"},
     true,
     false},
    {"rewrite, the target with an access list",
     {"/Fp.prs", "t.txt"},
     false,
     false,
     true},
    {"rewrite that finds a mark",
     {"/Fp.prs", "t.txt"},
     true,
     false,
     false,
     true},
    {"restore", {"/B", "t.txt"}, false, true},
    {"rewrite, pairs typed in",
     {"t.txt"},
     false,
     false,
     false,
     false,
     "a\nb\ny\n\n"},
    {"restore in place, the target of two names", {"/B", "t.txt"}, true, true},
};

TEST_P(CrashEveryCall, KilledAtEverySystemCallNothingIsLost) {
  const Job& job = kJobs[GetParam()];
  SCOPED_TRACE(job.label);
  int killed = 0;
  int strays = 0;
  const std::vector<std::string> calls = CallsOf(job);
  ASSERT_FALSE(calls.empty());
  // Kill point i: the k-th call of its name, the count strace keeps.
  std::vector<std::pair<std::string, int>> kill_points;
  std::map<std::string, int> seen;
  for (const std::string& name : calls) {
    kill_points.emplace_back(name, ++seen[name]);
  }
  std::mutex lock;
  std::vector<std::string> failures;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < kill_points.size();) {
      const auto& [name, when] = kill_points[i];
      const std::string dir = root_ + "/point" + std::to_string(i);
      Prepare(dir, job, strace_);
      std::vector<std::string> argv = {
          strace_,
          "-qq",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + name,
          "-e",
          "inject=" + name + ":signal=SIGKILL:when=" + std::to_string(when),
          OKIKAERU_PATH};
      argv.insert(argv.end(), job.args.begin(), job.args.end());
      auto result = test_support::RunProgram(argv, job.input, dir);
      int left = 0;
      std::string wrong = BrokenPromises(dir, job, &left);
      // A new file is unnamed until it is complete: only a kill between
      // its naming and its rename, or while the old file it swapped out
      // is checked and let go, can leave one behind.
      if (left > 0 && kStrayMoments.count(name) == 0) {
        wrong += " a stray after a kill at " + name + ";";
      }
      wrong += SecondRunBroken(dir, job);
      std::lock_guard<std::mutex> hold(lock);
      killed += result.status == 128 + SIGKILL;
      strays += left;
      if (!wrong.empty()) {
        failures.push_back(name + " #" + std::to_string(when) + ":" + wrong);
      }
      fs::remove_all(dir);
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back(work);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  const int points = static_cast<int>(kill_points.size());
  EXPECT_THAT(failures, ::testing::IsEmpty());
  EXPECT_GT(killed, points / 2);
  RecordProperty("kill_points", points);
  RecordProperty("killed", killed);
  RecordProperty("strays_removed_by_the_next_run", strays);
  std::printf("kill points %d, killed %d, strays removed later %d\n", points,
              killed, strays);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CrashEveryCall,
                         ::testing::Range(0,
                                          static_cast<int>(std::size(kJobs))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Job" + std::to_string(info.param);
                         });

// About 40 MB of lines, killed at moments spread over a run's length; a
// target of two names is written in place, where a kill can tear it. Each
// kind of target is a test of its own, so that they run side by side.
class CrashLargeFile : public Crash,
                       public ::testing::WithParamInterface<bool> {};

TEST_P(CrashLargeFile, KilledAtMomentsSpreadOverALargeFile) {
  const bool two_names = GetParam();
  std::string line = "line a " + std::string(70, 'x') + "\r\n";
  std::string big;
  big.reserve(40 << 20);
  while (big.size() < (std::size_t{40} << 20)) {
    big += line;
  }
  const std::string big_new = Rewritten(big);
  const std::string dir = root_ + "/big";
  fs::create_directories(dir);
  WriteFileBytes(dir + "/p.prs", kPairs);
  std::vector<std::string> argv = {OKIKAERU_PATH, "/Fp.prs", "t.txt"};
  int killed = 0;
  int marks_finished = 0;
  // The length of a whole run, to spread the kills over.
  WriteFileBytes(dir + "/t.txt", big);
  if (two_names) {
    fs::create_hard_link(dir + "/t.txt", dir + "/other");
  }
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(test_support::RunProgram(argv, "", dir).status, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  for (int moment = 1; moment <= 8; ++moment) {
    SCOPED_TRACE(std::to_string(moment) + (two_names ? ", two names" : ""));
    fs::remove(dir + "/other");
    WriteFileBytes(dir + "/t.txt", big);
    if (two_names) {
      fs::create_hard_link(dir + "/t.txt", dir + "/other");
    }
    fs::remove(dir + "/OKIKAERU.ORG");
    test_support::RunningProgram run(argv, dir);
    std::this_thread::sleep_for(whole * moment / 8);
    run.Kill();
    killed += run.Finish().status == 128 + SIGKILL;
    const std::string target = ReadFileBytes(dir + "/t.txt");
    const bool is_new = target.size() == big_new.size() && target == big_new;
    if (fs::exists(dir + "/OKIKAERU.MRK")) {
      // Perhaps torn: the whole new text waits, and the next run ends it.
      EXPECT_TRUE(ReadFileBytes(dir + "/OKIKAERU.$$$") == big_new);
      EXPECT_TRUE(ReadFileBytes(dir + "/OKIKAERU.ORG") == big);
      EXPECT_EQ(test_support::RunProgram(argv, "", dir).status, 0);
      EXPECT_TRUE(ReadFileBytes(dir + "/t.txt") == big_new);
      ++marks_finished;
    } else {
      EXPECT_TRUE(is_new || target == big) << "target neither old nor new";
      if (is_new) {
        EXPECT_TRUE(ReadFileBytes(dir + "/OKIKAERU.ORG") == big);
      }
    }
    if (two_names) {
      EXPECT_TRUE(fs::equivalent(dir + "/t.txt", dir + "/other"));
    }
    bool stray = false;
    for (const std::string& name : test_support::EntryNames(dir)) {
      if (name.rfind(".okikaeru-", 0) == 0) {
        // A kill between a new file's naming and its rename leaves it, a
        // whole text, for the next run to remove.
        const std::string left = ReadFileBytes(dir + "/" + name);
        EXPECT_TRUE(left == big || left == big_new) << "a stray not whole";
        stray = true;
        continue;
      }
      EXPECT_THAT(name, ::testing::AnyOf("t.txt", "p.prs", "OKIKAERU.ORG",
                                         "OKIKAERU.$$$", "other"))
          << "stray";
    }
    if (stray) {
      EXPECT_EQ(test_support::RunProgram(argv, "", dir).status, 0);
      for (const std::string& name : test_support::EntryNames(dir)) {
        EXPECT_NE(name.rfind(".okikaeru-", 0), 0u) << "left " << name;
      }
    }
  }
  RecordProperty("killed_on_a_large_file", killed);
  RecordProperty("marks_finished_on_a_large_file", marks_finished);
  std::printf("large file: killed %d, marks finished by the next run %d\n",
              killed, marks_finished);
}

INSTANTIATE_TEST_SUITE_P(Targets, CrashLargeFile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TwoNames" : "OneName";
                         });

}  // namespace
