#ifndef TOOLBOX_SEND_TO_PRINTER_H_
#define TOOLBOX_SEND_TO_PRINTER_H_

// The lowest printer layer: a text to the PC-98's parallel printer interface,
// byte by byte, through its I/O ports directly.

#include "shiftjis/text.h"

namespace toolbox {

// Sends every byte of `text` (not changed) in order, nothing added: for each
// byte, waits until port 42h bit 2 reads 1, writes the byte to port 40h, then
// pulses the strobe by writing 0Eh and 0Fh to port 46h. An empty text touches
// no port. Returns once the last byte is strobed out.
// Raises 68 when the printer stays not ready longer than
// pc98::PrinterTimeLimit() before one byte; nothing of that byte is sent.
//   SendToPrinter("\x1B" "c1") -> writes 1Bh 63h 31h to 40h, 6 writes to 46h
void SendToPrinter(const shiftjis::Text& text);

}  // namespace toolbox

#endif  // TOOLBOX_SEND_TO_PRINTER_H_
