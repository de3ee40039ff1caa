/*
 * Reads PCF and hex bitmap fonts into tables of 16-line glyph cells and answers requests for a
 * character's dot pattern. Both readers leave each line's leftmost dot in bit 15, so the later
 * steps need not know which format a cell came from. SystemFont loads a font file when a lookup
 * first needs it and keeps the result, failure included. A lookup takes codes 0x80xx from the
 * one-byte font alone; other codes go to the kanji font first, then by way of Shift JIS and a
 * Unicode code point to the hex fonts in their listed order.
 */
#include "host/bitmap_font.h"

#include <iconv.h>

#include <algorithm>
#include <fstream>

#include "host/read_inflated.h"

namespace host {

namespace {

// PCF table types.
constexpr std::uint32_t kPcfMetrics = 1 << 2;
constexpr std::uint32_t kPcfBitmaps = 1 << 3;
constexpr std::uint32_t kPcfEncodings = 1 << 5;
constexpr std::uint32_t kPcfAccelerators = 1 << 1;
// The highest table type looked up here; ParsePcf sizes its offset array to hold this value as an
// index.
constexpr std::uint32_t kPcfBdfAccelerators = 1 << 8;
// PCF format bits.
constexpr std::uint32_t kPcfMostSignificantByteFirst = 1 << 2;
constexpr std::uint32_t kPcfMostSignificantBitFirst = 1 << 3;
constexpr std::uint32_t kPcfCompressedMetrics = 0x100;

// A bounds-checked reader of a PCF file's integers; a read past the end
// marks the reader bad and gives 0.
class PcfReader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit PcfReader(const std::string& bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  // Any position is accepted; one past the end shows up at the next read. Seeking does not clear
  // an earlier failure, so one ok() test can cover a run of reads.
  void Seek(std::size_t at) { at_ = at; }

  std::uint32_t U8() {
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<unsigned char>(bytes_[at_++]);
  }
  std::uint32_t U16() {
    // Two declarators, not one expression, so that the first byte is surely read first. Bytes 12
    // 34 give 0x1234 big-endian and 0x3412 little-endian.
    std::uint32_t a = U8(), b = U8();
    return big_endian_ ? (a << 8 | b) : (b << 8 | a);
  }
  std::int32_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    std::uint32_t a = U16(), b = U16();
    return big_endian_ ? (a << 16 | b) : (b << 16 | a);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // Format words and the table of contents are always little-endian.
  std::uint32_t FormatAt(std::size_t at) {
    // Leaves the reader just after the format word and in that table's byte order, so each table
    // has to be entered through here before its fields are read.
    Seek(at);
    big_endian_ = false;
    std::uint32_t format = U32();
    big_endian_ = (format & kPcfMostSignificantByteFirst) != 0;
    return format;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  bool big_endian_ = false;
  bool ok_ = true;
};

// A glyph's inked box around its origin on the baseline: width is right - left, height is ascent +
// descent.
struct Metrics {
  int left = 0, right = 0, ascent = 0, descent = 0;
};

// Swaps nibbles, then pairs, then single bits: 0x01 becomes 0x10, 0x40, 0x80.
std::uint8_t ReverseBits(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

std::optional<GlyphTable> ParsePcf(const std::string& bytes, int cell_width) {
  if (bytes.compare(0, 4, "\1fcp") != 0) {
    return std::nullopt;
  }
  PcfReader in(bytes);
  in.Seek(4);
  const std::uint32_t tables = in.U32();
  // Indexed by the type value itself, which is a single bit; 0 means the table is absent.
  std::uint32_t offsets[1 << 9] = {};
  for (std::uint32_t t = 0; t < tables && in.ok(); ++t) {
    std::uint32_t type = in.U32();
    in.U32();  // format, repeated at the table
    in.U32();  // size
    std::uint32_t offset = in.U32();
    if (type < (1u << 9)) {
      offsets[type] = offset;
    }
  }
  if (!in.ok() || offsets[kPcfMetrics] == 0 || offsets[kPcfBitmaps] == 0 ||
      offsets[kPcfEncodings] == 0) {
    return std::nullopt;
  }

  int font_ascent = 14;
  std::uint32_t accelerators = offsets[kPcfBdfAccelerators] != 0
                                   ? offsets[kPcfBdfAccelerators]
                                   : offsets[kPcfAccelerators];
  if (accelerators != 0) {
    in.FormatAt(accelerators);
    // Skips the format word and eight one-byte fields to reach the font ascent.
    in.Seek(accelerators + 4 + 8);
    font_ascent = in.I32();
  }

  std::vector<Metrics> metrics;
  std::uint32_t format = in.FormatAt(offsets[kPcfMetrics]);
  if ((format & kPcfCompressedMetrics) != 0) {
    const std::uint32_t count = in.U16();
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
      Metrics m;
      // Compressed metrics are bytes biased by 0x80: 0x7F is -1, 0x88 is 8.
      m.left = static_cast<int>(in.U8()) - 0x80;
      m.right = static_cast<int>(in.U8()) - 0x80;
      in.U8();  // advance width
      m.ascent = static_cast<int>(in.U8()) - 0x80;
      m.descent = static_cast<int>(in.U8()) - 0x80;
      metrics.push_back(m);
    }
  } else {
    const std::uint32_t count = in.U32();
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
      Metrics m;
      m.left = in.I16();
      m.right = in.I16();
      in.I16();
      m.ascent = in.I16();
      m.descent = in.I16();
      in.U16();  // attributes
      metrics.push_back(m);
    }
  }

  format = in.FormatAt(offsets[kPcfBitmaps]);
  const std::uint32_t glyphs = in.U32();
  // One index serves both metrics and bitmaps, so the counts must agree. Testing before the
  // allocation below also bounds it, since the metrics list stops growing when the file ends.
  if (glyphs != metrics.size()) {
    return std::nullopt;
  }
  std::vector<std::uint32_t> bitmap_offsets(glyphs);
  for (auto& offset : bitmap_offsets) {
    offset = in.U32();
  }
  for (int i = 0; i < 4; ++i) {
    in.U32();  // the bitmap sizes for each padding
  }
  // Past the format word, the count, one offset for each glyph and the four sizes: 32 bytes into
  // the table for two glyphs.
  const std::size_t bitmap_start =
      offsets[kPcfBitmaps] + 4 + 4 + 4 * glyphs + 16;
  const int pad = 1 << (format & 3);
  const int scan_unit = 1 << ((format >> 4) & 3);
  const bool bit_first = (format & kPcfMostSignificantBitFirst) != 0;
  const bool byte_first = (format & kPcfMostSignificantByteFirst) != 0;

  format = in.FormatAt(offsets[kPcfEncodings]);
  const int min2 = in.I16(), max2 = in.I16();
  const int min1 = in.I16(), max1 = in.I16();
  in.I16();  // default character
  if (!in.ok() || max2 < min2 || max1 < min1) {
    return std::nullopt;
  }

  GlyphTable table;
  for (int b1 = min1; b1 <= max1; ++b1) {
    for (int b2 = min2; b2 <= max2; ++b2) {
      // Read for every code in the rectangle, with or without a glyph, because the indices are
      // stored in sequence; 0xFFFF marks a code with no glyph.
      const std::uint32_t index = in.U16();
      if (!in.ok()) {
        return std::nullopt;
      }
      if (index == 0xFFFF || index >= glyphs) {
        continue;
      }
      const Metrics& m = metrics[index];
      const int width = m.right - m.left;
      const int height = m.ascent + m.descent;
      // Whole bytes for the width, rounded up to the padding: 14 dots are 2 bytes, or 4 with a
      // padding of 4.
      const int row_bytes = ((width + 7) / 8 + pad - 1) / pad * pad;
      const std::size_t at = bitmap_start + bitmap_offsets[index];
      if (width <= 0 || height <= 0 ||
          at + static_cast<std::size_t>(row_bytes) * height > bytes.size()) {
        continue;
      }
      GlyphCell cell;
      cell.width = cell_width;
      for (int y = 0; y < height; ++y) {
        const int line = font_ascent - m.ascent + y;
        if (line < 0 || line >= 16) {
          continue;
        }
        std::uint8_t row[16] = {};
        const int kept = std::min(row_bytes, 16);
        for (int k = 0; k < kept; ++k) {
          // Bytes swap within a scan unit when byte and bit order differ.
          int from = k;
          if (bit_first != byte_first && scan_unit > 1) {
            // Mirrors the position inside its unit: with units of 4, byte 1 comes from byte 2. A
            // unit that runs past the row keeps its own order.
            from = k / scan_unit * scan_unit + (scan_unit - 1 - k % scan_unit);
            if (from >= row_bytes) {
              from = k;
            }
          }
          auto byte = static_cast<std::uint8_t>(
              bytes[at + static_cast<std::size_t>(y) * row_bytes + from]);
          // From here on the leftmost dot is the top bit, whatever the file's bit order.
          row[k] = bit_first ? byte : ReverseBits(byte);
        }
        std::uint32_t bits = 0;
        for (int x = 0; x < std::min(width, 8 * kept); ++x) {
          if ((row[x / 8] & (0x80 >> (x % 8))) == 0) {
            continue;
          }
          // The left bearing moves the ink within the cell: with left 1, the first dot becomes
          // 0x4000. Dots outside the cell width are cut.
          const int dot = m.left + x;
          if (dot >= 0 && dot < cell_width) {
            bits |= 0x8000u >> dot;
          }
        }
        cell.lines[line] = static_cast<std::uint16_t>(bits);
      }
      // For a two-byte font the key is the row and column bytes, 0x30 and 0x21 giving 0x3021; with
      // a first byte of 0 it is the plain byte.
      table[static_cast<std::uint32_t>(b1 << 8 | b2)] = cell;
    }
  }
  return table;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The code point of a double-byte character, through iconv's CP932 table.
std::optional<std::uint32_t> CodePointOf(const std::string& sjis) {
  static iconv_t cd = iconv_open("UTF-32BE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  // The descriptor is shared by all calls; this returns it to its initial state, so that a failed
  // conversion cannot affect the next one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[8];
  char* src = const_cast<char*>(sjis.data());
  std::size_t left = sjis.size();
  char* dst = out;
  std::size_t room = sizeof out;
  // Only a result of exactly one code point, four bytes in UTF-32BE, is accepted.
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) ||
      dst - out != 4) {
    return std::nullopt;
  }
  std::uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    code = code << 8 | static_cast<unsigned char>(out[i]);
  }
  return code;
}

pc98::FontPattern PatternOf(const GlyphCell& cell, int bytes_per_line) {
  pc98::FontPattern pattern;
  pattern.bytes_per_line = bytes_per_line;
  for (int r = 0; r < 16; ++r) {
    std::uint16_t line = cell.lines[r];
    if (bytes_per_line == 2 && cell.width <= 8) {
      // An 8-dot glyph sits in the high byte; 0xFF00 becomes 0x0FF0, four blank dots on each side.
      line = static_cast<std::uint16_t>(line >> 4);  // centred in the cell
    }
    if (bytes_per_line == 2) {
      pattern.lines[2 * r] = static_cast<std::uint8_t>(line >> 8);
      pattern.lines[2 * r + 1] = static_cast<std::uint8_t>(line & 0xFF);
    } else {
      pattern.lines[r] = static_cast<std::uint8_t>(line >> 8);
    }
  }
  return pattern;
}

// Reads a table the first time it is asked for.
const GlyphTable* Loaded(std::optional<std::optional<GlyphTable>>& slot,
                         const std::string& path, int cell_width) {
  // The outer optional tells whether a read was tried, the inner one whether it succeeded, so a
  // missing font is not read again. A cell width of 0 selects the hex format. Once filled, a slot
  // is not replaced here, which keeps pointers into its table usable.
  if (!slot) {
    slot = path.empty()      ? std::nullopt
           : cell_width == 0 ? ReadHexFont(path)
                             : ReadPcfFont(path, cell_width);
  }
  return *slot ? &**slot : nullptr;
}

const GlyphCell* Find(const GlyphTable* table, std::uint32_t code) {
  if (table == nullptr) {
    return nullptr;
  }
  auto found = table->find(code);
  return found != table->end() ? &found->second : nullptr;
}

}  // namespace

