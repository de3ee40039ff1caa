#ifndef TOOLS_HARD_COPY_PAGE_H_
#define TOOLS_HARD_COPY_PAGE_H_

// What a dot-matrix printer makes of the screen hard copy's byte stream, so
// that the page can be looked at without the printer.
//
// The printer modelled here: CR returns the head to the left edge, LF feeds
// the paper by the line pitch, ESC "T" and two digits sets the pitch to that
// many 120ths of an inch (eight pin rows for "12"), ESC "S" and four digits
// prints that many bit-image columns, one byte each, bit 0 on the top pin,
// ESC "c1" ends the page. ESC "H", ESC "D" and ESC "M" change nothing here;
// other bytes are text, which this printer does not draw.
//
// So a page comes out with the band of the screen's column 79 on top and its
// dot line 0 on the left: the screen turned a quarter to the left. Upright()
// turns it back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Dots, one byte each: 1 ink, 0 paper.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), dots(std::size_t(w) * h) {}
  std::uint8_t& at(int x, int y) { return dots[std::size_t(y) * width + x]; }
  std::uint8_t at(int x, int y) const {
    return dots[std::size_t(y) * width + x];
  }
};

struct Page {
  // The paper as it leaves the printer, one dot per pin row and column.
  Bitmap paper;
  // The pin rows from the first band's top to the last band's bottom edge
  // as the line pitch spaces them.
  int first_band_row = 0;
  int band_rows = 0;
  // The longest band, in columns.
  int band_length = 0;
  int bands = 0;
};

// The pages of a printer byte stream; a stream that does not end with ESC
// "c1" gives its last page as far as it goes. Throws std::runtime_error for
// a command this printer does not know or a bit image cut short.
std::vector<Page> ReadPrinterStream(std::string_view stream);

// The page turned back so that the screen stands upright: as wide as the
// bands are high together (640 dots for a full-size hard copy, 320 for a
// half-size one) and as tall as the longest band (400).
Bitmap Upright(const Page& page);

// Each dot as a `scale` x `scale` square.
Bitmap Scaled(const Bitmap& bitmap, int scale);

// Writes a grey-scale PNG, ink black on white. Throws std::runtime_error
// when the file cannot be written.
void WritePng(const Bitmap& bitmap, const std::string& path);

}  // namespace tools

#endif  // TOOLS_HARD_COPY_PAGE_H_
