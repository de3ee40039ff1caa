/*
 * Plays scripted keys into `EditConsoleLine` over a screen model in memory, then compares the
 * returned line, chosen screen rows and the final cursor. The editor pulls its keys through one
 * callback and reports through a second one each time the screen is to be shown. Each script must
 * end in Enter or in an empty key, which stands for the end of input; otherwise the editor would
 * ask for more keys than there are.
 */
#include "host/console_line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using pc98::ScreenModel;

std::string Special(int code) {
  // Built from a list of characters because a string made from a C literal would end at the
  // leading NUL.
  return std::string{'\0', static_cast<char>(code)};
}

const std::string kLeft = Special(75), kRight = Special(77),
                  kHome = Special(71), kEnd = Special(79),
                  kDelete = Special(83), kUp = Special(72), kF1 = Special(59);
const char* const kNichi = "\x93\xfa";  // 日
const char* const kHon = "\x96\x7b";    // 本

struct Row {
  int row;
  std::string text;  // the row's text from column 1
};

struct Case {
  const char* name;
  int row, column;                // where the line starts
  std::vector<std::string> keys;  // "\r" is appended unless the last is ""
  std::string line;
  // Only the rows named here are compared; an empty list leaves the screen unchecked.
  std::vector<Row> rows;
  int end_row, end_column;
};

TEST(EditConsoleLine, EditsWholeCharactersOverTheModel) {
  // In the scrolling case "1" to "6" fill columns 75 to 80 of row 25, and "7" and "8" scroll the
  // screen and go to the new bottom row. Enter scrolls once more, so the two parts end in rows 23
  // and 24, with a blank where BS erased the "8".
  const Case cases[] = {
      {"typing", 1, 3, {"a", "b", "c"}, "abc", {{1, "  abc "}}, 2, 1},
      {"BS erases a kanji whole",
       1,
       1,
       {kNichi, kHon, kLeft, "\x08"},
       kHon,
       {{1, std::string(kHon) + "  "}},
       2,
       1},
      {"left and right step over kanji",
       1,
       1,
       {"a", kNichi, "b", kLeft, kLeft, "x", kRight, "y"},
       std::string("ax") + kNichi + "yb",
       {},
       2,
       1},
      {"Home, Delete, End",
       1,
       1,
       {"a", kNichi, "b", kHome, kDelete, kDelete, "x", kEnd, "y"},
       "xby",
       {{1, "xby  "}},
       2,
       1},
      {"left at the start, right at the end, delete at the end",
       1,
       1,
       {kLeft, "a", kRight, kRight, kDelete, "b"},
       "ab",
       {},
       2,
       1},
      {"Esc empties the line",
       3,
       5,
       {"a", kNichi, "c", "\x1b", "d"},
       "d",
       {{3, "    d    "}},
       4,
       1},
      {"other keys change nothing",
       1,
       1,
       {"a", kUp, kF1, "\t", "\x01", "b"},
       "ab",
       {},
       2,
       1},
      {"end of input ends the line", 1, 1, {"a", "b", ""}, "ab", {}, 2, 1},
      {"end of input at once", 2, 7, {""}, "", {}, 3, 1},
      {"a kanji at column 80 wraps whole and BS takes it back",
       1,
       79,
       {"a", kNichi, kHon, "\x08"},
       std::string("a") + kNichi,
       {{2, std::string(kNichi) + "  "}},
       3,
       1},
      {"a line ending in column 80 moves down once",
       1,
       78,
       {"a", "b", "c"},
       "abc",
       {},
       2,
       1},
      {"a line running past the bottom row scrolls",
       25,
       75,
       {"1", "2", "3", "4", "5", "6", "7", "8", "\x08"},
       "1234567",
       {{23, std::string(74, ' ') + "123456"}, {24, "7 "}},
       25,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.PlaceCursor(c.row, c.column);
    std::deque<std::string> keys(c.keys.begin(), c.keys.end());
    // `back()` needs a key to look at, so a case must list at least one.
    if (keys.back() != "") {
      keys.push_back("\r");
    }
    int shown = 0;
    std::string line = host::EditConsoleLine(
        model,
        [&] {
          EXPECT_FALSE(keys.empty()) << "read past the end";
          // EXPECT does not stop the test, so an empty key is returned here: it ends the line and
          // keeps `front()` off an empty queue.
          if (keys.empty()) {
            return std::string();
          }
          std::string key = keys.front();
          keys.pop_front();
          return key;
        },
        [&] { ++shown; });
    EXPECT_EQ(line, c.line);
    // Keys left over would mean that the editor stopped before Enter or the end of input.
    EXPECT_TRUE(keys.empty());
    EXPECT_GE(shown, 1);
    for (const Row& row : c.rows) {
      // Blanks at the end of the expected text count: "xby  " also proves that the cells of the
      // deleted characters were cleared.
      EXPECT_EQ(model.RowText(row.row).substr(0, row.text.size()), row.text)
          << "row " << row.row;
    }
    EXPECT_EQ(model.cursor_row(), c.end_row);
    EXPECT_EQ(model.cursor_column(), c.end_column);
  }
}

TEST(EditConsoleLine, RefusesCharactersPastTheLimit) {
  ScreenModel model;
  // One byte is free after these. The kanji needs two and is refused whole, "b" takes the last
  // byte and "c" is refused. Enter must still work on the full line, or the callback would read
  // from an empty queue.
  std::deque<std::string> keys(host::kConsoleLineLimit - 1, "a");
  keys.push_back(kNichi);  // needs two bytes where one is left
  keys.push_back("b");
  keys.push_back("c");
  keys.push_back("\r");
  std::string line = host::EditConsoleLine(
      model,
      [&] {
        std::string key = keys.front();
        keys.pop_front();
        return key;
      },
      [] {});
  EXPECT_EQ(line, std::string(host::kConsoleLineLimit - 1, 'a') + "b");
}

}  // namespace
