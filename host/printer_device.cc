#include "host/printer_device.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "host/errno_map.h"
#include "host/write_all.h"

namespace host {

namespace {

// How long one status read waits for the printer before it says "busy", so
// that a program polling the status sleeps rather than spins.
constexpr int kStatusWaitMilliseconds = 1;

}  // namespace

PrinterDevice::~PrinterDevice() {
  Close();
}

void PrinterDevice::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool PrinterDevice::Ready() {
  if (fd_ < 0) {
    // Non-blocking, so that a FIFO without a reader is a printer switched
    // off rather than a hang. A device that is not there (a USB printer
    // unplugged) must not come back as a plain file made in its place.
    const bool device = path_.rfind("/dev/", 0) == 0;
    fd_ = open(path_.c_str(),
               O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                   (device ? 0 : O_CREAT),
               0666);
    if (fd_ < 0) {
      poll(nullptr, 0, kStatusWaitMilliseconds);
      return false;
    }
  }
  pollfd ready{fd_, POLLOUT, 0};
  int found = poll(&ready, 1, kStatusWaitMilliseconds);
  if (found > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    // The reader went away or the device was unplugged: open it afresh.
    Close();
    return false;
  }
  return found > 0 && (ready.revents & POLLOUT) != 0;
}

void PrinterDevice::Put(std::uint8_t byte) {
  const char one = static_cast<char>(byte);
  int failure = fd_ >= 0 ? WriteAll(fd_, &one, 1) : EIO;
  if (failure != 0) {
    RaiseSystemError(failure);
  }
}

void InstallPrinter() {
  static std::unique_ptr<PrinterDevice> device;
  static std::unique_ptr<pc98::PrinterInterface> interface;
  const char* path = std::getenv("OKIKAERU_PRINTER");
  device = path != nullptr && *path != '\0'
               ? std::make_unique<PrinterDevice>(path)
               : nullptr;
  interface = std::make_unique<pc98::PrinterInterface>(device.get());
  interface->Attach();
}

}  // namespace host
