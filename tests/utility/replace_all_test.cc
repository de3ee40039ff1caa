#include <gtest/gtest.h>

#include <string>

#include "tests/support/expect_raises.h"
#include "utility/line_pass.h"

namespace utility {
namespace {

TEST(ReplaceAll, Cases) {
  struct Case {
    std::string text, search, replacement, expected;
  };
  const Case cases[] = {
      {"aaaa", "aa", "x", "xx"},
      {"aaa", "aa", "x", "xa"},
      {"aba", "a", "aa", "aabaa"},  // the replacement is not searched again
      {"abcabc", "b", "", "acac"},
      {"", "a", "b", ""},
      {"xyz", "q", "r", "xyz"},
      // An occurrence begins where a character begins: ア is 83 41.
      {"\x83\x41", "A", "B", "\x83\x41"},
      {"A\x83\x41"
       "A",
       "A", "B",
       "B\x83\x41"
       "B"},
      // ソ, 表 and 能 end in the backslash byte 5C.
      {"\x83\x5C\x95\x5C\x94\x5C", "\\", "/", "\x83\x5C\x95\x5C\x94\x5C"},
      {"\x83\x5C\\", "\\", "/", "\x83\x5C/"},
      // After a skipped second byte the next character start is still found.
      {"\x83\x41\x41", "A", "B",
       "\x83\x41"
       "B"},
      // A match may end inside a character; the rest is a text of its own.
      {"\x83\x41\x83\x41", "\x83", "X", "XAXA"},
      // Half-width katakana are single bytes and never lead bytes.
      {"\xB1\x41", "A", "B",
       "\xB1"
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " / " +
                 testing::PrintToString(c.search));
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected);
  }
}

TEST(ReplaceAll, LeavesItsArgumentsAlone) {
  std::string text = "abab", search = "a", replacement = "c";
  ReplaceAll(text, search, replacement);
  EXPECT_EQ(text, "abab");
  EXPECT_EQ(search, "a");
  EXPECT_EQ(replacement, "c");
}

TEST(ReplaceAll, LimitOfTheResult) {
  std::string full(32767, 'a');
  EXPECT_EQ(ReplaceAll(full, "a", "b"), std::string(32767, 'b'));
  EXPECT_RAISES(ReplaceAll(full, "a", "aa"), 5);
  EXPECT_RAISES(ReplaceAll(std::string(32766, 'a') + "z", "z",
                           "zz"
                           "z"),
                5);
  EXPECT_EQ(ReplaceAll(std::string(32765, 'a') + "z", "z", "zy"),
            std::string(32765, 'a') + "zy");
}

}  // namespace
}  // namespace utility
