/*
 * Prints the screen turned on its side: each text column, from the rightmost to the leftmost,
 * becomes one band holding a byte for every dot line from top to bottom. For a band, the character
 * cell is looked up once per sixteen dot lines, and its font pattern is combined with the chosen
 * graphics planes before the bytes go to the printer between control sequences.
 */
#include "toolbox/print_screen_image.h"

#include <algorithm>
#include <array>

#include "pc98/bios_font.h"
#include "pc98/graphics_planes.h"
#include "pc98/registers.h"
#include "pc98/screen_model.h"
#include "pc98/video_memory.h"
#include "shiftjis/text.h"
#include "toolbox/send_to_printer.h"

namespace toolbox {

namespace {

constexpr int kColumns = pc98::ScreenModel::kColumns;
constexpr int kDotLines = pc98::GraphicsPlanes::kHeight;
constexpr int kCellLines = 16;
constexpr int kBytesPerRow = 160;  // text memory: one word per cell
constexpr int kPlaneBytesPerLine = pc98::GraphicsPlanes::kBytesPerLine;

enum class Half { kNone, kLeft, kRight };

// The state of the cell a dot line lies in, set at its first line.
struct Cell {
  std::uint8_t attribute = 0;
  Half half = Half::kNone;
  bool two_bytes_per_line = false;
  std::array<std::uint8_t, 40> pattern{};
};

void StartCell(int row, int column, Cell& cell) {
  // 34 bytes 00h, 6 bytes 20h: what a failed font read leaves behind.
  cell.pattern.fill(0x00);
  std::fill(cell.pattern.begin() + pc98::kFontPatternBytes, cell.pattern.end(),
            0x20);

  const auto offset =
      static_cast<std::uint16_t>(row * kBytesPerRow + column * 2);
  const std::uint8_t c0 = pc98::ReadVideoByte(pc98::kTextCodeSegment, offset);
  const std::uint8_t c1 =
      pc98::ReadVideoByte(pc98::kTextCodeSegment, offset + 1);
  cell.attribute = pc98::ReadVideoByte(pc98::kTextAttributeSegment, offset);

  std::uint16_t code;
  // A single-byte cell gets 8000h plus its byte, so 41h gives 8041h. Otherwise c0 = 04h or 84h
  // with c1 = 22h gives 2422h for either half.
  if (c1 == 0) {
    code = static_cast<std::uint16_t>(0x8000 + c0);
    cell.half = Half::kNone;
  } else {
    // The right cell of a double-byte character has bit 7 of c0 set; both
    // cells give its JIS code.
    code = static_cast<std::uint16_t>((((c0 & 0x7F) + 0x20) << 8) + c1);
    cell.half = (c0 & 0x80) != 0 ? Half::kRight : Half::kLeft;
  }

  pc98::RealModeBuffer buffer(cell.pattern);
  pc98::Registers regs, out;
  regs.ax = pc98::kReadFontPattern << 8;
  regs.bx = buffer.address().segment;
  regs.cx = buffer.address().offset;
  regs.dx = code;
  pc98::VideoBios(regs, out);
  // If the font read writes nothing, this byte is still 0, so the cell counts as one byte per line
  // and draws blank.
  cell.two_bytes_per_line = cell.pattern[1] == 2;
}

// Four bits for eight dots: a bit is set when either dot of its pair is.
std::uint8_t MergeDotPairs(std::uint8_t p) {
  std::uint8_t v = 0;
  // The result lies in the low four bits, leftmost pair highest: 81h gives 1001b, or 09h.
  for (std::uint8_t mask : {0xC0, 0x30, 0x0C, 0x03}) {
    v = static_cast<std::uint8_t>(v << 1 | ((p & mask) != 0 ? 1 : 0));
  }
  return v;
}

shiftjis::Text BuildBand(int column, int planes, bool half_size) {
  shiftjis::Text band;
  band.reserve(kDotLines);
  Cell cell;
  for (int i = 0; i < kDotLines; ++i) {
    const int r = i % kCellLines;
    if (r == 0) {
      StartCell(i / kCellLines, column, cell);
    }
    std::uint8_t p;
    if (!cell.two_bytes_per_line) {
      p = cell.pattern[2 + r];
    } else {
      p = cell.pattern[(cell.half == Half::kRight ? 3 : 2) + 2 * r];
    }
    // Inverted before the planes are merged, so reverse video affects the text dots and not the
    // graphics.
    if ((cell.attribute & pc98::kReverseAttribute) != 0) {
      p = static_cast<std::uint8_t>(~p);
    }
    for (int plane = 0; plane < 3; ++plane) {
      if ((planes & (1 << plane)) != 0) {
        p |= pc98::ReadVideoByte(
            pc98::kGraphicsPlaneSegments[plane],
            static_cast<std::uint16_t>(i * kPlaneBytesPerLine + column));
      }
    }
    if (half_size) {
      p = MergeDotPairs(p);
    }
    band += static_cast<char>(p);
  }
  return band;
}

}  // namespace

void PrintScreenImage(std::int16_t& planes, const std::int16_t& half_size) {
  const bool half = half_size != 0;
  // The caller's variable is changed as well: 23 becomes 7. Bit 3 survives the mask but selects no
  // plane in BuildBand.
  planes = static_cast<std::int16_t>(planes & 15);
  for (int column = kColumns - 1; column >= 0; --column) {
    SendToPrinter("\r\n");
    SendToPrinter("\x1BH");
    SendToPrinter(half ? "\x1BT06" : "\x1BT12");
    // The literal is split because D is a hex digit and would otherwise be read as part of the
    // \x1B escape; the same holds for the c in the closing sequence.
    SendToPrinter(half ? "\x1BM"
                       : "\x1B"
                         "D");
    // The 0400 is fixed text while the band's length follows kDotLines, so the two must change
    // together.
    SendToPrinter("\x1BS0400" + BuildBand(column, planes, half));
  }
  SendToPrinter("\r\n");
  SendToPrinter(
      "\x1B"
      "c1");
}

}  // namespace toolbox
