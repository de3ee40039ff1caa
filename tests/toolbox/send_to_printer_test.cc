/*
 * Checks the exact order of port reads and writes that SendToPrinter makes against a trace worked
 * out from the text, and then the error it raises when the status never turns ready. The ports are
 * recorded by an object that each case creates before the call, so no access carries over from one
 * case to the next.
 */
#include "toolbox/send_to_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc98/ports.h"
#include "tests/support/expect_raises.h"
#include "tests/support/recording_ports.h"
#include "tests/support/scoped_env.h"

namespace {

using test_support::PortAccess;

constexpr PortAccess Read(std::uint8_t value) {
  return {false, pc98::kPrinterStatus, value};
}
constexpr PortAccess Write(std::uint16_t port, std::uint8_t value) {
  return {true, port, value};
}

// For each byte: the status read busy `busy` times (the first byte only),
// read ready, the byte put, the strobe pulsed.
std::vector<PortAccess> ExpectedTrace(const std::string& text, int busy) {
  // "A" with no busy reads gives four accesses: the ready status, 41h to the data port, then 0Eh
  // and 0Fh to the control port. "AB" with five busy reads gives 5 + 2 * 4 = 13.
  std::vector<PortAccess> trace;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int b = 0; i == 0 && b < busy; ++b) {
      trace.push_back(Read(0x00));
    }
    trace.push_back(Read(pc98::kPrinterReady));
    trace.push_back(
        Write(pc98::kPrinterData, static_cast<std::uint8_t>(text[i])));
    trace.push_back(Write(pc98::kPrinterControl, 0x0E));
    trace.push_back(Write(pc98::kPrinterControl, 0x0F));
  }
  return trace;
}

TEST(SendToPrinter, WaitsForReadyThenPutsEachByteAndPulsesTheStrobe) {
  struct Case {
    const char* name;
    std::string text;
    int busy;
  };
  const Case cases[] = {
      {"empty text touches no port", "", 0},
      {"one byte", "A", 0},
      {"00h, 0Dh and 1Bh like any byte", std::string("\x00\x0D\x1B\x0A", 4), 0},
      {"a double-byte character lead byte first", "\x88\x9F", 0},
      {"busy first: nothing written until ready", "AB", 5},
      {"a bit-image command", "\x1BS0004\xFF\x00\x81\x7E", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RecordingPorts ports;
    ports.BusyFor(c.busy);
    toolbox::SendToPrinter(c.text);
    EXPECT_EQ(ports.trace(), ExpectedTrace(c.text, c.busy));
  }
}

TEST(SendToPrinter, GivesUpWithDeviceNotReadyWhenThePrinterStaysBusy) {
  for (const char* limit : {"0", "0.02"}) {
    SCOPED_TRACE(limit);
    const test_support::ScopedEnv timeout("OKIKAERU_PRINTER_TIMEOUT", limit);
    test_support::RecordingPorts ports;
    ports.NeverReady();
    EXPECT_RAISES(toolbox::SendToPrinter("AB"), 68);
    // An empty trace would let the loop below pass without checking anything. This also demands at
    // least one status read when the limit is 0.
    ASSERT_FALSE(ports.trace().empty());
    for (const PortAccess& access : ports.trace()) {
      EXPECT_EQ(access, Read(0x00)) << "wrote while busy";
    }
  }
}

}  // namespace
