// The program under the limits a user can set on a process (through
// prlimit): too little address space, and a file-size limit below what the
// run writes. Each run ends with its result or a report, never by a signal,
// and the target is wholly old or wholly new. Skipped in the sanitizer
// builds, which cannot start under such limits, and where prlimit is
// missing. And, in this process, the parallel pass with its allocations
// failed one by one: it ends with its result or raises on the calling
// thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "dos/file_services.h"
#include "error/error.h"
#include "tests/end_to_end/okikaeru_fixture.h"
#include "tests/support/posix/run_program.h"
#include "tests/support/temp_dir.h"
#include "utility/line_pass.h"
#include "utility/run_values.h"

namespace {

// While a test counts them, the allocations this process makes: the one
// numbered `failing_allocation` fails, and with `failing_on` every one
// after it too.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
long failing_allocation = -1;
bool failing_on = false;

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    const long number = allocations.fetch_add(1);
    if (number == failing_allocation ||
        (failing_on && failing_allocation >= 0 &&
         number > failing_allocation)) {
      throw std::bad_alloc();
    }
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace okikaeru_test {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
using ::testing::HasSubstr;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class Limits : public Okikaeru {
 protected:
  void SetUp() override {
    if (kSanitized) {
      GTEST_SKIP() << "a sanitized program does not start under these limits";
    }
    prlimit_ = test_support::FindProgram("prlimit");
    if (prlimit_.empty()) {
      GTEST_SKIP() << "prlimit is not installed";
    }
  }

  // The program run in `dir` with `limit` (a prlimit option) on it and
  // nothing on its standard input, which is no terminal.
  test_support::ProgramResult RunLimited(const std::string& limit,
                                         const std::vector<std::string>& args,
                                         const std::string& dir) {
    std::vector<std::string> argv = {prlimit_, limit, "--", OKIKAERU_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, "", dir);
  }

  std::string prlimit_;
};

constexpr int kMiB = 1 << 20;

TEST_F(Limits, TooLittleMemoryEndsInTheResultOrAReport) {
  // Many stretches, so that the pass runs on every core there is, through
  // pairs that the scan applies in one reading, one of them growing the
  // text. LF lines after the first blocks make the pass end its lines anew.
  std::string before;
  for (int n = 0; before.size() < std::size_t{3} * kMiB; ++n) {
    before += "line a " + std::to_string(n) + std::string(60, 'x') + " bc de" +
              (n < 20000 ? "\r\n" : "\n");
  }
  const std::string pairs = PairFile({"a", "b", "de", "DEF"});
  Put("t.txt", before);
  Put("p.prs", pairs);
  ASSERT_EQ(Run({"/Fp.prs", "t.txt"}).status, 0);
  const std::string after = Get("t.txt");
  ASSERT_TRUE(after != before);

  // Limits from where the program barely starts to where the run has all it
  // needs, 3 MiB apart.
  std::vector<int> limits;
  for (int mib = 20; mib <= 80; mib += 3) {
    limits.push_back(mib);
  }
  std::mutex lock;
  std::vector<std::string> failures;
  std::map<int, int> outcomes;  // by exit status
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < limits.size();) {
      const std::string dir = Path("as" + std::to_string(limits[i]));
      fs::create_directory(dir);
      WriteFileBytes(dir + "/t.txt", before);
      WriteFileBytes(dir + "/p.prs", pairs);
      const auto result = RunLimited("--as=" + std::to_string(limits[i] * kMiB),
                                     {"/Fp.prs", "t.txt"}, dir);
      const std::string target = ReadFileBytes(dir + "/t.txt");
      std::string wrong;
      if (result.status == 0) {
        if (target != after) {
          wrong = " done, but the target is not the new text;";
        }
      } else if (result.status == 7 || result.status == 14) {
        if (target != before) {
          wrong = " reported, but the target is not the old text;";
        }
        if (result.output.find("ERR     = " + std::to_string(result.status)) ==
            std::string::npos) {
          wrong += " no report;";
        }
      } else {
        wrong = " ended with " + std::to_string(result.status) + ";";
      }
      fs::remove_all(dir);
      std::lock_guard<std::mutex> hold(lock);
      ++outcomes[result.status];
      if (!wrong.empty()) {
        failures.push_back(std::to_string(limits[i]) + " MiB:" + wrong);
      }
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back(work);
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_THAT(failures, ::testing::IsEmpty());
  for (const auto& [status, count] : outcomes) {
    RecordProperty("ended_with_" + std::to_string(status), count);
    std::printf("%d of %zu limits ended with %d\n", count, limits.size(),
                status);
  }
}

TEST_F(Limits, AFileSizeLimitBelowTheNewTextGives61AndLeavesTheTarget) {
  // Old texts under the limit; the new text, and the backup restored, over.
  constexpr int kLimit = 1 * kMiB;
  std::string before;
  for (int n = 0; before.size() < std::size_t{kLimit} * 3 / 4; ++n) {
    before += "aa " + std::to_string(n) + "\r\n";
  }
  std::string backup;
  for (int n = 0; backup.size() < std::size_t{kLimit} * 2; ++n) {
    backup += "older line " + std::to_string(n) + "\r\n";
  }
  std::string grown;  // the rewritten target
  for (char byte : before) {
    grown += byte == 'a' ? std::string("aaaa") : std::string(1, byte);
  }
  ASSERT_GT(grown.size(), std::size_t{kLimit});
  struct Case {
    const char* label;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"rewrite", {"/Fp.prs", "t.txt"}},
      {"restore", {"/B", "t.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("t.txt", before);
    Put("p.prs", PairFile({"a", "aaaa"}));
    Put("OKIKAERU.ORG", backup);
    const auto result =
        RunLimited("--fsize=" + std::to_string(kLimit), c.args, dir_->path());
    EXPECT_EQ(result.status, 61) << result.output;
    EXPECT_THAT(result.output, HasSubstr(ReportOf(61, "T.TXT")));
    // Compared whole: a difference of texts this long is too costly to show.
    EXPECT_TRUE(Get("t.txt") == before);
    EXPECT_TRUE(Get("OKIKAERU.ORG") == backup);
    if (c.args[0] == "/Fp.prs") {
      // The lines written before the limit are kept.
      const std::string kept = Get("OKIKAERU.$$$");
      EXPECT_GT(kept.size(), 0u);
      EXPECT_LE(kept.size(), std::size_t{kLimit});
      EXPECT_TRUE(grown.compare(0, kept.size(), kept) == 0);
    }
  }
}

// The pass over the target in the current directory, three threads and
// stretches of the least size; the allocations counted.
void CountedPass(long failing, bool on) {
  dos::CloseAllFiles();  // as the trap does after a raise
  allocations = 0;
  failing_allocation = failing;
  failing_on = on;
  counting = true;
  try {
    utility::LinePass(utility::TargetName, utility::PairTable,
                      utility::LastPair, {.threads = 3, .block_bytes = 1});
  } catch (...) {
    counting = false;
    throw;
  }
  counting = false;
}

TEST(ParallelPassWithoutMemory, EndsWithItsResultOrRaisesOnTheCallingThread) {
  test_support::InTempDir dir;
  std::string before;
  for (int n = 0; before.size() < 160000; ++n) {
    before +=
        "line a " + std::to_string(n) + " bc de" + (n < 2500 ? "\r\n" : "\n");
  }
  test_support::WriteFileBytes("TARGET", before);
  utility::ResetRunValues();
  utility::TargetName = "TARGET";
  utility::PairTable.SearchTexts = {"a", "de", "line"};
  utility::PairTable.ReplacementTexts = {"b", "DEF", "LINE"};
  utility::LastPair = 2;
  CountedPass(-1, false);
  const long total = allocations;
  const std::string after = test_support::ReadFileBytes("OKIKAERU.$$$");
  ASSERT_GT(total, 0);
  RecordProperty("allocations", static_cast<int>(total));
  struct Mode {
    const char* label;
    bool on;  // every allocation after the failing one fails too
  };
  for (const Mode mode :
       {Mode{"one fails", false}, Mode{"every one from then on fails", true}}) {
    SCOPED_TRACE(mode.label);
    int raised = 0;
    for (long failing = 0; failing <= total; ++failing) {
      SCOPED_TRACE(failing);
      try {
        CountedPass(failing, mode.on);
        // Memory that was found later, or a failure the pass got around.
        EXPECT_TRUE(test_support::ReadFileBytes("OKIKAERU.$$$") == after);
      } catch (const std::bad_alloc&) {
        ++raised;
      } catch (const error::Error& error) {
        EXPECT_THAT(error.number(), ::testing::AnyOf(7, 14));
        ++raised;
      }
    }
    EXPECT_GT(raised, 0);
  }
  dos::CloseAllFiles();
}

}  // namespace
}  // namespace okikaeru_test