std::optional<GlyphTable> ReadPcfFont(const std::string& path, int cell_width) {
  std::optional<std::string> bytes = ReadInflated(path);
  if (!bytes) {
    return std::nullopt;
  }
  return ParsePcf(*bytes, cell_width);
}

std::optional<GlyphTable> ReadHexFont(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    return std::nullopt;
  }
  GlyphTable table;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) {
      continue;
    }
    std::uint32_t code = 0;
    bool ok = true;
    for (std::size_t i = 0; i < colon; ++i) {
      int digit = HexDigit(line[i]);
      ok = ok && digit >= 0;
      // The mask keeps the -1 of a bad digit out of the shift; `ok` remembers it, and the line is
      // then skipped.
      code = code << 4 | static_cast<std::uint32_t>(digit & 15);
    }
    // Sixteen lines of two digits make an 8-dot glyph, of four digits a 16-dot one; other lengths
    // are skipped.
    const std::size_t digits = line.size() - colon - 1;
    if (!ok || (digits != 32 && digits != 64)) {
      continue;
    }
    GlyphCell cell;
    cell.width = digits == 32 ? 8 : 16;
    const std::size_t per_line = digits / 16;
    for (std::size_t r = 0; r < 16 && ok; ++r) {
      std::uint32_t bits = 0;
      for (std::size_t d = 0; d < per_line; ++d) {
        int digit = HexDigit(line[colon + 1 + r * per_line + d]);
        ok = ok && digit >= 0;
        bits = bits << 4 | static_cast<std::uint32_t>(digit & 15);
      }
      // An 8-dot line moves to the high byte, 0x18 becoming 0x1800, to match the cells from PCF
      // files.
      cell.lines[r] =
          static_cast<std::uint16_t>(cell.width == 8 ? bits << 8 : bits);
    }
    if (ok) {
      table[code] = cell;
    }
  }
  return table;
}

