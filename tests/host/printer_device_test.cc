/*
 * Sends text through toolbox::SendToPrinter to the target OKIKAERU_PRINTER names, then checks the
 * bytes there or the number raised. Each test sets the variable before host::InstallPrinter, whose
 * printer stays attached process-wide until detached. An unset or unopenable target raises 68, a
 * failed write 61.
 */
#include "host/printer_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "pc98/ports.h"
#include "tests/support/expect_raises.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "toolbox/send_to_printer.h"

namespace {

using test_support::ScopedEnv;

class PrinterDeviceTest : public testing::Test {
 protected:
  // Runs before dir_ is destroyed, and keeps one test's printer from staying attached for the
  // next.
  ~PrinterDeviceTest() override { pc98::PrinterInterface::Detach(); }
  test_support::TempDir dir_;
  // A zero limit keeps the tests that expect 68 from waiting on a printer that never gets ready.
  ScopedEnv no_wait_{"OKIKAERU_PRINTER_TIMEOUT", "0"};
};

TEST_F(PrinterDeviceTest, BytesGoToTheFileTheSettingNamesAndPagesAppend) {
  const std::string path = dir_.File("printer out.prn");
  ScopedEnv printer("OKIKAERU_PRINTER", path);
  host::InstallPrinter();
  // The length is explicit because the text holds a NUL; the literal is split because c and 1
  // would extend the hex escape.
  const std::string first(
      "\x1B"
      "c1\r\n\x00\x82\xA0",
      8);
  toolbox::SendToPrinter(first);
  EXPECT_EQ(test_support::ReadFileBytes(path), first);
  toolbox::SendToPrinter("second");
  EXPECT_EQ(test_support::ReadFileBytes(path), first + "second");
}

TEST_F(PrinterDeviceTest, NoPrinterSetIsAPrinterThatNeverGetsReady) {
  ScopedEnv printer("OKIKAERU_PRINTER", std::nullopt);
  host::InstallPrinter();
  EXPECT_EQ(pc98::InPort(pc98::kPrinterStatus) & 0x04, 0);
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
}

TEST_F(PrinterDeviceTest, APrinterThatCannotBeOpenedStaysNotReady) {
  const std::string path = dir_.File("no such dir/out.prn");
  ScopedEnv printer("OKIKAERU_PRINTER", path);
  host::InstallPrinter();
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
  EXPECT_FALSE(test_support::FileExists(path));
}

TEST_F(PrinterDeviceTest, AMissingDeviceIsNeverMadeAsAFile) {
  const std::string path = "/dev/okikaeru-no-such-printer";
  ASSERT_FALSE(std::filesystem::exists(path));
  ScopedEnv printer("OKIKAERU_PRINTER", path);
  host::InstallPrinter();
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
  EXPECT_FALSE(std::filesystem::exists(path));
  if (std::filesystem::is_regular_file(path)) {
    std::filesystem::remove(path);  // what the fault made
  }
}

TEST_F(PrinterDeviceTest, AFailedWriteRaisesItsNumber) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  // This device opens normally but fails writes as a full disk would.
  ScopedEnv printer("OKIKAERU_PRINTER", "/dev/full");
  host::InstallPrinter();
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 61);
}

}  // namespace
