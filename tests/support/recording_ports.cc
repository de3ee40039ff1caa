/*
 * Test doubles that hook themselves into the pc98 layer when constructed and unhook when
 * destroyed. The ports and the font are reset to nullptr, not to what was attached before, so
 * nesting two of a kind leaves the outer one unhooked.
 */
#include "tests/support/recording_ports.h"

namespace test_support {

namespace {
constexpr std::uint16_t kPrinterPorts[] = {
    pc98::kPrinterData, pc98::kPrinterStatus, pc98::kPrinterPortC,
    pc98::kPrinterControl};
}  // namespace

RecordingPorts::RecordingPorts() {
  for (std::uint16_t port : kPrinterPorts) {
    pc98::AttachPort(port, this);
  }
}

RecordingPorts::~RecordingPorts() {
  for (std::uint16_t port : kPrinterPorts) {
    pc98::AttachPort(port, nullptr);
  }
}

std::uint8_t RecordingPorts::In(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  if (port == pc98::kPrinterStatus) {
    // Decided before the count drops, so BusyFor(2) gives 0x00 twice and then kPrinterReady. After
    // NeverReady the count still runs down but no longer matters.
    bool busy = never_ready_ || busy_reads_ > 0;
    if (busy_reads_ > 0) {
      --busy_reads_;
    }
    value = busy ? 0x00 : pc98::kPrinterReady;
  }
  // Reads of the other ports are recorded too, with the value 0xFF.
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
  pc98::PrinterInterface::Detach();
}

RecordingFont::RecordingFont(pc98::FontSource* inner) : inner_(inner) {
  pc98::InstallFont(this);
}

RecordingFont::~RecordingFont() {
  pc98::InstallFont(nullptr);
}

std::optional<pc98::FontPattern> RecordingFont::Pattern(std::uint16_t code) {
  codes_.push_back(code);
  return inner_ != nullptr ? inner_->Pattern(code) : std::nullopt;
}

}  // namespace test_support
