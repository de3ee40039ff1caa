#ifndef DOS_DOS_DEVICES_H_
#define DOS_DOS_DEVICES_H_

// The character devices that MS-DOS opens by name, as installed drivers
// provide them. The open service of interrupt 21h (and the file services)
// look here first, so a device is found whatever files exist; a name that
// no device has goes to the file system.
// The MS-KANJI device over the desktop's input method is
// dos/host_input_method.h; tests install the devices of
// tests/support/driver_doubles.h.

#include <cstdint>
#include <span>
#include <string>

namespace dos {

// One device; the table does not own it.
class CharacterDevice {
 public:
  virtual ~CharacterDevice() = default;

  // A handle now stands for the device.
  virtual void Open(std::uint16_t handle) { static_cast<void>(handle); }
  // The handle is closed.
  virtual void Close(std::uint16_t handle) { static_cast<void>(handle); }
  // IOCTL read of the control data (44h/02h): fills at most `buffer.size()`
  // bytes and sets `count` to how many. Gives 0, or the MS-DOS error code
  // of a failure (1 for a device that has no control data to read).
  virtual std::uint16_t ReadControlData(std::uint16_t handle,
                                        std::span<std::uint8_t> buffer,
                                        std::uint16_t& count);
};

// Installs `device` under `name`, replacing what had that name; a null
// device removes the entry. Names are compared case-blind.
void InstallDevice(const std::string& name, CharacterDevice* device);

// The device of that name, or null.
CharacterDevice* FindDevice(const std::string& name);

}  // namespace dos

#endif  // DOS_DOS_DEVICES_H_
