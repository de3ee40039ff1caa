#ifndef TOOLBOX_DEVICE_EXISTS_H_
#define TOOLBOX_DEVICE_EXISTS_H_

// The device presence probe: whether a name can be opened for reading, so
// that a driver can be found by the name of its character device.

#include "shiftjis/text.h"

namespace toolbox {

// -1 when MS-DOS opens `name` for reading (an installed device, or a
// readable file of that name), else 0. The name is passed as it is, up to
// a NUL byte in it: no upper-casing, trimming, directory or extension. The
// handle is closed at once; none stays open. Raises nothing: a failed open
// means absent.
//   DeviceExists("MS$KANJI") == -1  with that driver installed
//   DeviceExists("") == 0
int DeviceExists(const shiftjis::Text& name);

}  // namespace toolbox

#endif  // TOOLBOX_DEVICE_EXISTS_H_
