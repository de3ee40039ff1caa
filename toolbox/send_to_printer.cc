#include "toolbox/send_to_printer.h"

#include <chrono>

#include "error/error.h"
#include "pc98/ports.h"

namespace toolbox {

namespace {

bool PrinterReady() {
  return (pc98::InPort(pc98::kPrinterStatus) & pc98::kPrinterReady) != 0;
}

// The printer may stay busy for good (switched off, out of paper, not
// there); the wait ends at the time limit with "device not ready".
void WaitForPrinter() {
  if (PrinterReady()) {
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds limit = pc98::PrinterTimeLimit();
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
    pc98::OutPort(pc98::kPrinterData, static_cast<std::uint8_t>(byte));
    pc98::OutPort(pc98::kPrinterControl, pc98::kStrobeLow);
    pc98::OutPort(pc98::kPrinterControl, pc98::kStrobeHigh);
  }
}

}  // namespace toolbox
