#ifndef TESTS_SUPPORT_BDF_FONT_H_
#define TESTS_SUPPORT_BDF_FONT_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace test_support {

// A font's glyphs as Debian's pcf2bdf writes them out of a PCF file, each
// placed in a 16-line cell by the font's ascent and its bounding box; bit 15
// of a line is the leftmost dot. An oracle for the font reader, which reads
// the PCF itself. Throws when pcf2bdf cannot be run.
using BdfGlyphs = std::map<std::uint32_t, std::array<std::uint16_t, 16>>;
BdfGlyphs ReadFontThroughBdf(const std::string& pcf_path);

// Where Debian's xfonts-shinonome puts its 16-dot fonts.
inline constexpr const char* kShinonomeKanji =
    "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
inline constexpr const char* kShinonomeOneByte =
    "/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz";

}  // namespace test_support

#endif  // TESTS_SUPPORT_BDF_FONT_H_
