#include "tests/support/recording_ports.h"

namespace test_support {

namespace {
constexpr std::uint16_t kPrinterPorts[] = {
    platform::kPrinterData, platform::kPrinterStatus, platform::kPrinterPortC,
    platform::kPrinterControl};
}  // namespace

RecordingPorts::RecordingPorts() {
  for (std::uint16_t port : kPrinterPorts) {
    platform::AttachPort(port, this);
  }
}

RecordingPorts::~RecordingPorts() {
  for (std::uint16_t port : kPrinterPorts) {
    platform::AttachPort(port, nullptr);
  }
}

std::uint8_t RecordingPorts::In(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  if (port == platform::kPrinterStatus) {
    bool busy = never_ready_ || busy_reads_ > 0;
    if (busy_reads_ > 0) {
      --busy_reads_;
    }
    value = busy ? 0x00 : platform::kPrinterReady;
  }
  trace_.push_back({false, port, value});
  return value;
}

void RecordingPorts::Out(std::uint16_t port, std::uint8_t value) {
  trace_.push_back({true, port, value});
}

RecordingPrinter::RecordingPrinter() : interface_(this) {
  interface_.Attach();
}

RecordingPrinter::~RecordingPrinter() {
  platform::PrinterInterface::Detach();
}

RecordingFont::RecordingFont(platform::FontSource* inner) : inner_(inner) {
  platform::InstallFont(this);
}

RecordingFont::~RecordingFont() {
  platform::InstallFont(nullptr);
}

std::optional<platform::FontPattern> RecordingFont::Pattern(
    std::uint16_t code) {
  codes_.push_back(code);
  return inner_ != nullptr ? inner_->Pattern(code) : std::nullopt;
}

}  // namespace test_support
