#ifndef HOST_BITMAP_FONT_H_
#define HOST_BITMAP_FONT_H_

// The BIOS font over the bitmap fonts of this machine: Debian's Shinonome
// 16-dot fonts (xfonts-shinonome: the JIS X 0208 kanji font, indexed by JIS
// code, and the 8 x 16 JIS X 0201 font, with the half-width katakana and the
// yen sign at 5Ch) and, for the double-byte codes Shinonome lacks (NEC row 13,
// the IBM extensions), GNU Unifont (unifont), indexed by Unicode.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc98/bios_font.h"

namespace host {

// One glyph in a cell 16 lines tall and 8 or 16 dots wide; bit 15 of a line
// is its leftmost dot.
struct GlyphCell {
  int width = 8;
  std::array<std::uint16_t, 16> lines{};
};

using GlyphTable = std::unordered_map<std::uint32_t, GlyphCell>;

// The glyphs of a PCF font file (gzip-compressed or not), by encoding (for a
// two-byte font, first byte * 256 + second byte), each placed in a cell
// `cell_width` dots wide by the font's ascent. Nothing when the file is
// missing or is no PCF font.
std::optional<GlyphTable> ReadPcfFont(const std::string& path, int cell_width);

// The glyphs of a Unifont .hex file, by code point: lines "XXXX:" and 32 or
// 64 hex digits. Nothing when the file is missing.
std::optional<GlyphTable> ReadHexFont(const std::string& path);

// The font sources in the order they are asked. Empty paths are skipped.
struct FontFiles {
  std::string kanji = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
  std::string one_byte = "/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz";
  std::vector<std::string> unicode = {"/usr/share/unifont/unifont_jp.hex",
                                      "/usr/share/unifont/unifont.hex"};
};

// Each file is read the first time a code needs it.
class SystemFont : public pc98::FontSource {
 public:
  explicit SystemFont(FontFiles files = {});

  std::optional<pc98::FontPattern> Pattern(std::uint16_t code) override;

  // Whether the kanji and one-byte fonts could be read (reads them).
  bool HasShinonome();

 private:
  const GlyphCell* FindUnicode(std::uint32_t code_point);

  FontFiles files_;
  std::optional<std::optional<GlyphTable>> kanji_, one_byte_;
  std::vector<std::optional<std::optional<GlyphTable>>> unicode_;
};

// The Shift JIS bytes of a double-byte font code (JIS code, high byte 21h to
// 98h, low byte 21h to 7Eh); nothing outside those ranges.
//   ShiftJisForFontCode(0x3021) == "\x88\x9F"
std::optional<std::string> ShiftJisForFontCode(std::uint16_t code);

}  // namespace host

#endif  // HOST_BITMAP_FONT_H_
