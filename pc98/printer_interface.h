#ifndef PC98_PRINTER_INTERFACE_H_
#define PC98_PRINTER_INTERFACE_H_

// The PC-98's parallel printer interface, an 8255, as the ports 40h (port A,
// the data byte), 42h (port B, the status), 44h (port C) and 46h (the control
// register) show it, over a printer sink.
//
// A byte written to 40h is latched; the control register's bit set/reset form
// (bit 7 of the value 0, bits 1-3 the port C bit, bit 0 its new state) moves
// port C bit 7, the strobe, and the latched byte goes to the sink when the
// strobe rises from 0 to 1. Port B bit 2 reads 1 while the sink can take a
// byte; with no sink it reads 0, as an unconnected printer's does.
//
// The sink of a real printer is Linux code, in host/printer_device.h; tests
// record what reaches it with tests/support/recording_ports.h.
//   Out(40h, 41h); Out(46h, 0Eh); Out(46h, 0Fh)  -> the sink gets 41h

#include <cstdint>

#include "pc98/ports.h"

namespace pc98 {

// Where the printer's bytes go: a printer, a file, or a test's record.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // Whether the printer can take a byte now. May wait a moment before saying
  // no, so that a caller polling the status does not spin.
  virtual bool Ready() = 0;
  // Takes one byte. May raise the error number of a failed write.
  virtual void Put(std::uint8_t byte) = 0;
};

class PrinterInterface : public PortDevice {
 public:
  // `sink` is not owned; nullptr is no printer.
  explicit PrinterInterface(PrinterSink* sink) : sink_(sink) {}

  // Attaches this interface to its four ports.
  void Attach();
  // Detaches whatever answers those ports.
  static void Detach();

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

 private:
  static constexpr std::uint8_t kStrobeBit = 0x80;

  PrinterSink* sink_;
  std::uint8_t data_ = 0;
  // Port C as the interface holds it at power-on: the strobe idle high.
  std::uint8_t port_c_ = kStrobeBit;
};

}  // namespace pc98

#endif  // PC98_PRINTER_INTERFACE_H_
