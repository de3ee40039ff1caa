#include "pc98/ports.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pc98 {

namespace {

std::array<PortDevice*, 0x10000>& PortTable() {
  static std::array<PortDevice*, 0x10000> table{};
  return table;
}

// No setting may wait longer than this; it keeps the count of milliseconds
// well inside its type.
constexpr double kLongestLimitSeconds = 1e9;

}  // namespace

void AttachPort(std::uint16_t port, PortDevice* device) {
  PortTable()[port] = device;
}

std::uint8_t InPort(std::uint16_t port) {
  PortDevice* device = PortTable()[port];
  return device != nullptr ? device->In(port) : 0xFF;
}

void OutPort(std::uint16_t port, std::uint8_t value) {
  PortDevice* device = PortTable()[port];
  if (device != nullptr) {
    device->Out(port, value);
  }
}

std::chrono::milliseconds ParsePrinterTimeLimit(const char* setting) {
  if (setting == nullptr || *setting == '\0') {
    return kDefaultPrinterTimeLimit;
  }
  // from_chars, unlike strtod, reads the same whatever the locale.
  const char* end = setting + std::strlen(setting);
  double seconds = -1;
  auto [stop, failure] = std::from_chars(setting, end, seconds);
  if (failure != std::errc() || stop != end || !std::isfinite(seconds) ||
      seconds < 0) {
    return kDefaultPrinterTimeLimit;
  }
  seconds = std::fmin(seconds, kLongestLimitSeconds);
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

std::chrono::milliseconds PrinterTimeLimit() {
  return ParsePrinterTimeLimit(std::getenv("OKIKAERU_PRINTER_TIMEOUT"));
}

}  // namespace pc98
