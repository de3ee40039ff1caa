/*
 * Prints a known screen, decodes the printer bytes back into dots and compares them with a picture
 * drawn separately from the fonts. FillScreen sets up the console and the first graphics plane,
 * DrawScreen works out the expected dots from the console's model, and Print returns the bytes of
 * one page, which ReadPrinterStream and Upright turn into a bitmap. The remaining tests give the
 * decoder hand-made streams and run the viewer and the demo as programs, reading their pictures
 * back with libpng. The graphics planes are global, so the fixture clears them at its end.
 */
#include "tools/hard_copy_page.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bitmap_font.h"
#include "pc98/console.h"
#include "pc98/graphics_planes.h"
#include "pc98/screen_model.h"
#include "tests/support/bdf_font.h"
#include "tests/support/posix/run_program.h"
#include "tests/support/recording_ports.h"
#include "tests/support/scripted_console.h"
#include "tests/support/sjis.h"
#include "tests/support/temp_dir.h"
#include "toolbox/print_screen_image.h"

namespace {

using test_support::Sjis;

// A full screen of mixed text, some of it in reverse video, and a few dots
// on the first graphics plane.
void FillScreen(test_support::ScriptedConsole& console) {
  const std::vector<std::string> pool = {
      Sjis("亜"), Sjis("愛"), Sjis("漢"), Sjis("字"), Sjis("春"), Sjis("曙"),
      Sjis("あ"), Sjis("ぼ"), Sjis("ア"), Sjis("ヴ"), Sjis("、"), Sjis("。"),
      Sjis("「"), Sjis("ー"), Sjis("Ａ"), Sjis("ｱ"),  Sjis("ﾟ"),  "\\",
      "A",        "g",        "~",        " ",        "0",        "|"};
  std::uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed fills the screen alike on every run. It
  // wraps modulo 2^32, and the upper bits are used because the low ones repeat after short
  // periods.
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  console.ClearScreen();
  // Stops near the end of the last row, where one more character could scroll the screen. The
  // scroll count ends the loop if that happens anyway.
  while (console.model().scroll_count() == 0 &&
         !(console.CursorRow() == 25 && console.CursorColumn() >= 79)) {
    const bool reverse = next(5) == 0;
    console.SetColor(reverse ? 0 : 7, reverse ? 7 : 0);
    console.WriteText(pool[next(pool.size())]);
  }
  // The right edge: a double-byte character in columns 79 and 80.
  console.SetColor(7, 0);
  console.PlaceCursor(12, 79);
  console.WriteText(Sjis("字"));
  pc98::Graphics().Clear();
  for (int i = 0; i < 400; i += 7) {
    pc98::Graphics().SetDot(0, (i * 13) % 640, i, true);
  }
}

// The screen as the fonts draw it, one dot per screen dot, worked out from
// the cells' characters through pcf2bdf's form of the fonts.
tools::Bitmap DrawScreen(const pc98::ScreenModel& screen, bool planes) {
  static const test_support::BdfGlyphs kanji =
      test_support::ReadFontThroughBdf(test_support::kShinonomeKanji);
  static const test_support::BdfGlyphs one_byte =
      test_support::ReadFontThroughBdf(test_support::kShinonomeOneByte);
  test_support::Recoder to_euc("EUC-JP", "CP932");
  tools::Bitmap drawn(640, 400);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::string text = screen.CellText(row, column);
      // A one-byte code that the font lacks stays blank, while a missing double-byte one throws
      // from at() below.
      std::array<std::uint16_t, 16> glyph{};
      if (text.size() == 1) {
        auto found = one_byte.find(static_cast<unsigned char>(text[0]));
        if (found != one_byte.end()) {
          glyph = found->second;
        }
      } else {
        const std::string euc = to_euc(text).value();
        // EUC-JP is the JIS code with the top bit of both bytes set: B0 A1 becomes 3021h.
        const std::uint32_t jis = (euc[0] & 0x7F) << 8 | (euc[1] & 0x7F);
        glyph = kanji.at(jis);
        // Moves the right half's eight dots to the upper byte, so the drawing loop can read bits
        // 15 to 8 for either half.
        if (screen.CellHalf(row, column) == 2) {
          for (auto& line : glyph) {
            line = static_cast<std::uint16_t>(line << 8);
          }
        }
      }
      // Two bytes a cell and 160 a row: row 2, column 3 is at 164.
      const int offset = (row - 1) * 160 + (column - 1) * 2;
      const bool reverse = (screen.AttributeByte(offset) & 0x04) != 0;
      for (int r = 0; r < 16; ++r) {
        for (int d = 0; d < 8; ++d) {
          const bool ink = ((glyph[r] >> (15 - d)) & 1) != 0;
          // Reverse video swaps ink and paper, so a dot is inked when exactly one of the two is
          // true.
          drawn.at((column - 1) * 8 + d, (row - 1) * 16 + r) = ink != reverse;
        }
      }
    }
  }
  if (planes) {
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        // A plane has 80 bytes a line with the leftmost dot in bit 7: x = 10, y = 1 is bit 20h of
        // byte 81. Dots are only added, so one that falls on inked text changes nothing.
        if (pc98::Graphics().Byte(0, y * 80 + x / 8) & (0x80 >> (x % 8))) {
          drawn.at(x, y) = 1;
        }
      }
    }
  }
  return drawn;
}

