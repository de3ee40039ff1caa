/*
 * Follows a glyph from its font code to the dots a program receives: the code's Shift JIS form,
 * the hex and PCF readers, the lookup in `SystemFont` and the BIOS call that copies a pattern into
 * memory. The expected values come from elsewhere than the code under test, such as the screen
 * model, the BDF form of the same fonts or a buffer filled beforehand. Several tests read fonts
 * installed on the machine. The BIOS test shares one installed font with the rest of the program
 * and has to take it out again.
 */
#include "host/bitmap_font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "pc98/bios_font.h"
#include "pc98/registers.h"
#include "pc98/screen_model.h"
#include "tests/support/bdf_font.h"
#include "tests/support/expect_raises.h"
#include "tests/support/posix/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using host::ShiftJisForFontCode;

TEST(ShiftJisForFontCode, GivesBackWhatTheScreenStoredForEveryDoubleByteCode) {
  pc98::ScreenModel screen;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // A0h to DFh are no lead bytes in Shift JIS; the half-width katakana lie there.
    if (lead > 0x9F && lead < 0xE0) {
      continue;
    }
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // Shift JIS leaves 7Fh out of the trail bytes.
      if (trail == 0x7F) {
        continue;
      }
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      screen.PlaceCursor(1, 1);
      screen.Write(sjis);
      // Both cells of the character must lead back to the same two bytes, whichever half is read.
      for (int cell : {0, 1}) {
        const int c0 = screen.CodeByte(cell * 2);
        const int c1 = screen.CodeByte(cell * 2 + 1);
        // Undoes the screen's storage: bit 7 is dropped and 20h added to the first byte. Stored
        // bytes 10h and 21h give 3021h, the code of 88h 9Fh.
        const auto code =
            static_cast<std::uint16_t>(((c0 & 0x7F) + 0x20) << 8 | c1);
        ASSERT_EQ(ShiftJisForFontCode(code), sjis)
            << std::hex << lead << " " << trail << " cell " << cell;
      }
    }
  }
}

TEST(ShiftJisForFontCode, RefusesCodesOutsideTheJisRows) {
  // The second byte must lie in 21h to 7Eh, which 2020h, 2100h, 0000h and 217Fh miss. 9921h is one
  // row too far: the highest lead byte, FCh, reaches only row 98h.
  for (std::uint16_t code : {0x2020, 0x217F, 0x2100, 0x9921, 0x0000}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ShiftJisForFontCode(code), std::nullopt);
  }
  EXPECT_EQ(ShiftJisForFontCode(0x3021), "\x88\x9F");
  EXPECT_EQ(ShiftJisForFontCode(0x2D21), "\x87\x40");
  // Rows above 7Eh are valid here, because lead bytes from F0h on map past the 94 JIS rows: FAh
  // 40h becomes row 93h, cell 21h.
  EXPECT_EQ(ShiftJisForFontCode(0x9321), "\xFA\x40");
}

// Every glyph of the two Shinonome fonts, read from the PCF files, matches
// what pcf2bdf makes of the same files.
TEST(SystemFont, ShinonomeGlyphsMatchTheFontsBdfForm) {
  host::SystemFont font;
  ASSERT_TRUE(font.HasShinonome()) << "install xfonts-shinonome";

  const test_support::BdfGlyphs kanji =
      test_support::ReadFontThroughBdf(test_support::kShinonomeKanji);
  // Without this a BDF table that came out empty would let the loop below pass with nothing
  // compared.
  ASSERT_GT(kanji.size(), 6000u);
  for (const auto& [jis, lines] : kanji) {
    std::optional<pc98::FontPattern> pattern =
        font.Pattern(static_cast<std::uint16_t>(jis));
    ASSERT_TRUE(pattern) << std::hex << jis;
    ASSERT_EQ(pattern->bytes_per_line, 2);
    for (int r = 0; r < 16; ++r) {
      // Each line is two bytes, left half first: 07h and E0h compare as 07E0h.
      ASSERT_EQ(pattern->lines[2 * r] << 8 | pattern->lines[2 * r + 1],
                lines[r])
          << std::hex << jis << " line " << r;
    }
  }

  const test_support::BdfGlyphs one_byte =
      test_support::ReadFontThroughBdf(test_support::kShinonomeOneByte);
  // One code from the ASCII half and one from the katakana half, so that a table lacking either is
  // noticed.
  ASSERT_TRUE(one_byte.count(0x5C) && one_byte.count(0xB1));
  for (const auto& [byte, lines] : one_byte) {
    // One-byte characters are asked for as 8000h plus the byte, so 41h is 8041h.
    std::optional<pc98::FontPattern> pattern =
        font.Pattern(static_cast<std::uint16_t>(0x8000 + byte));
    ASSERT_TRUE(pattern) << std::hex << byte;
    ASSERT_EQ(pattern->bytes_per_line, 1);
    for (int r = 0; r < 16; ++r) {
      // The BDF table keeps an 8-dot line in the upper byte of 16 bits.
      ASSERT_EQ(pattern->lines[r], lines[r] >> 8)
          << std::hex << byte << " line " << r;
    }
  }
}

