/*
 * Runs EditLine against a scripted console: a test queues the keys, places the cursor where the
 * field starts, makes the call, and checks the returned text, the ending key and the screen.
 * EditConsole notes where the cursor was last visible, since the end of an edit hides it. The
 * installed console is global state, so tests that use a console of their own for each case put
 * the fixture's back afterwards. The last test swaps the screen checks for a recorded driver
 * trace.
 */
#include "toolbox/edit_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "pc98/console.h"
#include "pc98/drivers.h"
#include "shiftjis/text.h"
#include "tests/support/driver_doubles.h"
#include "tests/support/expect_raises.h"
#include "tests/support/scripted_console.h"
#include "tests/support/sjis.h"

namespace {

using test_support::Sjis;
using toolbox::EditLine;

// Remembers where the visible cursor last stood, which the end of an edit
// hides: the cursor column when the ending key came.
class EditConsole : public test_support::ScriptedConsole {
 public:
  // Hidden placements are left out of the record but still passed on, so the model keeps the true
  // final state.
  void PlaceCursor(int row, int column, bool visible, int first_line,
                   int last_line) override {
    if (visible) {
      last_visible_column = column;
      last_first_line = first_line;
    }
    ScriptedConsole::PlaceCursor(row, column, visible, first_line, last_line);
  }
  using ScriptedConsole::PlaceCursor;

  int last_visible_column = 0;
  // -1 means that no visible cursor has been seen yet.
  int last_first_line = -1;
};

class EditLineTest : public ::testing::Test {
 protected:
  EditLineTest() { pc98::InstallConsole(&console_); }
  // The console is a member and dies with the fixture, so the global pointer must let go of it
  // first.
  ~EditLineTest() override { pc98::InstallConsole(nullptr); }

  EditConsole console_;
};

// A special key is a NUL followed by its code, so 75 becomes the two characters "\0K". The NUL is
// built with a count because a string made from a plain literal would stop at it and come out
// empty.
std::string Special(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}
const std::string kLeft = Special(75);
const std::string kRight = Special(77);
const std::string kHome = Special(71);
const std::string kEnd = Special(79);
const std::string kIns = Special(82);
const std::string kDel = Special(83);
const std::string kBs = "\x08";
const std::string kReturn = "\r";
const std::string kEsc = "\x1B";

std::vector<std::string> Times(int n, const std::string& key) {
  return std::vector<std::string>(n, key);
}
// Joins the parts in order, so Keys({Times(4, kRight), {kReturn}}) is four rights and a return,
// five keys in all.
std::vector<std::string> Keys(
    std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) {
    keys.insert(keys.end(), part.begin(), part.end());
  }
  return keys;
}

struct Case {
  const char* what;
  std::string text;  // UTF-8, as every text of the table
  int width;
  int input_mode;
  std::vector<std::string> keys;  // Shift JIS key texts; the last ends
  std::string result;
  int cursor;         // 0-based column in the field at the ending key
  std::string cells;  // the field's cells afterwards
};

