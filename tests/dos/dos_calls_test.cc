/*
 * Calls the interrupt 21h services for opening, closing and reading control data through register
 * records, as a program would, and checks the carry flag together with AX. Small helpers load the
 * registers, and each result is reduced to an Outcome that can be compared in one step. Device
 * tests also compare a trace of the calls that reached a recording device, which proves their
 * order and that refused requests never got there. The last test ties the numbered-file functions
 * to the same handles.
 */
#include "dos/dos_calls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "pc98/registers.h"
#include "tests/support/driver_doubles.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_dir.h"

namespace {

using pc98::DosRegisters;
using pc98::kCarryFlag;
using test_support::RecordingDevice;
using test_support::Trace;

// With carry set, AX holds an error code; with carry clear, it holds the service's result.
struct Outcome {
  bool carry;
  std::uint16_t ax;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << (o.carry ? "carry" : "clear") << " ax=" << o.ax;
}

Outcome Call(DosRegisters regs) {
  DosRegisters out;
  dos::DosInterrupt(regs, out);
  return {(out.flags & kCarryFlag) != 0, out.ax};
}

// The name is passed as DS:DX pointing to NUL-terminated bytes. The buffer must live until Call
// returns, because the registers hold just its address.
Outcome Open(const std::string& name, std::uint16_t ax = 0x3D00) {
  std::vector<std::uint8_t> path(name.begin(), name.end());
  path.push_back(0);
  pc98::RealModeBuffer buffer(path);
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

Outcome ReadControl(std::uint16_t handle, std::vector<std::uint8_t>& data,
                    std::uint16_t al = 0x02) {
  pc98::RealModeBuffer buffer(data);
  DosRegisters regs;
  // The service number sits in AH and the subfunction in AL, so al = 3 gives 0x4403.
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
  // The last two rows name a file that exists, so the access mode in AL alone causes the refusal:
  // 1 asks for writing and 2 for reading and writing.
  const Case cases[] = {
      {"MISSING.TXT", 0x3D00, {true, dos::kDosFileNotFound}},
      {"NODIR\\FILE.TXT", 0x3D00, {true, dos::kDosPathNotFound}},
      {"SUB", 0x3D00, {true, dos::kDosAccessDenied}},
      {"", 0x3D00, {true, dos::kDosFileNotFound}},
      {"FILE.TXT", 0x3D01, {true, dos::kDosInvalidAccessCode}},
      {"FILE.TXT", 0x3D02, {true, dos::kDosInvalidAccessCode}},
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
  // A successful close leaves AX as it was passed in.
  EXPECT_EQ(Close(first.ax), (Outcome{false, 0x3E00}));
  EXPECT_EQ(Close(first.ax), (Outcome{true, dos::kDosInvalidHandle}));
  // The freed number is handed out again although the higher handle is still open.
  EXPECT_EQ(Open("FILE.TXT"), (Outcome{false, first.ax}));
  EXPECT_FALSE(Close(first.ax).carry);
  EXPECT_FALSE(Close(second.ax).carry);
  // Standard device handles cannot be closed through this service.
  EXPECT_EQ(Close(1), (Outcome{true, dos::kDosInvalidHandle}));
}

TEST(DosInterrupt, DeviceComesBeforeAFileOfItsName) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("DEV$"), "a file");
  Trace trace;
  RecordingDevice device("DEV$", trace);
  device.control_data = {1, 2, 3, 4, 5, 6};
  Outcome opened = Open("dev$");
  ASSERT_FALSE(opened.carry);
  // The filler differs from the device's data. Six bytes are on offer and four are asked for, so
  // the first four arrive and AX is 4.
  std::vector<std::uint8_t> data(4, 0xEE);
  EXPECT_EQ(ReadControl(opened.ax, data), (Outcome{false, 4}));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  device.error_code = dos::kDosInvalidData;
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, dos::kDosInvalidData}));
  // Refused before the device is asked: the trace below holds two ioctl entries for the three
  // requests.
  EXPECT_EQ(ReadControl(opened.ax, data, 0x03),
            (Outcome{true, dos::kDosInvalidFunction}));
  EXPECT_FALSE(Close(opened.ax).carry);
  const std::string h = std::to_string(opened.ax);
  EXPECT_EQ(trace, (Trace{"open DEV$ " + h, "ioctl DEV$ " + h + " 4",
                          "ioctl DEV$ " + h + " 4", "close DEV$ " + h}));
}

// An open file and a closed handle fail with different codes, so a caller can tell an unsupported
// request from a stale handle.
TEST(DosInterrupt, ControlDataOfFilesAndClosedHandles) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  Outcome opened = Open("FILE.TXT");
  std::vector<std::uint8_t> data(8);
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, dos::kDosInvalidFunction}));
  Close(opened.ax);
  EXPECT_EQ(ReadControl(opened.ax, data),
            (Outcome{true, dos::kDosInvalidHandle}));
}

TEST(DosInterrupt, UnknownServicesAndBadAddresses) {
  DosRegisters regs;
  regs.ax = 0x9900;
  EXPECT_EQ(Call(regs), (Outcome{true, dos::kDosInvalidFunction}));
  regs.ax = 0x3D00;
  regs.ds = 0x0042;  // no buffer there
  // An address that no buffer backs raises an error instead of returning with carry set.
  EXPECT_RAISES(Call(regs), 5);
}

TEST(DosInterrupt, NumberedFilesHaveHandles) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("FILE.TXT"), "x");
  Trace trace;
  RecordingDevice device("DEV$", trace);
  dos::OpenInput(1, "FILE.TXT");
  dos::OpenInput(2, "DEV$");
  std::vector<std::uint8_t> data(4);
  EXPECT_EQ(ReadControl(dos::FileHandle(1), data),
            (Outcome{true, dos::kDosInvalidFunction}));
  // Kept now, since the number can no longer be looked up once the files are closed.
  const int device_handle = dos::FileHandle(2);
  EXPECT_TRUE(dos::AtEnd(2));
  EXPECT_EQ(dos::FreeFile(), 3);
  dos::CloseAllFiles();
  // CloseAllFiles must reach the device exactly once, with the handle it was opened under.
  EXPECT_EQ(trace, (Trace{"open DEV$ " + std::to_string(device_handle),
                          "close DEV$ " + std::to_string(device_handle)}));
  EXPECT_EQ(dos::FreeFile(), 1);
  EXPECT_RAISES(dos::FileHandle(1), 5);
}

}  // namespace