// Returns -1 with a failure when the sizes differ, so callers that expect 0 fail as well and the
// loop never indexes past the smaller bitmap.
int Differences(const tools::Bitmap& a, const tools::Bitmap& b) {
  if (a.width != b.width || a.height != b.height) {
    ADD_FAILURE() << a.width << " x " << a.height << " against " << b.width
                  << " x " << b.height;
    return -1;
  }
  int differences = 0;
  for (std::size_t i = 0; i < a.dots.size(); ++i) {
    differences += a.dots[i] != b.dots[i];
  }
  return differences;
}

class HardCopyPageTest : public testing::Test {
 protected:
  HardCopyPageTest() {
    pc98::InstallConsole(&console_);
    pc98::InstallFont(&font_);
  }
  ~HardCopyPageTest() override {
    // The installed pointer refers to a member, so it is taken back before that member is
    // destroyed.
    pc98::InstallFont(nullptr);
    pc98::Graphics().Clear();
  }

  std::string Print(std::int16_t planes, std::int16_t half) {
    // The printer keeps the bytes of earlier prints, so only what this call adds is returned.
    const std::size_t start = printer_.bytes().size();
    toolbox::PrintScreenImage(planes, half);
    return printer_.bytes().substr(start);
  }

  test_support::ScriptedConsole console_;
  host::SystemFont font_;
  test_support::RecordingPrinter printer_;
};

TEST_F(HardCopyPageTest, TheDecodedPageIsTheScreenAsTheFontDrawsIt) {
  FillScreen(console_);
  for (std::int16_t planes : {0, 1}) {
    SCOPED_TRACE(planes ? "plane 0 merged" : "text alone");
    const tools::Bitmap drawn = DrawScreen(console_.model(), planes != 0);

    std::vector<tools::Page> pages = tools::ReadPrinterStream(Print(planes, 0));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].bands, 80);
    EXPECT_EQ(Differences(tools::Upright(pages[0]), drawn), 0);

    // Half size: each pair of dots from the left, either one inked.
    tools::Bitmap merged(320, 400);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 320; ++x) {
        merged.at(x, y) = drawn.at(2 * x, y) | drawn.at(2 * x + 1, y);
      }
    }
    pages = tools::ReadPrinterStream(Print(planes, 1));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Differences(tools::Upright(pages[0]), merged), 0);
  }
}

TEST(ReadPrinterStream, SplitsPagesAndRefusesWhatThePrinterDoesNotKnow) {
  // One band with two dot bytes. The literal is broken after \x1B because a following D or c would
  // be read as another hex digit of the escape.
  const std::string band =
      "\r\n\x1BH\x1BT12\x1B"
      "D\x1BS0002\x01\x80";
  // A band, a reset, two bands, a reset and a last band make pages of 1, 2 and 1 bands.
  std::vector<tools::Page> pages = tools::ReadPrinterStream(band +
                                                            "\r\n\x1B"
                                                            "c1" +
                                                            band + band +
                                                            "\r\n\x1B"
                                                            "c1" +
                                                            band);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].bands, 1);
  EXPECT_EQ(pages[1].bands, 2);
  EXPECT_EQ(pages[2].bands, 1) << "a page without its reset";
  // Bit 0 on the top pin: upright, the first byte's dot is on the right.
  const tools::Bitmap upright = tools::Upright(pages[0]);
  // A band becomes eight columns and each dot byte one row. 01h inks the right end of row 0, and
  // 80h the left end of row 1.
  ASSERT_EQ(upright.width, 8);
  ASSERT_EQ(upright.height, 2);
  EXPECT_EQ(upright.at(7, 0), 1);
  EXPECT_EQ(upright.at(0, 1), 1);
  EXPECT_EQ(std::count(upright.dots.begin(), upright.dots.end(), 1), 2);

  // In turn: fewer dot bytes than announced, an unknown command, a count cut short, a letter in
  // place of a digit, and an escape with nothing after it.
  for (const char* bad :
       {"\x1BS0400\x01\x02", "\x1BQ", "\x1BS04", "\x1BTx2", "\x1B"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(tools::ReadPrinterStream(bad), std::runtime_error);
  }
}