TEST_F(EditLineTest, KeyScripts) {
  const std::string kanji = Sjis("漢");
  const std::string ji = Sjis("字");
  // "abcd漢efg": the kanji at columns 4 and 5.
  const std::string k4 = "abcd漢efg";
  // Columns count a kanji as two. In "bs over the kanji", five rights go from 0 through 4 and then
  // over the kanji to 6; backspace removes both its columns and lands on 4, leaving seven letters
  // and three blanks. In "double over single pushes right", 字 replaces e but needs one column
  // more, so fghi move right and j falls off the end. A kanji typed on the last column does not
  // fit in the one column left: e goes and the kanji is not kept.
  const Case cases[] = {
      {"return at once", "abc  ", 5, 0, {kReturn}, "abc", 0, "abc  "},
      {"trailing blanks go", "ab   　", 8, 0, {kReturn}, "ab", 0, "ab   　 "},
      {"cut to the width", "abcdefgh", 4, 0, {kReturn}, "abcd", 0, "abcd"},
      {"esc ends as return", "abc", 5, 0, {"X", kEsc}, "Xabc", 1, "Xabc "},
      {"right onto the kanji", k4, 10, 0, Keys({Times(4, kRight), {kReturn}}),
       k4, 4, k4 + " "},
      {"right over the kanji", k4, 10, 0, Keys({Times(5, kRight), {kReturn}}),
       k4, 6, k4 + " "},
      {"left over the kanji", k4, 10, 0,
       Keys({Times(5, kRight), {kLeft, kReturn}}), k4, 4, k4 + " "},
      {"bs over the kanji", k4, 10, 0, Keys({Times(5, kRight), {kBs, kReturn}}),
       "abcdefg", 4, "abcdefg   "},
      {"del on the kanji", k4, 10, 0, Keys({Times(4, kRight), {kDel, kReturn}}),
       "abcdefg", 4, "abcdefg   "},
      {"left at column 0", "abc", 5, 0, {kLeft, kReturn}, "abc", 0, "abc  "},
      {"bs at column 0", "abc", 5, 0, {kBs, kReturn}, "bc", 0, "bc   "},
      {"right stops on the last", "abcde", 5, 0,
       Keys({Times(9, kRight), {kReturn}}), "abcde", 4, "abcde"},
      {"end of a full field",
       "abcde",
       5,
       0,
       {kEnd, kReturn},
       "abcde",
       4,
       "abcde"},
      {"end onto a last kanji",
       "abc漢",
       5,
       0,
       {kEnd, kReturn},
       "abc漢",
       3,
       "abc漢"},
      {"end before blanks", "ab", 5, 0, {kEnd, kReturn}, "ab", 2, "ab   "},
      {"home", "abc", 5, 0, {kEnd, kHome, kReturn}, "abc", 0, "abc  "},
      {"del on the last column",
       "abcde",
       5,
       0,
       {kEnd, kDel, kReturn},
       "abcd",
       4,
       "abcd "},
      {"del pulls the rest left",
       "abcde",
       5,
       0,
       {kDel, kReturn},
       "bcde",
       0,
       "bcde "},
      {"insert pushes the last out",
       "abcde",
       5,
       0,
       {kEnd, "X", "Y", kReturn},
       "abcdY",
       4,
       "abcdY"},
      {"overwrite keeps the last column",
       "abcde",
       5,
       0,
       {kIns, kEnd, "X", "Y", kReturn},
       "abcdY",
       4,
       "abcdY"},
      {"kanji typed on the last column",
       "abcde",
       5,
       0,
       {kEnd, ji, kReturn},
       "abcd",
       4,
       "abcd "},
      {"kanji overwritten on the last column",
       "abcde",
       5,
       0,
       {kIns, kEnd, ji, kReturn},
       "abcd",
       4,
       "abcd "},
      {"kanji typed in the middle",
       "abc",
       6,
       0,
       {kRight, ji, kReturn},
       "a字bc",
       3,
       "a字bc "},
      {"single over double pulls left", k4, 10, 0,
       Keys({{kIns}, Times(4, kRight), {"X", kReturn}}), "abcdXefg", 5,
       "abcdXefg  "},
      {"double over single pushes right", "abcdefghij", 10, 0,
       Keys({{kIns}, Times(4, kRight), {ji, kReturn}}), "abcd字fghi", 6,
       "abcd字fghi"},
      {"half-width only",
       "",
       5,
       -2,
       {Sjis("Ａ"), kanji, "b", kReturn},
       "Ab",
       2,
       "Ab   "},
      {"half-width only, method on",
       "",
       5,
       -1,
       {Sjis("ｶ"), kanji, kReturn},
       "ｶ",
       1,
       "ｶ    "},
      {"full-width only",
       "",
       6,
       2,
       {"a", Sjis("ｶ"), kReturn},
       "ａカ",
       4,
       "ａカ  "},
      {"full-width only, method off",
       "",
       6,
       1,
       {kanji, kReturn},
       "漢",
       2,
       "漢    "},
      {"anything as typed",
       "",
       6,
       0,
       {Sjis("Ａ"), "a", kReturn},
       "Ａa",
       3,
       "Ａa   "},
      {"control and function keys",
       "ab",
       5,
       0,
       {"\t", "\x01", Special(59), Special(93), kReturn},
       "ab",
       0,
       "ab   "},
      {"a key not yet waiting",
       "ab",
       5,
       0,
       {"", "", "X", "", kReturn},
       "Xab",
       1,
       "Xab  "},
      {"a kanji cut by the width", "abc漢", 4, 0, {kReturn}, "abc", 0, "abc "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh console for each case keeps cells, cursor records and unread keys from reaching the
    // next one.
    EditConsole console;
    pc98::InstallConsole(&console);
    for (const std::string& key : c.keys) {
      console.QueueKey(key);
    }
    // Console columns count from 1, so the field's first column is 11 here but offset 10 in the
    // row text below. A cursor last seen at column 15 is therefore field column 4.
    console.PlaceCursor(3, 11);
    std::string end_key;
    std::string result = EditLine(Sjis(c.text), c.width, end_key, c.input_mode);
    EXPECT_EQ(result, Sjis(c.result));
    EXPECT_EQ(end_key, c.keys.back());
    EXPECT_EQ(console.last_visible_column - 11, c.cursor);
    // In Shift JIS a kanji takes two bytes and two columns, and a half-width kana one of each, so
    // byte offsets in the row text are also column offsets.
    EXPECT_EQ(console.model().RowText(3).substr(10, c.width), Sjis(c.cells));
  }
  // The last case's console is already destroyed here, so the global pointer must not stay on it.
  pc98::InstallConsole(&console_);
}

TEST_F(EditLineTest, EndingKeys) {
  const std::string ending[] = {kReturn,     kEsc,        Special(72),
                                Special(80), Special(73), Special(81)};
  // The x goes in before "ab" instead of replacing the a, which shows that an edit starts in
  // insert mode. All passes share one console, so each edit must use up exactly its two keys; a
  // leftover would be read by the next.
  for (const std::string& key : ending) {
    console_.QueueKey("x");
    console_.QueueKey(key);
    console_.PlaceCursor(1, 1);
    std::string end_key;
    EXPECT_EQ(EditLine("ab", 4, end_key, 0), "xab");
    EXPECT_EQ(end_key, key);
  }
}

TEST_F(EditLineTest, ColoursAndCursor) {
  // Insert switches to overwriting, so Z replaces the a; in insert mode the result would be
  // "Zabc".
  console_.QueueKey(kIns);
  console_.QueueKey("Z");
  console_.QueueKey(kReturn);
  // Ten columns from 70 fill 70 to 79 and leave column 80 for the cursor, which makes this the
  // widest field that can start here.
  console_.PlaceCursor(5, 70);
  std::string end_key;
  EXPECT_EQ(EditLine("abc", 10, end_key, 0), "Zbc");  // reaches column 79
  // Overwrite showed as a full block; the end leaves the field in white and
  // the cursor hidden behind it.
  EXPECT_EQ(console_.last_first_line, 0);
  EXPECT_FALSE(console_.model().cursor_visible());
  EXPECT_EQ(console_.model().cursor_row(), 5);
  EXPECT_EQ(console_.model().cursor_column(), 80);
  for (int column = 70; column <= 79; ++column) {
    EXPECT_EQ(console_.model().CellForeground(5, column), 7);
  }
  // Column 80 is outside the field and must stay blank.
  EXPECT_EQ(console_.model().CellCharacter(5, 80), ' ');
}

TEST_F(EditLineTest, RefusedFields) {
  struct Refused {
    int column;
    int width;
  };
  // A field may not reach column 80: 70 + 11 - 1 and 1 + 80 - 1 both give 80. Widths of 0 and
  // below are refused as well.
  for (Refused r :
       {Refused{70, 11}, Refused{1, 80}, Refused{1, 0}, Refused{1, -1}}) {
    SCOPED_TRACE(r.width);
    EditConsole console;
    pc98::InstallConsole(&console);
    console.PlaceCursor(2, r.column);
    // The preset text and the blank row checked below show that the error comes before the ending
    // key is set or a cell is drawn.
    std::string end_key = "unchanged";
    EXPECT_RAISES(EditLine("abc", r.width, end_key, 0), 5);
    EXPECT_EQ(end_key, "unchanged");
    EXPECT_EQ(console.model().RowText(2), std::string(80, ' '));
  }
  pc98::InstallConsole(&console_);
}

TEST_F(EditLineTest, InputMethodSwitchedAtTheStart) {
  test_support::Trace trace;
  test_support::RecordingDevice device("MS$KANJI", trace);
  // Read low byte first, offset before segment, these four bytes give 2000h:0000h, the address
  // where the recording entry is placed.
  device.control_data = {0x00, 0x00, 0x00, 0x20};
  test_support::RecordingFarEntry entry({0x2000, 0x0000}, trace);
  struct Mode {
    int input_mode;
    const char* call;  // null: the input method is not touched
  };
  // The third byte is 0A for -1, 2 and 7, and 01 for -3, -2 and 1. Read with the case names in
  // KeyScripts, 0A goes with the input method on and 01 with it off. Values past the ends act like
  // the nearest one: -3 like -2, and 7 like 2.
  const Mode modes[] = {{-3, "05 00 01 80"}, {-2, "05 00 01 80"},
                        {-1, "05 00 0A 80"}, {0, nullptr},
                        {1, "05 00 01 80"},  {2, "05 00 0A 80"},
                        {7, "05 00 0A 80"}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.input_mode);
    // The trace gathers lines across passes, so it is emptied before each one.
    trace.clear();
    console_.QueueKey(kReturn);
    std::string end_key;
    EditLine("", 4, end_key, m.input_mode);
    std::vector<std::string> calls;
    for (const std::string& line : trace) {
      // rfind from position 0 matches only at the start of the line. Dropping the first 15
      // characters leaves just the bytes to compare.
      if (line.rfind("call ", 0) == 0) {
        calls.push_back(line.substr(15));
      }
    }
    if (m.call == nullptr) {
      // With mode 0 the trace must hold nothing at all, not even an open of the device. The other
      // modes ignore such lines but must make exactly one call.
      EXPECT_TRUE(trace.empty());
    } else {
      EXPECT_EQ(calls, std::vector<std::string>{m.call});
    }
  }
  // This runs while the device and the entry still exist; both are locals that go at the closing
  // brace.
  dos::CloseAllFiles();
}

}  // namespace
