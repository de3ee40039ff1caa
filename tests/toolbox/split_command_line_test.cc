#include "toolbox/split_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/command_tail.h"

namespace toolbox {
namespace {

using std::string_literals::operator""s;

// The switch marker, kept apart so that a following hex digit letter cannot
// join its escape sequence.
const std::string M(1, kSwitchMarker);

struct SplitCase {
  std::string tail;
  std::string word1;
  std::string word2;
  std::string word3;
};

// Splits `tail` afresh and checks words 0 to 3.
void ExpectWords(const SplitCase& c) {
  ResetSplitterForTest();
  dos::SetCommandTail(c.tail);
  EXPECT_EQ(SplitCommandLine(1), c.word1);
  EXPECT_EQ(SplitCommandLine(2), c.word2);
  EXPECT_EQ(SplitCommandLine(3), c.word3);
  EXPECT_EQ(SplitCommandLine(0), "");
  EXPECT_EQ(SplitCommandLine(4), "");
}

TEST(SplitCommandLine, WorkedExamples) {
  const SplitCase kCases[] = {
      {"abc.txt /f", "ABC.TXT", M + "F", ""},
      {"/FMY.PRS DOC.TXT", M + "FMY.PRS", "DOC.TXT", ""},
      {"  doc.txt,,/b", "DOC.TXT", M + "B", ""},
      {"/b/fx.prs", M + "B", M + "FX.PRS", ""},
      {"my-file.txt", "MY", M + "FILE.TXT", ""},
      {"my'-file.txt", "MY-FILE.TXT", "", ""},
      {"/f\"my pairs.prs\" doc.txt", M + "FMY PAIRS.PRS", "DOC.TXT", ""},
      {"\"a b\";c", "A B", "C", ""},
      {"a \"\" b", "A", "", "B"},
      {"a /  b", "A", M, "B"},
      {"doc.txt > out", "DOC.TXT", "", ""},
      {"", "", "", ""},
  };
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(c.tail);
    ExpectWords(c);
  }
}

TEST(SplitCommandLine, EdgeCases) {
  const SplitCase kCases[] = {
      {" \t , ; ", "", "", ""},
      {"\tdoc.txt", "DOC.TXT", "", ""},
      {"//B", M, M + "B", ""},
      {"a'", "A\0"s, "", ""},
      {"\"unclosed", "UNCLOSED\0"s, "", ""},
      {"A|B", "A", "", ""},
      {"doc.txt\rjunk", "DOC.TXT", "", ""},
      {"a\0b"s, "A", "", ""},
      // ポスト.txt: the second byte of ポ is a vertical bar, of ト a g.
      {"\x83\x7C\x83\x58\x83\x67.txt", "\x83\x7C\x83\x58\x83\x67.TXT", "", ""},
      // Full-width Z keeps its second byte 0x79 (a lower-case y).
      {"\x82\x79z", "\x82\x79Z", "", ""},
      // A double-byte character whose second byte is a comma or a space.
      {"\x81,a \x81 b", "\x81,A", "\x81 B", ""},
  };
  for (const SplitCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.tail));
    ExpectWords(c);
  }
}

TEST(SplitCommandLine, KeepsTwentyWordsAndDropsTheRest) {
  std::string tail;
  std::vector<std::string> expected(22);
  for (int i = 1; i <= 25; ++i) {
    tail += "w" + std::to_string(i) + (i % 2 == 0 ? " " : "/");
    if (i <= 20) {
      expected[i] = (i % 2 == 0 ? M : "") + "W" + std::to_string(i);
    }
  }
  ResetSplitterForTest();
  dos::SetCommandTail(tail);
  for (int i = 0; i <= 21; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SplitCommandLine(i), expected[i]);
  }
  EXPECT_EQ(SplitCommandLine(-1), "");
}

TEST(SplitCommandLine, ReadsTheTailOnce) {
  ResetSplitterForTest();
  dos::SetCommandTail("first.txt");
  EXPECT_EQ(SplitCommandLine(2), "");
  dos::SetCommandTail("second.txt");
  EXPECT_EQ(SplitCommandLine(1), "FIRST.TXT");
}

}  // namespace
}  // namespace toolbox