// The picture read back through libpng's own reader.
tools::Bitmap ReadPng(const std::string& path) {
  png_image image{};
  // libpng's simplified reader requires a zeroed image with the version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("not a PNG: " + path);
  }
  // One byte per dot with rows packed, so the buffer lines up with the bitmap's dots index for
  // index. Values below 128 count as ink.
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
    throw std::runtime_error("unreadable PNG: " + path);
  }
  tools::Bitmap bitmap(static_cast<int>(image.width),
                       static_cast<int>(image.height));
  for (std::size_t i = 0; i < gray.size(); ++i) {
    bitmap.dots[i] = gray[i] < 128;
  }
  return bitmap;
}

TEST_F(HardCopyPageTest, TheViewerWritesThePageAsAPicture) {
  FillScreen(console_);
  test_support::TempDir dir;
  const std::string stream = dir.File("page.prn");
  // Page 1 of the file is full size and page 2 half size. The first run names no page and must
  // give page 1.
  test_support::WriteFileBytes(stream, Print(0, 0) + Print(0, 1));
  const tools::Bitmap drawn = DrawScreen(console_.model(), false);

  test_support::ProgramResult run = test_support::RunProgram(
      {HARD_COPY_PNG_PATH, "page.prn", "page.png"}, "", dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Differences(ReadPng(dir.File("page.png")), drawn), 0);

  run = test_support::RunProgram(
      {HARD_COPY_PNG_PATH, "--page", "2", "--scale", "2", "page.prn", "h.png"},
      "", dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  const tools::Bitmap half = ReadPng(dir.File("h.png"));
  // The half-size page is 320 x 400 dots, and the scale of 2 doubles both.
  EXPECT_EQ(half.width, 640);
  EXPECT_EQ(half.height, 800);

  run = test_support::RunProgram(
      {HARD_COPY_PNG_PATH, "--as-printed", "page.prn", "p.png"}, "",
      dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  // As printed the picture lies on its side, so its width is the screen's height.
  EXPECT_EQ(ReadPng(dir.File("p.png")).width, 400);

  // No output name, a page past the second, and an input that doesn't exist. Each must fail, and
  // x.png must not be left behind.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{HARD_COPY_PNG_PATH, "page.prn"},
        {HARD_COPY_PNG_PATH, "--page", "3", "page.prn", "x.png"},
        {HARD_COPY_PNG_PATH, "missing.prn", "x.png"}}) {
    SCOPED_TRACE(bad.back());
    EXPECT_NE(test_support::RunProgram(bad, "", dir.path()).status, 0);
  }
  EXPECT_FALSE(test_support::FileExists(dir.File("x.png")));
}

TEST(HardCopyDemo, PrintsBothSizesToItsFileAndRendersThem) {
  test_support::TempDir dir;
  // The program starts in the root directory, so its files can only turn up in `dir` by way of the
  // argument.
  test_support::ProgramResult run =
      test_support::RunProgram({HARD_COPY_DEMO_PATH, dir.path()}, "", "/");
  ASSERT_EQ(run.status, 0) << run.output;
  // A full-size page is 80 bands of 16 control bytes and 400 dot bytes, then a reset of 5 bytes:
  // 80 * 416 + 5 = 33,285. The file with both sizes is twice as long.
  EXPECT_EQ(test_support::ReadFileBytes(dir.File("hardcopy.prn")).size(),
            2u * 33'285u);
  const tools::Bitmap full = ReadPng(dir.File("hardcopy.png"));
  EXPECT_EQ(full.width, 640);
  EXPECT_EQ(full.height, 400);
  // The top row is in reverse video: mostly ink.
  int ink = 0;
  for (int x = 0; x < 640; ++x) {
    ink += full.at(x, 8);
  }
  EXPECT_GT(ink, 400);
  EXPECT_EQ(ReadPng(dir.File("hardcopy-half.png")).width, 320);
}

}  // namespace
