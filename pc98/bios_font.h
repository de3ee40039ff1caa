#ifndef PC98_BIOS_FONT_H_
#define PC98_BIOS_FONT_H_

// The PC-98 video BIOS (interrupt 18h) as far as its font read goes
// (AH = 14h): the dot pattern of a font code into a buffer of the program.
//
//   regs.ax = 0x1400;  regs.bx = segment;  regs.cx = offset;  regs.dx = code;
//   VideoBios(regs, out);  // buffer[1] == 2: 16 lines of two bytes follow
//
// Font codes: 8000h + byte for a one-byte character; the two-byte JIS code
// (2121h to 7E7Eh, and the same formula past row 94 for the codes of Shift
// JIS lead bytes F0h to FCh) for a double-byte one. The buffer receives the
// pattern size in bytes 0 and 1 (byte 0 the height in units of 8 lines, 2;
// byte 1 the bytes per line, 1 or 2) and from byte 2 on the 16 lines, bit 7
// the leftmost dot. A code no font has leaves the buffer as it was.
//
// The font read from a real font file is Linux code, in host/bitmap_font.h;
// tests give their own patterns through tests/support/recording_ports.h.

#include <array>
#include <cstdint>
#include <optional>

#include "pc98/registers.h"

namespace pc98 {

inline constexpr int kVideoBiosInterrupt = 0x18;
inline constexpr std::uint8_t kReadFontPattern = 0x14;  // AH
// Bytes the font read may fill: 2 of size, 16 lines of 2 bytes.
inline constexpr std::size_t kFontPatternBytes = 34;

// One character's 16 lines: 16 bytes of one byte per line, or 32 bytes of
// two (left byte first).
struct FontPattern {
  int bytes_per_line = 1;
  std::array<std::uint8_t, 32> lines{};
};

// Where patterns come from.
class FontSource {
 public:
  virtual ~FontSource() = default;
  // The pattern of a font code, or nothing when no font has it.
  virtual std::optional<FontPattern> Pattern(std::uint16_t code) = 0;
};

// Makes `source` (not owned; nullptr for none) the font the BIOS reads.
void InstallFont(FontSource* source);

// Interrupt 18h with the registers of `in`; the registers returned go to
// `out`. AH = 14h reads the pattern of font code DX into the buffer at BX:CX
// (raises 5 unless 34 bytes there lie in one registered buffer); other
// functions do nothing here.
void VideoBios(const Registers& in, Registers& out);

}  // namespace pc98

#endif  // PC98_BIOS_FONT_H_
