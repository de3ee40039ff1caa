/*
 * Prints the text screen and graphics planes into a recording printer, then cuts the byte stream
 * into 80 column bands and checks them. A band has 400 bytes, one for each dot line, 16 for each
 * of the 25 text rows. TellingFont makes a printed byte name the character it came from, so a
 * misplaced cell shows at once. The graphics planes are global, so the fixture clears them before
 * and after each test.
 */
#include "toolbox/print_screen_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc98/bios_font.h"
#include "pc98/console.h"
#include "pc98/graphics_planes.h"
#include "tests/support/recording_ports.h"
#include "tests/support/scripted_console.h"

namespace {

// A font whose patterns tell where they came from: a one-byte character's
// lines are its byte (the blank's are 0), a double-byte character's left
// bytes its JIS high byte and its right bytes its low byte. 7Fh has none.
class TellingFont : public pc98::FontSource {
 public:
  std::optional<pc98::FontPattern> Pattern(std::uint16_t code) override {
    pc98::FontPattern pattern;
    // One-byte characters arrive as 80xxh, so "A" is 8041h; other codes are taken as double-byte
    // JIS.
    if ((code & 0xFF00) == 0x8000) {
      const std::uint8_t byte = code & 0xFF;
      if (byte == 0x7F) {
        return std::nullopt;
      }
      pattern.lines.fill(byte == 0x20 ? 0 : byte);
      return pattern;
    }
    pattern.bytes_per_line = 2;
    // The two halves alternate line by line: JIS 3021h gives 30h, 21h, 30h, 21h and so on.
    for (int r = 0; r < 16; ++r) {
      pattern.lines[2 * r] = static_cast<std::uint8_t>(code >> 8);
      pattern.lines[2 * r + 1] = static_cast<std::uint8_t>(code & 0xFF);
    }
    return pattern;
  }
};

// The 80 bands of a page, by column, after checking every command around
// them; empty when the page is not framed as it should be.
std::vector<std::string> Bands(const std::string& page, bool half) {
  // The literal is split before the D because D is a hex digit and would be read as part of the
  // \x1B escape. The c of the page's ending is split off for the same reason.
  const std::string head = std::string("\r\n\x1BH") +
                           (half ? "\x1BT06\x1BM"
                                 : "\x1BT12\x1B"
                                   "D") +
                           "\x1BS0400";
  std::vector<std::string> bands(80);
  std::size_t at = 0;
  // Bands arrive from the right edge leftwards, but are stored by column so that tests can index
  // them directly.
  for (int column = 79; column >= 0; --column) {
    if (page.compare(at, head.size(), head) != 0) {
      ADD_FAILURE() << "band of column " << column << " framed wrongly";
      return {};
    }
    at += head.size();
    bands[column] = page.substr(at, 400);
    at += 400;
  }
  // Comparing all that remains also catches stray bytes after the ending.
  EXPECT_EQ(page.substr(at),
            "\r\n\x1B"
            "c1");
  return bands;
}

class PrintScreenImageTest : public testing::Test {
 protected:
  PrintScreenImageTest() : font_(&telling_) {
    pc98::InstallConsole(&console_);
    pc98::Graphics().Clear();
  }
  ~PrintScreenImageTest() override { pc98::Graphics().Clear(); }

  // Prints the screen and gives its bands.
  std::vector<std::string> Print(std::int16_t planes = 0, bool half = false) {
    // The printer keeps everything it was ever sent, so the page is taken from where this print
    // began.
    const std::size_t start = printer_.bytes().size();
    const std::int16_t half_size = half ? 1 : 0;
    toolbox::PrintScreenImage(planes, half_size);
    return Bands(printer_.bytes().substr(start), half);
  }

  // The bytes of dot lines `first` to `first + 15` of a band.
  static std::string CellLines(const std::string& band, int row) {
    return band.substr(static_cast<std::size_t>(row) * 16, 16);
  }

