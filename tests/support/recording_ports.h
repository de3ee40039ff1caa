#ifndef TESTS_SUPPORT_RECORDING_PORTS_H_
#define TESTS_SUPPORT_RECORDING_PORTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc98/bios_font.h"
#include "pc98/ports.h"
#include "pc98/printer_interface.h"

namespace test_support {

// One read or write of a port, with the value read or written.
struct PortAccess {
  bool write = false;
  std::uint16_t port = 0;
  std::uint8_t value = 0;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// Answers the printer ports for its lifetime and keeps every access in
// order. The status port reads busy for the number of reads set by
// BusyFor(), then ready; or busy for good after NeverReady().
class RecordingPorts : public pc98::PortDevice {
 public:
  RecordingPorts();
  ~RecordingPorts() override;
  RecordingPorts(const RecordingPorts&) = delete;
  RecordingPorts& operator=(const RecordingPorts&) = delete;

  void BusyFor(int reads) { busy_reads_ = reads; }
  void NeverReady() { never_ready_ = true; }

  const std::vector<PortAccess>& trace() const { return trace_; }

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

 private:
  std::vector<PortAccess> trace_;
  int busy_reads_ = 0;
  bool never_ready_ = false;
};

// A printer that keeps what it was given, behind the real printer interface
// attached to the ports for its lifetime. Ready unless told otherwise.
class RecordingPrinter : public pc98::PrinterSink {
 public:
  RecordingPrinter();
  ~RecordingPrinter() override;
  RecordingPrinter(const RecordingPrinter&) = delete;
  RecordingPrinter& operator=(const RecordingPrinter&) = delete;

  void set_ready(bool ready) { ready_ = ready; }
  const std::string& bytes() const { return bytes_; }

  bool Ready() override { return ready_; }
  void Put(std::uint8_t byte) override { bytes_ += static_cast<char>(byte); }

 private:
  pc98::PrinterInterface interface_;
  std::string bytes_;
  bool ready_ = true;
};

// Installed as the BIOS font for its lifetime: passes each read on to
// `inner` (or finds nothing without one) and keeps the codes asked for.
class RecordingFont : public pc98::FontSource {
 public:
  explicit RecordingFont(pc98::FontSource* inner = nullptr);
  ~RecordingFont() override;
  RecordingFont(const RecordingFont&) = delete;
  RecordingFont& operator=(const RecordingFont&) = delete;

  const std::vector<std::uint16_t>& codes() const { return codes_; }

  std::optional<pc98::FontPattern> Pattern(std::uint16_t code) override;

 private:
  pc98::FontSource* inner_;
  std::vector<std::uint16_t> codes_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_RECORDING_PORTS_H_