TEST(SystemFont, TakesWhatShinonomeLacksFromUnifontAndNothingFromNowhere) {
  host::SystemFont font;
  struct Case {
    std::uint16_t code;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {0x2D21, "circled one, NEC row 13", true},
      {0x2D62, "numero sign, NEC row 13", true},
      {0x9321, "small roman one, IBM extension", true},
      {0x2F21, "row 15, no character", false},
      {0x8080, "one-byte 80h, not in JIS X 0201", false},
      {0x2020, "no JIS code", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<pc98::FontPattern> pattern = font.Pattern(c.code);
    // Has to be an ASSERT: the lines below read through the optional, which must not be empty when
    // a glyph is expected.
    ASSERT_EQ(pattern.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(pattern->bytes_per_line, 2);
      int dots = 0;
      for (std::uint8_t byte : pattern->lines) {
        dots += __builtin_popcount(byte);
      }
      // A blank or nearly blank pattern would have the right width too, so the set dots are
      // counted.
      EXPECT_GT(dots, 10);
    }
  }
}

TEST(ReadHexFont, ReadsNarrowAndWideGlyphsAndSkipsWhatIsNoGlyph) {
  test_support::TempDir dir;
  const std::string path = dir.File("small.hex");
  // 32 hex digits make 16 lines of 8 dots and 64 digits make 16 lines of 16. The last two lines
  // must be skipped, one for its length and one for a code that is not hex, without losing the
  // glyphs before them.
  test_support::WriteFileBytes(
      path,
      "0041:0000000018242442427E424242420000\n"
      "2460:00000000000007E0081010082004200420042004200410080810"
      "07E000000000\n"
      "0042:too short\n"
      "zz43:0000000018242442427E424242420000\n");
  std::optional<host::GlyphTable> table = host::ReadHexFont(path);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  const host::GlyphCell& a = table->at(0x41);
  EXPECT_EQ(a.width, 8);
  // Narrow glyphs are kept at the left of the 16 bits: the fifth byte, 18h, becomes 1800h.
  EXPECT_EQ(a.lines[4], 0x1800);
  EXPECT_EQ(a.lines[9], 0x7E00);
  const host::GlyphCell& circle = table->at(0x2460);
  EXPECT_EQ(circle.width, 16);
  EXPECT_EQ(circle.lines[3], 0x07E0);
  EXPECT_EQ(circle.lines[4], 0x0810);

  EXPECT_FALSE(host::ReadHexFont(dir.File("missing.hex")));
  EXPECT_FALSE(host::ReadPcfFont(path, 8)) << "not a PCF file";
  EXPECT_FALSE(host::ReadPcfFont(dir.File("missing.pcf"), 8));
}

TEST(ReadPcfFont, ACutFileGivesNoFontOrFewerGlyphsNeverACrash) {
  // The font is unpacked first so that the cuts fall in the PCF data itself and not in the gzip
  // stream around it.
  const test_support::ProgramResult inflated = test_support::RunProgram(
      {"/usr/bin/gzip", "-dc", test_support::kShinonomeOneByte}, "", "/");
  ASSERT_EQ(inflated.status, 0);
  const std::string& whole = inflated.output;
  test_support::TempDir dir;
  const std::string path = dir.File("cut.pcf");
  test_support::WriteFileBytes(path, whole);
  std::optional<host::GlyphTable> full = host::ReadPcfFont(path, 8);
  ASSERT_TRUE(full);
  for (std::size_t length :
       {std::size_t{0}, std::size_t{4}, std::size_t{40}, std::size_t{300},
        whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    test_support::WriteFileBytes(path, whole.substr(0, length));
    std::optional<host::GlyphTable> cut = host::ReadPcfFont(path, 8);
    // Both outcomes are accepted, no font or a partial one, but a cut file may not yield more
    // glyphs than the whole.
    if (cut) {
      EXPECT_LE(cut->size(), full->size());
    }
  }
}

TEST(VideoBios, FontReadFillsTheBufferOrLeavesItForAnUnknownCode) {
  host::SystemFont font;
  pc98::InstallFont(&font);
  std::array<std::uint8_t, 40> buffer;
  pc98::RealModeBuffer registered(buffer);
  auto read = [&](std::uint16_t code) {
    // Filled anew before each call, so that any byte still AAh afterwards counts as untouched.
    buffer.fill(0xAA);
    pc98::Registers regs, out;
    regs.ax = 0x1400;  // read font pattern
    regs.bx = registered.address().segment;
    regs.cx = registered.address().offset;
    regs.dx = code;
    pc98::VideoBios(regs, out);
  };

  read(0x3021);  // 亜
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(buffer[1], 2);
  // Two size bytes and 16 lines of 2 bytes end at index 33.
  EXPECT_EQ(buffer[34], 0xAA) << "wrote past the pattern";

  read(0x8041);  // A
  EXPECT_EQ(buffer[1], 1);
  // Two size bytes and 16 lines of 1 byte end at index 17.
  EXPECT_EQ(buffer[18], 0xAA) << "wrote past one byte per line";

  read(0x2F21);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAA), 40);

  pc98::Registers regs, out;
  regs.ax = 0x1400;
  // This segment was not taken from a registered buffer, and the call must raise instead of
  // writing there.
  regs.bx = 0x1234;
  EXPECT_RAISES(pc98::VideoBios(regs, out), 5);
  // `font` is local, so the installed pointer must be gone before the test returns.
  pc98::InstallFont(nullptr);
}

}  // namespace