  test_support::ScriptedConsole console_;
  test_support::RecordingPrinter printer_;
  // font_ is given the address of telling_, so telling_ is declared first and outlives it.
  TellingFont telling_;
  test_support::RecordingFont font_;
};

TEST_F(PrintScreenImageTest, ABlankScreenIsEightyBlankBandsInEitherForm) {
  for (bool half : {false, true}) {
    SCOPED_TRACE(half ? "half size" : "full size");
    const std::size_t before = printer_.bytes().size();
    std::vector<std::string> bands = Print(0, half);
    // A band is 16 command bytes and 400 data bytes; 80 of them make 33,280, and the ending adds
    // 5.
    EXPECT_EQ(printer_.bytes().size() - before, 33'285u);
    ASSERT_EQ(bands.size(), 80u);
    for (const std::string& band : bands) {
      ASSERT_EQ(band, std::string(400, '\0'));
    }
  }
}

TEST_F(PrintScreenImageTest, ReadsTheFontOncePerCellFromTheRightColumnDown) {
  console_.PlaceCursor(3, 80);
  console_.WriteText("Z");
  Print();
  const std::vector<std::uint16_t>& codes = font_.codes();
  // 80 columns of 25 rows. Each column is read from the top down, so index 2 is the third row of
  // column 79 and index 25 is the top of column 78.
  ASSERT_EQ(codes.size(), 2'000u);
  EXPECT_EQ(codes[0], 0x8020);  // column 79, row 0
  EXPECT_EQ(codes[2], 0x805A);  // column 79, row 2
  EXPECT_EQ(codes[25], 0x8020);
}

TEST_F(PrintScreenImageTest, SendsTheRightColumnFirstAndEachHalfInItsBand) {
  console_.PlaceCursor(1, 80);
  console_.WriteText("A");
  console_.PlaceCursor(1, 1);
  console_.WriteText("B");
  console_.PlaceCursor(2, 11);
  console_.WriteText("\x88\x9F");  // 亜, JIS 3021h, in columns 10 and 11
  const std::string page_start = printer_.bytes();
  std::vector<std::string> bands = Print();
  ASSERT_EQ(bands.size(), 80u);
  // The first band on the wire is column 79's.
  EXPECT_EQ(printer_.bytes().substr(page_start.size() + 16, 16),
            std::string(16, 'A'));
  EXPECT_EQ(CellLines(bands[79], 0), std::string(16, 'A'));
  EXPECT_EQ(CellLines(bands[0], 0), std::string(16, 'B'));
  EXPECT_EQ(CellLines(bands[10], 1), std::string(16, '\x30'));
  EXPECT_EQ(CellLines(bands[11], 1), std::string(16, '\x21'));
  EXPECT_EQ(CellLines(bands[12], 1), std::string(16, '\0'));
}

TEST_F(PrintScreenImageTest, InvertsReverseCellsBeforeThePlanesAreMerged) {
  console_.SetColor(0, 7);  // a light background is reverse video
  console_.PlaceCursor(1, 1);
  console_.WriteText(" A");
  console_.PlaceCursor(2, 1);
  console_.WriteText("\x7F");  // no pattern: the zero pattern, inverted
  // A plane has 80 bytes to a dot line.
  pc98::Graphics().SetByte(0, 3 * 80 + 1, 0x01);  // dot line 3, column 1

  std::vector<std::string> full = Print(1);
  ASSERT_EQ(full.size(), 80u);
  EXPECT_EQ(CellLines(full[0], 0), std::string(16, '\xFF'));
  EXPECT_EQ(CellLines(full[0], 1), std::string(16, '\xFF'));
  std::string a_lines(16, '\xBE');  // NOT 41h
  a_lines[3] = '\xBF';              // then the plane's dot
  EXPECT_EQ(CellLines(full[1], 0), a_lines);
  EXPECT_EQ(CellLines(full[2], 0), std::string(16, '\0'));

  std::vector<std::string> half = Print(0, true);
  ASSERT_EQ(half.size(), 80u);
  // Half size packs the eight dots of a cell into the low four bits, so FFh prints as 0Fh.
  EXPECT_EQ(CellLines(half[0], 0), std::string(16, '\x0F'));
}

TEST_F(PrintScreenImageTest, ClearsThePatternForEachCell) {
  // The character without a pattern sits right below the A and is looked up just after it, so a
  // pattern left in the buffer would print the A twice.
  console_.PlaceCursor(1, 5);
  console_.WriteText("A");
  console_.PlaceCursor(2, 5);
  console_.WriteText("\x7F");
  std::vector<std::string> bands = Print();
  ASSERT_EQ(bands.size(), 80u);
  EXPECT_EQ(CellLines(bands[4], 0), std::string(16, 'A'));
  EXPECT_EQ(CellLines(bands[4], 1), std::string(16, '\0'));
}

TEST_F(PrintScreenImageTest,
       KeepsTheLowFourBitsOfPlanesAndMergesBitsZeroToTwo) {
  // Dot line 100 of column 5 has a dot in each plane.
  const int offset = 100 * 80 + 5;
  // Each plane has a different bit, so the printed byte tells which planes were merged.
  pc98::Graphics().SetByte(0, offset, 0x01);
  pc98::Graphics().SetByte(1, offset, 0x02);
  pc98::Graphics().SetByte(2, offset, 0x04);
  struct Case {
    std::int16_t planes, reduced;
    std::uint8_t byte;
  };
  // 13h keeps its low four bits, 3, which picks planes 0 and 1: 01h and 02h make 03h. 8 survives
  // the reduction but picks no plane, so nothing prints.
  const Case cases[] = {
      {0x13, 3, 0x03}, {8, 8, 0x00},       {4, 4, 0x04},   {7, 7, 0x07},
      {0, 0, 0x00},    {0x7FFF, 15, 0x07}, {-1, 15, 0x07}, {0x11, 1, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planes);
    std::int16_t planes = c.planes;
    const std::int16_t full = 0;
    const std::size_t start = printer_.bytes().size();
    toolbox::PrintScreenImage(planes, full);
    // The reduced value is written back into the caller's variable.
    EXPECT_EQ(planes, c.reduced);
    std::vector<std::string> bands =
        Bands(printer_.bytes().substr(start), false);
    ASSERT_EQ(bands.size(), 80u);
    EXPECT_EQ(static_cast<std::uint8_t>(bands[5][100]), c.byte);
    // The dot line above and the column to the left must stay blank.
    EXPECT_EQ(bands[5][99], '\0');
    EXPECT_EQ(bands[4][100], '\0');
  }
}

TEST_F(PrintScreenImageTest, HalfSizeMergesEachPairOfDotsFromTheLeft) {
  struct Case {
    std::uint8_t full, half;
  };
  // A pair gives a dot when either of its dots is set: 44h is 01 00 01 00, which becomes 1010, or
  // 0Ah.
  const Case cases[] = {
      {0x81, 0x09}, {0x3C, 0x06}, {0xFF, 0x0F}, {0x00, 0x00}, {0xC0, 0x08},
      {0x40, 0x08}, {0x03, 0x01}, {0x02, 0x01}, {0x18, 0x06}, {0x44, 0x0A},
  };
  // Each case has a dot line of its own, so one print covers them all.
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    pc98::Graphics().SetByte(0, i * 80 + 7, cases[i].full);
  }
  std::int16_t planes = 1;
  // -1 selects half size just as 1 does.
  const std::int16_t half = -1;
  toolbox::PrintScreenImage(planes, half);
  EXPECT_EQ(half, -1);
  std::vector<std::string> bands = Bands(printer_.bytes(), true);
  ASSERT_EQ(bands.size(), 80u);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].full);
    EXPECT_EQ(static_cast<std::uint8_t>(bands[7][i]), cases[i].half);
  }
}

}  // namespace
