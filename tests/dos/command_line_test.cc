/*
 * Checks that program arguments are joined with single spaces into one command tail and converted
 * from UTF-8 to Shift JIS, keeping quotes, empty arguments and undecodable bytes.
 */
#include "dos/command_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "dos/command_tail.h"

namespace dos {
namespace {

struct ArgumentsCase {
  std::vector<std::string> arguments;  // argv[1] onward
  std::string tail;                    // Shift JIS
};

TEST(SetCommandTailFromArguments, JoinsAndConvertsToShiftJis) {
  // The arguments are UTF-8, so the test sets a matching locale and stops if the system has none.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  const ArgumentsCase kCases[] = {
      {{}, ""},
      {{"/f\"my pairs.prs\"", "doc.txt"}, "/f\"my pairs.prs\" doc.txt"},
      // /fペア.prs 文書.txt
      {{"/f\xE3\x83\x9A\xE3\x82\xA2.prs", "\xE6\x96\x87\xE6\x9B\xB8.txt"},
       "/f\x83\x79\x83\x41.prs \x95\xB6\x8F\x91.txt"},
      // A byte that is not UTF-8 arrives unchanged, the rest still converted.
      {{"a\xFF"
        "b",
        "\xE6\x96\x87"},
       "a\xFF"
       "b \x95\xB6"},
      {{"", "x"}, " x"},
  };
  for (const ArgumentsCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<char*> argv = {const_cast<char*>("okikaeru")};
    for (const std::string& argument : c.arguments) {
      // Only borrows the text; the case outlives the call.
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The count leaves out the closing null: {"", "x"} gives four entries and an argc of 3.
    SetCommandTailFromArguments(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(CommandTail(), c.tail);
  }
}

}  // namespace
}  // namespace dos
