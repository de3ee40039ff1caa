// FindDirEntry over the real directory search services, on real temporary
// directories.

#include "toolbox/find_dir_entry.h"

#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system_calls.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sjis.h"
#include "tests/support/temp_dir.h"

namespace toolbox {
namespace {

using test_support::Sjis;

struct Step {
  std::string name;
  std::int16_t attribute;
  std::int16_t counter;
};

// One call, as a caller makes it.
Step Call(const std::string& pattern, FindRecord& record,
          std::int16_t& counter) {
  std::int16_t attribute = 77;
  const std::string name = FindDirEntry(pattern, attribute, record, counter);
  return {name, attribute, counter};
}

// The names of a whole search, the counter checked at every step.
std::vector<std::string> Walk(const std::string& pattern) {
  FindRecord record{};
  std::int16_t counter = 0;
  std::vector<std::string> names;
  for (;;) {
    const Step step = Call(pattern, record, counter);
    if (step.name.empty()) {
      EXPECT_EQ(step.counter, 0);
      EXPECT_EQ(step.attribute, 0);
      return names;
    }
    names.push_back(step.name);
    EXPECT_EQ(step.counter, static_cast<std::int16_t>(names.size()));
  }
}

void Touch(const std::string& utf8_name) {
  test_support::WriteFileBytes(utf8_name, "x");
}

class FindDirEntryTest : public ::testing::Test {
 protected:
  test_support::InTempDir dir_;
};

TEST_F(FindDirEntryTest, NoMatchEndsAtOnce) {
  Touch("A.TXT");
  FindRecord record{};
  std::int16_t counter = 0;
  const Step step = Call("*.DOC", record, counter);
  EXPECT_EQ(step.name, "");
  EXPECT_EQ(step.counter, 0);
  EXPECT_EQ(step.attribute, 0);
  // A directory that is not there fails alike.
  EXPECT_EQ(Call("NOPE\\*.*", record, counter).name, "");
  EXPECT_EQ(counter, 0);
}

TEST_F(FindDirEntryTest, CountsThreeThenEndsThenStartsAfresh) {
  Touch("A.TXT");
  Touch("B.TXT");
  Touch("C.TXT");
  Touch("D.DOC");
  FindRecord record{};
  std::int16_t counter = 0;
  std::vector<std::string> names;
  for (std::int16_t expected = 1; expected <= 3; ++expected) {
    const Step step = Call("*.TXT", record, counter);
    EXPECT_EQ(step.counter, expected);
    EXPECT_EQ(step.attribute, 0x20);
    names.push_back(step.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));

  const Step end = Call("*.TXT", record, counter);
  EXPECT_EQ(end.name, "");
  EXPECT_EQ(end.counter, 0);
  EXPECT_EQ(end.attribute, 0);

  // Counter 0 again: the same first entry as before.
  FindRecord other{};
  std::int16_t other_counter = 0;
  const std::string first = Call("*.TXT", other, other_counter).name;
  EXPECT_EQ(Call("*.TXT", record, counter).name, first);
  EXPECT_EQ(counter, 1);
}

TEST_F(FindDirEntryTest, SubdirectoryAndFullEightThreeName) {
  std::filesystem::create_directory("SUBDIR");
  Touch("ABCDEFGH.TXT");
  FindRecord record{};
  std::int16_t counter = 0;
  const Step dir = Call("SUBDIR", record, counter);
  EXPECT_EQ(dir.name, "SUBDIR");
  EXPECT_EQ(dir.attribute & 0x10, 0x10);
  counter = 0;
  EXPECT_EQ(Call("*.TXT", record, counter).name, "ABCDEFGH.TXT");
  // Every kind of entry qualifies: "." and ".." and hidden ones too.
  Touch(".hidden");
  std::vector<std::string> all = Walk("*.*");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{".", "..", "ABCDEFGH.TXT",
                                           "HIDDEN~1", "SUBDIR"}));
}

TEST_F(FindDirEntryTest, DoubleByteNamesComeBackUnchanged) {
  // 表 ends in 5Ch and 日本語 holds 7Bh: second bytes that look like ASCII.
  Touch("表.txt");
  Touch("日本語.txt");
  Touch("ﾃｽﾄ.txt");
  std::vector<std::string> names = Walk("*.TXT");
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {Sjis("表.TXT"), Sjis("日本語.TXT"),
                                       Sjis("ﾃｽﾄ.TXT")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(FindDirEntryTest, PatternIgnoredOnNonZeroCounter) {
  Touch("A.TXT");
  Touch("B.TXT");
  Touch("Z.DOC");
  FindRecord record{};
  std::int16_t counter = 0;
  std::vector<std::string> names = {Call("*.TXT", record, counter).name};
  names.push_back(Call("*.DOC", record, counter).name);
  EXPECT_EQ(counter, 2);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(Call("*.DOC", record, counter).name, "");
}

TEST_F(FindDirEntryTest, LongNamesListedUnderAliases) {
  Touch("a very long file name.text");
  Touch("another long name.txt");
  std::filesystem::create_directory("Program Files");
  std::vector<std::string> names = Walk("*.*");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "ANOTHE~1.TXT",
                                             "AVERYL~1.TEX", "PROGRA~1"}));
  EXPECT_EQ(Walk("PROGRA~1\\*.*"), (std::vector<std::string>{".", ".."}));
}

