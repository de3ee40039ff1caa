#ifndef TOOLBOX_PRINT_SCREEN_IMAGE_H_
#define TOOLBOX_PRINT_SCREEN_IMAGE_H_

// The screen hard copy: the whole 80 x 25 text screen, each character drawn
// from the BIOS font, reverse-video cells inverted, graphics planes merged in
// on request, printed as a bit image through SendToPrinter.
//
// The printer gets one band per text column, from column 79 down to 0, each
// 400 bytes, one per dot line from the top (bit 7 the column's leftmost dot):
//   CR LF, ESC "H", ESC "T12" (half: ESC "T06"), ESC "D" (half: ESC "M"),
//   ESC "S0400" and the 400 band bytes
// and after column 0, CR LF and ESC "c1": 33,285 bytes in either form.

#include <cstdint>

namespace toolbox {

// Prints the text screen. `planes` is replaced by its low four bits (planes
// AND 15); bits 0, 1 and 2 then merge the graphics planes at A800h, B000h and
// B800h, bit 3 merges nothing. `half_size` is only read: non-zero prints the
// half-size form, in which each band byte keeps in bits 3 to 0 whether each
// pair of dots, from the left, had one set.
// Raises what SendToPrinter raises (68 for a printer that stays not ready).
//   planes = 0x13 -> planes == 3, A800h and B000h merged
void PrintScreenImage(std::int16_t& planes, const std::int16_t& half_size);

}  // namespace toolbox

#endif  // TOOLBOX_PRINT_SCREEN_IMAGE_H_