std::optional<std::string> ShiftJisForFontCode(std::uint16_t code) {
  const int high = code >> 8;
  const int low = code & 0xFF;
  if (high < 0x21 || high > 0x98 || low < 0x21 || low > 0x7E) {
    return std::nullopt;
  }
  const int row = high - 0x21;  // 0-based ku, two to a lead byte
  // Lead bytes run from 0x81 to 0x9F, then resume at 0xE0: row 61 gives 0x9F and row 62 gives
  // 0xE0.
  const int lead = row / 2 + (row < 62 ? 0x81 : 0xC1);
  // Even rows take trail bytes 0x40 to 0x9E, stepping over 0x7F, and odd rows 0x9F to 0xFC. Code
  // 0x3021 is row 15, so it becomes 0x88 0x9F.
  const int trail =
      row % 2 == 0 ? low + (low < 0x60 ? 0x1F : 0x20) : low + 0x7E;
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

// The size comes from the member because the parameter has been moved from; this relies on files_
// being declared before unicode_.
SystemFont::SystemFont(FontFiles files)
    : files_(std::move(files)), unicode_(files_.unicode.size()) {}

// Loads both fonts if they have not been tried yet, so the first call may read files.
bool SystemFont::HasShinonome() {
  return Loaded(kanji_, files_.kanji, 16) != nullptr &&
         Loaded(one_byte_, files_.one_byte, 8) != nullptr;
}

// The first font that has the character wins, and later ones are not loaded until a character is
// missing from those before.
const GlyphCell* SystemFont::FindUnicode(std::uint32_t code_point) {
  for (std::size_t i = 0; i < unicode_.size(); ++i) {
    if (const GlyphCell* cell =
            Find(Loaded(unicode_[i], files_.unicode[i], 0), code_point)) {
      return cell;
    }
  }
  return nullptr;
}

std::optional<pc98::FontPattern> SystemFont::Pattern(std::uint16_t code) {
  // One-byte characters get one byte per line and have no fallback to the Unicode fonts.
  if ((code & 0xFF00) == 0x8000) {
    const GlyphCell* cell =
        Find(Loaded(one_byte_, files_.one_byte, 8), code & 0xFF);
    return cell != nullptr ? std::optional(PatternOf(*cell, 1)) : std::nullopt;
  }
  // Done before any font is consulted, so a code outside the double-byte range gives nothing
  // without loading a file.
  std::optional<std::string> sjis = ShiftJisForFontCode(code);
  if (!sjis) {
    return std::nullopt;
  }
  // The kanji font is keyed by the same code as the request, so no conversion is needed.
  if (const GlyphCell* cell = Find(Loaded(kanji_, files_.kanji, 16), code)) {
    return PatternOf(*cell, 2);
  }
  std::optional<std::uint32_t> code_point = CodePointOf(*sjis);
  if (!code_point) {
    return std::nullopt;
  }
  const GlyphCell* cell = FindUnicode(*code_point);
  return cell != nullptr ? std::optional(PatternOf(*cell, 2)) : std::nullopt;
}

}  // namespace host