// A walk that makes a one-shot search for each entry it finds, as a program
// asks whether a file exists, still finds every entry once and then ends.
TEST_F(FindDirEntryTest, OneShotSearchesDuringAWalkLeaveItWhole) {
  std::filesystem::create_directory("MANY");
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    expected.push_back("F" + std::to_string(i) + ".DAT");
    Touch("MANY/" + expected.back());
  }
  FindRecord record{};
  std::int16_t counter = 0;
  std::vector<std::string> names;
  for (Step step = Call("MANY\\*.DAT", record, counter); !step.name.empty();
       step = Call("", record, counter)) {
    names.push_back(step.name);
    ASSERT_EQ(step.counter, static_cast<std::int16_t>(names.size()));
    ASSERT_LE(names.size(), 100u);
    FindRecord once{};
    std::int16_t once_counter = 0;
    EXPECT_EQ(Call("MANY\\F1*.DAT", once, once_counter).name.substr(0, 2),
              "F1");
  }
  EXPECT_EQ(counter, 0);
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// The host's calls with one directory read failed: the `fault_nth` call of
// `fault_call` fails with `fault_errno`.
std::string fault_call;
int fault_nth = 0;
int fault_errno = 0;
int fault_seen = 0;

bool FaultHits(const char* call) {
  return fault_call == call && ++fault_seen == fault_nth;
}

host::SystemCalls FaultyCalls() {
  host::SystemCalls calls = host::HostSystemCalls();
  calls.opendir = [](const char* path) -> DIR* {
    if (FaultHits("opendir")) {
      errno = fault_errno;
      return nullptr;
    }
    return host::HostSystemCalls().opendir(path);
  };
  calls.readdir = [](DIR* dir) -> dirent* {
    if (FaultHits("readdir")) {
      errno = fault_errno;
      return nullptr;
    }
    return host::HostSystemCalls().readdir(dir);
  };
  return calls;
}

// A directory that cannot be read ends the search with the number of the
// failure, never with a listing that looks whole; the counter is left at 0,
// so the next call starts afresh.
TEST_F(FindDirEntryTest, FailedReadOfTheDirectoryRaisesItsNumber) {
  Touch("A.TXT");
  Touch("B.TXT");
  struct Case {
    const char* call;
    int nth;
    int errno_value;
    int number;
  };
  // ".", "..", two names and the end: 5 reads.
  const Case kCases[] = {
      {"opendir", 1, EIO, 57},    {"opendir", 1, EACCES, 75},
      {"opendir", 1, ENOMEM, 7},  {"readdir", 1, EIO, 57},
      {"readdir", 3, EACCES, 75}, {"readdir", 5, ENOMEM, 7},
  };
  const host::SystemCalls faulty = FaultyCalls();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth) +
                 ", errno " + std::to_string(c.errno_value));
    fault_call = c.call;
    fault_nth = c.nth;
    fault_errno = c.errno_value;
    fault_seen = 0;
    FindRecord record{};
    std::int16_t counter = 0;
    std::int16_t attribute = 0;
    host::InstallSystemCalls(&faulty);
    EXPECT_RAISES(FindDirEntry("*.TXT", attribute, record, counter), c.number);
    host::InstallSystemCalls(nullptr);
    EXPECT_EQ(counter, 0);
  }
  std::vector<std::string> names = Walk("*.TXT");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT"}));
}

// A search longer than the counter's range must never bring it round to 0,
// which would start the search again: it holds at 32767.
TEST_F(FindDirEntryTest, CounterHoldsPastItsRange) {
  std::filesystem::create_directory("many");
  for (int i = 0; i < 32770; ++i) {
    test_support::WriteFileBytes("many/" + std::to_string(i), "");
  }
  FindRecord record{};
  std::int16_t counter = 0;
  std::int16_t attribute = 0;
  int found = 0;
  while (!FindDirEntry("MANY\\*", attribute, record, counter).empty()) {
    ++found;
    ASSERT_EQ(counter, std::min(found, 32767));
    ASSERT_LE(found, 32772);
  }
  EXPECT_EQ(found, 32772);  // with "." and ".."
  EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace toolbox
