/*
 * Drives the printer interface through InPort and OutPort as a program would: a byte written to
 * the data port is latched, and a low-to-high strobe made through the control port hands it to the
 * attached printer. Status bit 2 reports readiness. The attached interface is shared by the whole
 * process, so each test must leave none behind for the next.
 */
#include "pc98/printer_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc98/ports.h"
#include "tests/support/recording_ports.h"

namespace {

using pc98::InPort;
using pc98::OutPort;

struct Write {
  std::uint16_t port;
  std::uint8_t value;
};

TEST(PrinterInterface, HandsTheLatchedByteOnAtTheStrobesRisingEdge) {
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::string printed;
  };
  // A control value with bit 7 clear changes one port C bit: bits 3 to 1 pick it and bit 0 is its
  // new level. So 0x0E lowers bit 7, the strobe, 0x0F raises it, and 0x0C and 0x0D touch bit 6
  // only. In the two-falls case the repeated writes find the level already there, leaving one edge
  // and one A.
  const Case cases[] = {
      {"one pulse", {{0x40, 'A'}, {0x46, 0x0E}, {0x46, 0x0F}}, "A"},
      {"the byte latched last",
       {{0x40, 'A'}, {0x40, 'B'}, {0x46, 0x0E}, {0x46, 0x0F}},
       "B"},
      {"a byte without a pulse", {{0x40, 'A'}}, ""},
      {"the strobe set while already high", {{0x40, 'A'}, {0x46, 0x0F}}, ""},
      {"a fall alone", {{0x40, 'A'}, {0x46, 0x0E}}, ""},
      {"two falls, one rise",
       {{0x40, 'A'}, {0x46, 0x0E}, {0x46, 0x0E}, {0x46, 0x0F}, {0x46, 0x0F}},
       "A"},
      {"another port C bit leaves the strobe alone",
       {{0x40, 'A'}, {0x46, 0x0C}, {0x46, 0x0D}},
       ""},
      {"a mode set drops the strobe, the next set raises it",
       {{0x40, 'C'}, {0x46, 0x82}, {0x46, 0x0F}},
       "C"},
      {"control bytes are bytes like any other",
       {{0x40, 0x00},
        {0x46, 0x0E},
        {0x46, 0x0F},
        {0x40, 0x1B},
        {0x46, 0x0E},
        {0x46, 0x0F}},
       std::string("\x00\x1B", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh printer per case starts with the strobe high and no bytes recorded.
    test_support::RecordingPrinter printer;
    for (const Write& w : c.writes) {
      OutPort(w.port, w.value);
    }
    EXPECT_EQ(printer.bytes(), c.printed);
  }
}

TEST(PrinterInterface, StatusBitTwoFollowsThePrintersReadiness) {
  test_support::RecordingPrinter printer;
  EXPECT_EQ(InPort(pc98::kPrinterStatus) & 0x04, 0x04);
  printer.set_ready(false);
  EXPECT_EQ(InPort(pc98::kPrinterStatus) & 0x04, 0);
  printer.set_ready(true);
  EXPECT_EQ(InPort(pc98::kPrinterStatus) & 0x04, 0x04);
  EXPECT_EQ(InPort(pc98::kPrinterPortC) & 0x80, 0x80);
  OutPort(pc98::kPrinterControl, pc98::kStrobeLow);
  EXPECT_EQ(InPort(pc98::kPrinterPortC) & 0x80, 0);
}

TEST(PrinterInterface, WithoutAPrinterReportsNotReadyAndTakesWritesHarmlessly) {
  pc98::PrinterInterface no_printer(nullptr);
  no_printer.Attach();
  // An interface without a printer clears bit 2, whereas a port nobody answers reads 0xFF, which
  // has it set.
  EXPECT_EQ(InPort(pc98::kPrinterStatus) & 0x04, 0);
  OutPort(pc98::kPrinterData, 'A');
  OutPort(pc98::kPrinterControl, pc98::kStrobeLow);
  OutPort(pc98::kPrinterControl, pc98::kStrobeHigh);
  pc98::PrinterInterface::Detach();
}

TEST(Ports, ANobodysPortReadsFFAndTakesWritesToNowhere) {
  EXPECT_EQ(InPort(0x1234), 0xFF);
  OutPort(0x1234, 0x55);
  EXPECT_EQ(InPort(pc98::kPrinterStatus), 0xFF);
}

TEST(PrinterTimeLimit, ReadsSecondsFromTheSetting) {
  using std::chrono::milliseconds;
  struct Case {
    const char* setting;
    milliseconds limit;
  };
  // The whole text must be a finite number, not negative, or the default applies: "5s" and " 5"
  // are refused. "0" is a real limit, and 1e99 is capped at 10^12 milliseconds.
  const Case cases[] = {
      {nullptr, pc98::kDefaultPrinterTimeLimit},
      {"", pc98::kDefaultPrinterTimeLimit},
      {"10", milliseconds(10'000)},
      {"2.5", milliseconds(2'500)},
      {"0", milliseconds(0)},
      {"0.001", milliseconds(1)},
      {"-1", pc98::kDefaultPrinterTimeLimit},
      {"ten", pc98::kDefaultPrinterTimeLimit},
      {"5s", pc98::kDefaultPrinterTimeLimit},
      {" 5", pc98::kDefaultPrinterTimeLimit},
      {"nan", pc98::kDefaultPrinterTimeLimit},
      {"inf", pc98::kDefaultPrinterTimeLimit},
      {"1e99", milliseconds(1'000'000'000'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    EXPECT_EQ(pc98::ParsePrinterTimeLimit(c.setting), c.limit);
  }
}

}  // namespace
