/*
 * Runs pcf2bdf on a font and scans its text word by word, so the order of the BDF fields matters:
 * the latest ENCODING and BBX stay in the variables until a BITMAP uses them to fill one cell.
 */
#include "tests/support/bdf_font.h"

#include <sstream>
#include <stdexcept>

#include "tests/support/posix/run_program.h"

namespace test_support {

BdfGlyphs ReadFontThroughBdf(const std::string& pcf_path) {
  ProgramResult bdf = RunProgram({"/usr/bin/pcf2bdf", pcf_path}, "", "/");
  if (bdf.status != 0) {
    throw std::runtime_error("pcf2bdf failed on " + pcf_path);
  }
  std::istringstream in(bdf.output);
  BdfGlyphs glyphs;
  int font_ascent = 0;
  std::uint32_t encoding = 0;
  int width = 0, height = 0, x_offset = 0, y_offset = 0;
  std::string word;
  while (in >> word) {
    if (word == "FONT_ASCENT") {
      in >> font_ascent;
    } else if (word == "ENCODING") {
      in >> encoding;
    } else if (word == "BBX") {
      in >> width >> height >> x_offset >> y_offset;
    } else if (word == "BITMAP") {
      std::array<std::uint16_t, 16> cell{};
      // The baseline lies font_ascent lines down the cell: ascent 14, height 16 and y_offset -2
      // give top 0.
      const int top = font_ascent - (height + y_offset);
      for (int y = 0; y < height; ++y) {
        std::string hex;
        in >> hex;
        // A row of hex digits, left-aligned: widen to 32 bits from the left.
        std::uint32_t bits =
            static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16))
            << (32 - 4 * hex.size());
        // A row "80" with x_offset 1 goes from 0x80000000 to 0x40000000 and is stored as 0x4000.
        bits >>= x_offset;
        if (top + y >= 0 && top + y < 16) {
          cell[top + y] = static_cast<std::uint16_t>(bits >> 16);
        }
      }
      glyphs[encoding] = cell;
    }
  }
  return glyphs;
}

}  // namespace test_support
