/*
 * Checks how one field is cut from an open file by ReadField and from a typed line by PromptField.
 * FieldsOf writes the bytes to a temporary file, opens it as file 1 and reads until AtFileEnd, so
 * its cases also check where the reading stops. The two readers differ on surplus text: ReadField
 * leaves what follows a comma for the next call, while PromptField refuses the whole line and asks
 * again.
 */
#include "utility/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/file_services.h"
#include "pc98/console.h"
#include "tests/support/expect_raises.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "utility/messages.h"

namespace utility {
namespace {

using test_support::ScriptedConsole;

std::vector<std::string> FieldsOf(const std::string& bytes) {
  test_support::TempDir dir;
  test_support::WriteFileBytes(dir.File("f"), bytes);
  dos::OpenInput(1, dir.File("f"));
  std::vector<std::string> fields;
  while (!AtFileEnd(1)) {
    fields.push_back(ReadField(1));
  }
  dos::CloseAllFiles();
  return fields;
}

TEST(ReadField, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    std::string file;
    V fields;
  };
  // After a closing quote, text behind a blank is the next field, as b is, but an r right against
  // the quote is lost. The literal with 1A is split because the hex escape would otherwise take in
  // the c and d, and the one with a NUL needs its length of 5 to reach past it.
  const Case cases[] = {
      {"a,b\r\n", V{"a", "b"}},
      {"a,\r\n", V{"a", ""}},
      {"  x  \r\n", V{"x"}},
      {"\x81\x40x\r\n", V{"x"}},  // a leading full-width space
      {"\tx\t\r\n", V{"x\t"}},    // a trailing TAB stays
      {"\"a,b\"\r\n", V{"a,b"}},
      {"\"a\" b\r\n", V{"a", "b"}},
      {"\"a\r\nb\"\r\n", V{"a\r\nb"}},
      {"\r\n", V{""}},
      {"   \r\n", V{""}},
      {"a\nb\n", V{"ab"}},      // lines ended by LF alone are joined
      {"a\n\rb\r\n", V{"ab"}},  // so is LF CR
      {"abc", V{"abc"}},
      {"ab\x1A"
       "cd\r\n",
       V{"ab"}},
      {std::string("a\0b\r\n", 5), V{"ab"}},  // NUL bytes are dropped
      {"x\x81\x40 \r\n", V{"x"}},  // spaces and full-width spaces in a mix
      // ＝ followed by @ is not a full-width space: 81 81 40 stays whole.
      {"\x81\x81\x40\r\n", V{"\x81\x81\x40"}},
      {"\t\"q\"r\r\n", V{"q"}},  // a quote after leading blanks
      {"a\r\nb\r\nc\r\n", V{"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    EXPECT_EQ(FieldsOf(c.file), c.fields);
  }
}

// The two blanks still count as something to read, so AtFileEnd is false, yet no field comes of
// them and ReadField raises 62.
TEST(ReadField, SpacesAfterTheLastLineEnd) {
  test_support::TempDir dir;
  test_support::WriteFileBytes(dir.File("f"), "a\r\n  ");
  dos::OpenInput(1, dir.File("f"));
  EXPECT_EQ(ReadField(1), "a");
  EXPECT_FALSE(AtFileEnd(1));
  EXPECT_RAISES(ReadField(1), 62);
  dos::CloseAllFiles();
}

TEST(ReadField, LongestField) {
  EXPECT_EQ(FieldsOf(std::string(32767, 'x'))[0].size(), 32767u);
  EXPECT_RAISES(FieldsOf(std::string(32768, 'x')), 5);
  // The raise leaves FieldsOf before its own closing call, so file 1 is closed here.
  dos::CloseAllFiles();
}

TEST(PromptField, Lines) {
  struct Case {
    std::vector<std::string> lines;
    std::string value;
    int refusals;
  };
  const Case cases[] = {
      {{"a,b", "\"a,b\""}, "a,b", 1},
      {{"  x  "}, "x", 0},
      {{"   "}, "", 0},
      {{""}, "", 0},
      {{"\x81\x40\tx"}, "x", 0},
      {{"\"a\" b", "\"a\"  "}, "a", 1},
      {{"\"abc"}, "abc", 0},
      {{"\"  \""}, "  ", 0},
      {{"a\t"}, "a\t", 0},
      {{}, "", 0},  // closed input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    ScriptedConsole console;
    pc98::InstallConsole(&console);
    for (const auto& line : c.lines) {
      console.QueueLine(line);
    }
    EXPECT_EQ(PromptField("Q"), c.value);
    std::string transcript = console.Transcript();
    int refusals = 0;
    // The retry line is printed once for each refused answer, so its occurrences count the
    // refusals.
    for (std::size_t at = transcript.find(messages::kRetryLine);
         at != std::string::npos;
         at = transcript.find(messages::kRetryLine, at + 1)) {
      ++refusals;
    }
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_EQ(transcript.rfind("Q? ", 0), 0u);
  }
}

}  // namespace
}  // namespace utility
