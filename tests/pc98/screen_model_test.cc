#include "pc98/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/expect_raises.h"
#include "tests/support/scripted_console.h"

namespace {

using pc98::ScreenModel;

int Offset(int row, int column) {
  return (row - 1) * 160 + (column - 1) * 2;
}

std::string CodeBytes(const ScreenModel& model, int row, int column,
                      int cells) {
  std::string bytes;
  for (int i = 0; i < cells * 2; ++i) {
    bytes += static_cast<char>(model.CodeByte(Offset(row, column) + i));
  }
  return bytes;
}

TEST(ScreenModel, CodeWordsAreTheTextVramLayout) {
  struct Case {
    const char* text;
    std::string code_bytes;  // two per cell
    int numbers[2];          // CellCharacter of the first two cells
    std::string cell_texts;  // CellText of the first two cells
  };
  const Case cases[] = {
      // 亜 is JIS 3021h: left (30h - 20h, 21h), right with bit 7 set.
      {"\x88\x9F",
       std::string("\x10\x21\x90\x21", 4),
       {1666, -1666},
       "\x88\x9F\x88\x9F"},
      // あ, JIS 2422h; odd-row trail bytes 9Fh and above.
      {"\x82\xA0",
       std::string("\x04\x22\x84\x22", 4),
       {539, -539},
       "\x82\xA0\x82\xA0"},
      // ー (815Bh, JIS 213Ch): a trail byte below 7Fh.
      {"\x81\x5B",
       std::string("\x01\x3C\x81\x3C", 4),
       {283, -283},
       "\x81\x5B\x81\x5B"},
      // ム (8380h, JIS 2560h): trail bytes from 80h skip the gap at 7Fh.
      {"\x83\x80",
       std::string("\x05\x60\x85\x60", 4),
       {695, -695},
       "\x83\x80\x83\x80"},
      // The last code a lead byte FCh allows.
      {"\xFC\xFC",
       std::string("\x78\x7E\xF8\x7E", 4),
       {11535, -11535},
       "\xFC\xFC\xFC\xFC"},
      {"A\xB1", std::string("A\0\xB1\0", 4), {65, 177}, "A\xB1"},
      // A lead byte without a valid second byte is one cell of its own.
      {"\x81\x20", std::string("\x81\0 \0", 4), {129, 32}, "\x81 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScreenModel model;
    model.Write(c.text);
    EXPECT_EQ(CodeBytes(model, 1, 1, 2), c.code_bytes);
    EXPECT_EQ(model.CellCharacter(1, 1), c.numbers[0]);
    EXPECT_EQ(model.CellCharacter(1, 2), c.numbers[1]);
    EXPECT_EQ(model.CellText(1, 1) + model.CellText(1, 2), c.cell_texts);
  }
}

TEST(ScreenModel, DoubleByteCharacterAtColumn80MovesWholeToTheNextRow) {
  ScreenModel model;
  model.Write(std::string(79, 'x'));
  model.Write("\x8A\xBF");  // 漢
  EXPECT_EQ(model.CellCharacter(1, 80), ' ');
  EXPECT_GT(model.CellCharacter(2, 1), 255);
  EXPECT_EQ(model.CellCharacter(2, 2), -model.CellCharacter(2, 1));
  EXPECT_EQ(model.cursor_row(), 2);
  EXPECT_EQ(model.cursor_column(), 3);
}

TEST(ScreenModel, TheLastColumnWrapsAndTheBottomRowScrolls) {
  ScreenModel model;
  model.PlaceCursor(25, 79);
  model.Write("\x82\xA0");  // あ fills columns 79 and 80
  EXPECT_EQ(model.cursor_row(), 25);
  EXPECT_EQ(model.cursor_column(), 1);
  EXPECT_EQ(model.CellCharacter(24, 79), 539);
  EXPECT_EQ(model.CellCharacter(24, 80), -539);
  EXPECT_EQ(model.RowText(25), std::string(80, ' '));

  model.Write("end");
  model.LineEnd();
  EXPECT_EQ(model.RowText(23).substr(78), "\x82\xA0");
  EXPECT_EQ(model.RowText(24).substr(0, 3), "end");
  EXPECT_EQ(model.cursor_row(), 25);
  EXPECT_EQ(model.scroll_count(), 2);
}

TEST(ScreenModel, OverwritingHalfACharacterBlanksItsOtherHalf) {
  ScreenModel model;
  model.Write("\x82\xA0\x82\xA2");  // あい in columns 1-4
  model.PlaceCursor(1, 2);
  model.Write("\x82\xA4");  // う in columns 2-3
  EXPECT_EQ(model.RowText(1).substr(0, 5), " \x82\xA4  ");
  model.PlaceCursor(1, 2);
  model.Write("z");
  EXPECT_EQ(model.RowText(1).substr(0, 4), " z  ");
}

TEST(ScreenModel, ColoursAndReverseVideoInTheAttributeByte) {
  struct Case {
    int foreground, background;
    int attribute;
  };
  const Case cases[] = {
      {7, 0, 0xE1},  // white: G R B all set, shown
      {0, 7, 0xE5},  // black on white: reverse video in white
      {1, 0, 0x21},  // blue
      {2, 0, 0x81},  // green
      {3, 0, 0xA1},  // cyan
      {4, 0, 0x41},  // red
      {5, 0, 0x61},  // magenta
      {6, 0, 0xC1},  // yellow
      {7, 1, 0x25},  // white on blue: shown as reverse video in blue
      {0, 0, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << "," << c.background);
    ScreenModel model;
    model.SetColor(c.foreground, c.background);
    model.Write("\x82\xA0");
    EXPECT_EQ(model.AttributeByte(0), c.attribute);
    EXPECT_EQ(model.AttributeByte(2), c.attribute);
    EXPECT_EQ(model.AttributeByte(1), 0);
    EXPECT_EQ(model.CellForeground(1, 2), c.foreground);
    EXPECT_EQ(model.CellBackground(1, 2), c.background);
    EXPECT_EQ(model.AttributeByte(4), 0xE1);
  }
}

TEST(ScreenModel, ClearBlanksInTheCurrentColoursAndHomes) {
  ScreenModel model;
  model.Write("abc");
  model.SetColor(0, 7);
  model.Clear();
  EXPECT_EQ(model.cursor_row(), 1);
  EXPECT_EQ(model.cursor_column(), 1);
  EXPECT_EQ(model.RowText(1), std::string(80, ' '));
  EXPECT_EQ(model.AttributeByte(Offset(25, 80)), 0xE5);
}

TEST(ScreenModel, ArgumentsOutsideTheScreenRaise5) {
  ScreenModel model;
  EXPECT_RAISES(model.PlaceCursor(0, 1), 5);
  EXPECT_RAISES(model.PlaceCursor(26, 1), 5);
  EXPECT_RAISES(model.PlaceCursor(1, 81), 5);
  EXPECT_RAISES(model.SetColor(8, 0), 5);
  EXPECT_RAISES(model.SetColor(0, -1), 5);
  EXPECT_RAISES(model.SetCursorShape(true, 0, 16), 5);
  EXPECT_RAISES(model.CellCharacter(1, 0), 5);
  EXPECT_RAISES(model.CodeByte(4000), 5);
  model.PlaceCursor(25, 80);
  EXPECT_EQ(model.cursor_column(), 80);
}

TEST(ScreenModel, ChangesNameTheCellsGivenAnotherContent) {
  ScreenModel model;
  model.TakeChanges();
  model.PlaceCursor(3, 5);
  model.Write("a\x82\xA0");
  model.PlaceCursor(3, 5);
  model.Write("a");  // the same content again is no change
  ScreenModel::Changes changes = model.TakeChanges();
  EXPECT_EQ(changes.scrolled, 0);
  for (int i = 0; i < ScreenModel::kCells; ++i) {
    bool expected = i >= 2 * 80 + 4 && i <= 2 * 80 + 6;
    EXPECT_EQ(changes.cells[i], expected) << i;
  }
  model.PlaceCursor(25, 1);
  model.LineEnd();
  changes = model.TakeChanges();
  EXPECT_EQ(changes.scrolled, 1);
  EXPECT_FALSE(changes.cells[(24 - 1) * 80]);
  EXPECT_TRUE(changes.cells[(25 - 1) * 80]);
}

TEST(ScriptedConsole, QueuesTranscriptAndClosedInput) {
  test_support::ScriptedConsole console;
  console.QueueKey(std::string("\0H", 2));
  console.QueueKey("");
  console.QueueLine("\x93\xFA");  // 日
  console.WriteText("? ");
  EXPECT_EQ(console.ReadConsoleLine(), "\x93\xFA");
  EXPECT_EQ(console.ReadConsoleLine(), "");
  console.WriteText("x");
  console.WriteLineEnd();
  EXPECT_EQ(console.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(console.PollKey(), "\r");
  EXPECT_EQ(console.Transcript(), "? \x93\xFA\n\nx\n");
  EXPECT_EQ(console.model().RowText(1).substr(0, 4), "? \x93\xFA");
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CellCharacter(1, 4), -console.CellCharacter(1, 3));
}

}  // namespace
