#ifndef PC98_PORTS_H_
#define PC98_PORTS_H_

// Byte-wide I/O ports, and the PC-98 printer interface behind 40h, 42h and
// 46h (an 8255: port A data, port B status, the control register).
//
// The ports are a table: a device is attached to each port it answers, and a
// read of a port nobody answers gives FFh, as an open bus does; a write to one
// goes nowhere.

#include <chrono>
#include <cstdint>

namespace pc98 {

// The printer's data byte (8255 port A), write.
inline constexpr std::uint16_t kPrinterData = 0x40;
// The printer's status (8255 port B), read: kPrinterReady set when the printer
// can take a byte.
inline constexpr std::uint16_t kPrinterStatus = 0x42;
// 8255 port C, read: the strobe line is bit 7.
inline constexpr std::uint16_t kPrinterPortC = 0x44;
// The 8255 control register, write; used in bit set/reset form on port C
// bit 7, the strobe.
inline constexpr std::uint16_t kPrinterControl = 0x46;

inline constexpr std::uint8_t kPrinterReady = 0x04;
inline constexpr std::uint8_t kStrobeLow = 0x0E;   // port C bit 7 to 0
inline constexpr std::uint8_t kStrobeHigh = 0x0F;  // port C bit 7 to 1

// What answers one or more ports.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

// Makes `device` (not owned; nullptr detaches) answer `port`.
void AttachPort(std::uint16_t port, PortDevice* device);

// Reads one byte from an I/O port.
std::uint8_t InPort(std::uint16_t port);
// Writes one byte to an I/O port.
void OutPort(std::uint16_t port, std::uint8_t value);

// How long a printer may stay not ready before printing gives up: the setting
// OKIKAERU_PRINTER_TIMEOUT in seconds (a decimal number, fractions allowed),
// kDefaultPrinterTimeLimit when it is unset or not a number of 0 or more.
inline constexpr std::chrono::milliseconds kDefaultPrinterTimeLimit{30'000};
std::chrono::milliseconds PrinterTimeLimit();
// The same for a given setting text; nullptr is an unset setting.
//   ParsePrinterTimeLimit("2.5") == 2500ms; ParsePrinterTimeLimit("x") == 30s
std::chrono::milliseconds ParsePrinterTimeLimit(const char* setting);

}  // namespace pc98

#endif  // PC98_PORTS_H_
