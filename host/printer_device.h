#ifndef HOST_PRINTER_DEVICE_H_
#define HOST_PRINTER_DEVICE_H_

// The printer of this machine: a file or a character device (a USB printer's
// /dev/usb/lp0, a FIFO read by a spooler) named by the setting
// OKIKAERU_PRINTER, behind the emulated printer interface.

#include <cstdint>
#include <string>

#include "pc98/printer_interface.h"

namespace host {

// Bytes go to `path`, appended; a file is made when missing, a path under
// /dev/ never is. The path is opened at the first status read and again after
// it was lost; while it cannot be opened or takes nothing,
// the printer is not ready. A failed write raises its error number (61 for a
// full disk, 57 for a device fault).
class PrinterDevice : public pc98::PrinterSink {
 public:
  explicit PrinterDevice(std::string path) : path_(std::move(path)) {}
  ~PrinterDevice() override;
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  bool Ready() override;
  void Put(std::uint8_t byte) override;

 private:
  void Close();

  std::string path_;
  int fd_ = -1;
};

// Attaches the printer interface to the ports, over a PrinterDevice for the
// path OKIKAERU_PRINTER names, or over no printer when it is unset or empty.
// Call once, before the first print.
void InstallPrinter();

}  // namespace host

#endif  // HOST_PRINTER_DEVICE_H_
