/*
 * Drives platform::DosInterrupt with hand-filled registers and checks the carry flag and AX that
 * come back. Open, Close and ReadControl each load one service number with its arguments, and Call
 * reduces the reply to an Outcome that compares in one step. The AX of a successful open is passed
 * on as the handle for the later calls. Handles stay open from one call to the next, so the tests
 * close what they open.
 */
#include "platform/dos_calls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "platform/registers.h"
#include "tests/support/driver_doubles.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DosRegisters;
using platform::kCarryFlag;
using test_support::RecordingDevice;
using test_support::Trace;

// With carry set, AX holds an error code; with carry clear it holds the result of the service,
// such as a handle after an open or a byte count after a control read.
struct Outcome {
  bool carry;
  std::uint16_t ax;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << (o.carry ? "carry" : "clear") << " ax=" << o.ax;
}

// The reply goes to a separate block, so the caller's registers stay as they were and can be
// reused with one field changed.
Outcome Call(DosRegisters regs) {
  DosRegisters out;
  platform::DosInterrupt(regs, out);
  return {(out.flags & kCarryFlag) != 0, out.ax};
}

Outcome Open(const std::string& name, std::uint16_t ax = 0x3D00) {
  std::vector<std::uint8_t> path(name.begin(), name.end());
  // The name is passed as a zero-terminated byte string, so an empty name still gives a buffer of
  // one byte.
  path.push_back(0);
  // The buffer stays in scope through Call, since the registers carry just its segment and offset.
  platform::RealModeBuffer buffer(path);
  DosRegisters regs;
  regs.ax = ax;
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
  return Call(regs);
}

Outcome Close(std::uint16_t handle) {
  DosRegisters regs;
  regs.ax = 0x3E00;
  regs.bx = handle;
  return Call(regs);
}

// The vector sets the size of the request through CX and also receives the bytes. AL picks the
// subfunction: the default 0x02 makes AX 0x4402.
Outcome ReadControl(std::uint16_t handle, std::vector<std::uint8_t>& data,
                    std::uint16_t al = 0x02) {
  platform::RealModeBuffer buffer(data);
  DosRegisters regs;
  regs.ax = static_cast<std::uint16_t>(0x4400 | al);
  regs.bx = handle;
  regs.cx = static_cast<std::uint16_t>(data.size());
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
  return Call(regs);
}

TEST(DosInterrupt, OpenFailures) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  mkdir(dir.File("SUB").c_str(), 0755);
  struct Case {
    std::string name;
    std::uint16_t ax;
    Outcome expected;
  };
  // A missing directory is told apart from a missing file. The last two rows name a file that
  // exists, so only the access code in AL can make them fail.
  const Case cases[] = {
      {"MISSING.TXT", 0x3D00, {true, platform::kDosFileNotFound}},
      {"NODIR\\FILE.TXT", 0x3D00, {true, platform::kDosPathNotFound}},
      {"SUB", 0x3D00, {true, platform::kDosAccessDenied}},
      {"", 0x3D00, {true, platform::kDosFileNotFound}},
      {"FILE.TXT", 0x3D01, {true, platform::kDosInvalidAccessCode}},
      {"FILE.TXT", 0x3D02, {true, platform::kDosInvalidAccessCode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Open(c.name, c.ax), c.expected);
  }
}

TEST(DosInterrupt, HandlesAreTheLowestFreeAndClosedOnce) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  Outcome first = Open("file.txt");
  Outcome second = Open("FILE.TXT");
  ASSERT_FALSE(first.carry);
  ASSERT_FALSE(second.carry);
  EXPECT_GE(first.ax, 5);  // 0 to 4 are the standard devices
  EXPECT_EQ(second.ax, first.ax + 1);
  EXPECT_EQ(Close(first.ax), (Outcome{false, 0x3E00}));
  EXPECT_EQ(Close(first.ax), (Outcome{true, platform::kDosInvalidHandle}));
  // The freed number comes back while the second handle is still held: if the first two were 5 and
  // 6, this open gives 5 again, not 7.
  EXPECT_EQ(Open("FILE.TXT"), (Outcome{false, first.ax}));
  EXPECT_FALSE(Close(first.ax).carry);
  EXPECT_FALSE(Close(second.ax).carry);
  EXPECT_EQ(Close(1), (Outcome{true, platform::kDosInvalidHandle}));
}

TEST(DosInterrupt, DeviceComesBeforeAFileOfItsName) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("DEV$"), "a file");
  Trace trace;
  RecordingDevice device("DEV$", trace);
  // Six bytes are on offer but the first read has room for four, so the copy must stop at CX and
  // AX must report 4.
  device.control_data = {1, 2, 3, 4, 5, 6};
  Outcome opened = Open("dev$");
  ASSERT_FALSE(opened.carry);
  std::vector<std::uint8_t> data(4, 0xEE);
  EXPECT_EQ(ReadControl(opened.ax, data), (Outcome{false, 4}));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  device.error_code = platform::kDosInvalidData;
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, platform::kDosInvalidData}));
  // Subfunction 3 is refused without asking the device, which is why the trace below has two ioctl
  // entries for three control calls.
  EXPECT_EQ(ReadControl(opened.ax, data, 0x03),
            (Outcome{true, platform::kDosInvalidFunction}));
  EXPECT_FALSE(Close(opened.ax).carry);
  const std::string h = std::to_string(opened.ax);
  EXPECT_EQ(trace, (Trace{"open DEV$ " + h, "ioctl DEV$ " + h + " 4",
                          "ioctl DEV$ " + h + " 4", "close DEV$ " + h}));
}

TEST(DosInterrupt, ControlDataOfFilesAndClosedHandles) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  Outcome opened = Open("FILE.TXT");
  std::vector<std::uint8_t> data(8);
  // An open disk file is a valid handle without control data, so the function is at fault; once
  // closed, the same number fails as a handle.
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, platform::kDosInvalidFunction}));
  Close(opened.ax);
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, platform::kDosInvalidHandle}));
}

TEST(DosInterrupt, UnknownServicesAndBadAddresses) {
  DosRegisters regs;
  regs.ax = 0x9900;
  EXPECT_EQ(Call(regs), (Outcome{true, platform::kDosInvalidFunction}));
  regs.ax = 0x3D00;
  regs.ds = 0x0042;  // no buffer there
  // An address without a buffer raises a program error instead of setting carry and AX.
  EXPECT_RAISES(Call(regs), 5);
}

TEST(DosInterrupt, NumberedFilesHaveHandles) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  Trace trace;
  RecordingDevice device("DEV$", trace);
  platform::OpenInput(1, "FILE.TXT");
  platform::OpenInput(2, "DEV$");
  std::vector<std::uint8_t> data(4);
  // Files opened by number are reachable through the interrupt too. Number 1 is a disk file, so
  // the refusal concerns the function and not the handle.
  EXPECT_EQ(ReadControl(platform::FileHandle(1), data),
            (Outcome{true, platform::kDosInvalidFunction}));
  const int device_handle = platform::FileHandle(2);
  EXPECT_TRUE(platform::AtEnd(2));
  // Numbers 1 and 2 are taken, so 3 is the lowest free one; after CloseAllFiles it is 1 again.
  EXPECT_EQ(platform::FreeFile(), 3);
  platform::CloseAllFiles();
  EXPECT_EQ(trace, (Trace{"open DEV$ " + std::to_string(device_handle),
                          "close DEV$ " + std::to_string(device_handle)}));
  EXPECT_EQ(platform::FreeFile(), 1);
  EXPECT_RAISES(platform::FileHandle(1), 5);
}

}  // namespace
