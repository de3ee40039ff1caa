#include "toolbox/send_to_printer.h"

#include <chrono>

#include "error/error.h"
#include "platform/ports.h"

namespace toolbox {

namespace {

bool PrinterReady() {
  return (platform::InPort(platform::kPrinterStatus) &
          platform::kPrinterReady) != 0;
}

// The printer may stay busy for good (switched off, out of paper, not
// there); the wait ends at the time limit with "device not ready".
void WaitForPrinter() {
  if (PrinterReady()) {
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds limit = platform::PrinterTimeLimit();
  while (!PrinterReady()) {
    if (std::chrono::steady_clock::now() - start >= limit) {
      error::Raise(error::kDeviceUnavailable);
    }
  }
}

}  // namespace

void SendToPrinter(const shiftjis::Text& text) {
  for (char byte : text) {
    WaitForPrinter();
    platform::OutPort(platform::kPrinterData, static_cast<std::uint8_t>(byte));
    platform::OutPort(platform::kPrinterControl, platform::kStrobeLow);
    platform::OutPort(platform::kPrinterControl, platform::kStrobeHigh);
  }
}

}  // namespace toolbox
