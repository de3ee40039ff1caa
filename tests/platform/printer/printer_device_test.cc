/*
 * Sends text through toolbox::SendToPrinter to a printer chosen by an environment variable, then
 * looks at the target file or the number of the error raised. Each test makes its setting before
 * it calls InstallPrinter, and the fixture detaches the printer at the end.
 */
#include "platform/posix/printer_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ports.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_dir.h"
#include "toolbox/send_to_printer.h"

namespace {

// Sets an environment variable for the scope, restoring its old state.
class ScopedSetting {
 public:
  // The old value is copied because a later setenv or unsetenv may invalidate what getenv
  // returned. A null value unsets the variable for the scope.
  ScopedSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedSetting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

class PrinterDeviceTest : public testing::Test {
 protected:
  // This body runs before the members are destroyed, so the printer is detached while the
  // directory still exists.
  ~PrinterDeviceTest() override { platform::PrinterInterface::Detach(); }
  test_support::TempDir dir_;
  ScopedSetting no_wait_{"OKIKAERU_PRINTER_TIMEOUT", "0"};
};

TEST_F(PrinterDeviceTest, BytesGoToTheFileTheSettingNamesAndPagesAppend) {
  const std::string path = dir_.File("printer out.prn");
  ScopedSetting printer("OKIKAERU_PRINTER", path.c_str());
  platform::posix::InstallPrinter();
  // The length of 8 keeps the NUL, which would otherwise end the text. The literal is split after
  // the escape because c is a hex digit and would be read as part of it.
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
  ScopedSetting printer("OKIKAERU_PRINTER", nullptr);
  platform::posix::InstallPrinter();
  EXPECT_EQ(platform::InPort(platform::kPrinterStatus) & 0x04, 0);
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
}

TEST_F(PrinterDeviceTest, APrinterThatCannotBeOpenedStaysNotReady) {
  const std::string path = dir_.File("no such dir/out.prn");
  ScopedSetting printer("OKIKAERU_PRINTER", path.c_str());
  platform::posix::InstallPrinter();
  // Installing with a bad path raises nothing; the failure shows at the first send, with the same
  // number as having no printer set.
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
  EXPECT_FALSE(test_support::FileExists(path));
}

TEST_F(PrinterDeviceTest, AMissingDeviceIsNeverMadeAsAFile) {
  const std::string path = "/dev/okikaeru-no-such-printer";
  ASSERT_FALSE(std::filesystem::exists(path));
  ScopedSetting printer("OKIKAERU_PRINTER", path.c_str());
  platform::posix::InstallPrinter();
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 68);
  // An ordinary path is created on demand, as the first test relies on, but a name under /dev must
  // not turn into a regular file.
  EXPECT_FALSE(std::filesystem::exists(path));
  if (std::filesystem::is_regular_file(path)) {
    std::filesystem::remove(path);  // what the fault made
  }
}

TEST_F(PrinterDeviceTest, AFailedWriteRaisesItsNumber) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  // This device opens normally and then fails writes as if the disk were full, so the error is 61
  // from the write and not 68 from a printer that is not ready.
  ScopedSetting printer("OKIKAERU_PRINTER", "/dev/full");
  platform::posix::InstallPrinter();
  EXPECT_RAISES(toolbox::SendToPrinter("A"), 61);
}

}  // namespace
