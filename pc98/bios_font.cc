/*
 * Answers the font read from whichever source was installed last; with none installed, the call
 * only copies the registers.
 */
#include "pc98/bios_font.h"

#include <algorithm>

namespace pc98 {

namespace {
FontSource* installed_font = nullptr;
}  // namespace

void InstallFont(FontSource* source) {
  installed_font = source;
}

void VideoBios(const Registers& in, Registers& out) {
  out = in;
  if (HighByte(in.ax) != kReadFontPattern) {
    return;
  }
  // Resolved before the font is asked, so a bad buffer address raises 5 even for a code no font
  // has.
  std::span<std::uint8_t> buffer =
      ResolveFarAddress(FarAddress{in.bx, in.cx}, kFontPatternBytes);
  std::optional<FontPattern> pattern;
  if (installed_font != nullptr) {
    pattern = installed_font->Pattern(in.dx);
  }
  if (!pattern) {
    return;
  }
  buffer[0] = 2;
  buffer[1] = static_cast<std::uint8_t>(pattern->bytes_per_line);
  const std::size_t length = pattern->bytes_per_line == 2 ? 32 : 16;
  std::copy_n(pattern->lines.begin(), length, buffer.begin() + 2);
}

}  // namespace pc98
