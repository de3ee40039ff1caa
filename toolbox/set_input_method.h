#ifndef TOOLBOX_SET_INPUT_METHOD_H_
#define TOOLBOX_SET_INPUT_METHOD_H_

// The input-method switch: turns the Japanese input method on or off
// through the ATOK driver or, when ATOK is absent, the MS-KANJI API.

#include "shiftjis/text.h"

namespace toolbox {

// Upper-cases `state` in place; then "ON" switches the input method on and
// "OFF" off, and any other text (" ON" too) switches nothing. With the ATOK
// driver present only ATOK is addressed (interrupt 6Fh: AX = 6600h and then
// the AX it returned for ON, AX = 0B00h for OFF). Else with the MS-KANJI
// device present it is opened under the lowest free file number, its entry
// address read from its control data, the entry called with function 5 and
// mode 800Ah (ON) or 8001h (OFF), and the file closed; the device is opened
// and read whatever `state` holds. With neither, nothing happens. Raises
// the file services' error when the device does not open, 57 when its
// control data is refused as invalid (MS-DOS error 13), 5 for any other
// failure of that read or fewer than 2 bytes of it; the file then stays
// open.
//   Text s = "on"; SetInputMethod(s);  // s == "ON"
void SetInputMethod(shiftjis::Text& state);

}  // namespace toolbox

#endif  // TOOLBOX_SET_INPUT_METHOD_H_
