#include "toolbox/device_exists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos/dos_calls.h"
#include "pc98/registers.h"
#include "tests/support/driver_doubles.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::RecordingDevice;
using test_support::Trace;
using toolbox::DeviceExists;

// The handle the next open gets: the lowest free one, so it shows whether
// a handle was left open.
int NextHandle() {
  std::string name = "HANDLE-PROBE";
  Trace ignored;
  RecordingDevice probe(name, ignored);
  std::vector<std::uint8_t> path(name.begin(), name.end());
  path.push_back(0);
  pc98::RealModeBuffer buffer(path);
  pc98::DosRegisters regs;
  pc98::DosRegisters result;
  regs.ax = 0x3D00;
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
  dos::DosInterrupt(regs, result);
  regs.ax = 0x3E00;
  regs.bx = result.ax;
  dos::DosInterrupt(regs, result);
  return regs.bx;
}

TEST(DeviceExists, InstalledDeviceIsPresentWithoutAFile) {
  test_support::InTempDir dir;
  Trace trace;
  RecordingDevice device("MS$KANJI", trace);
  const int handle = NextHandle();
  EXPECT_EQ(DeviceExists("MS$KANJI"), -1);
  // Opened once and closed at once on the same handle; nothing is read.
  EXPECT_EQ(trace, (Trace{"open MS$KANJI " + std::to_string(handle),
                          "close MS$KANJI " + std::to_string(handle)}));
  EXPECT_EQ(NextHandle(), handle);
}

TEST(DeviceExists, FilesAndNames) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes(dir.File("PRESENT.TXT"), "x");
  mkdir(dir.File("SUB").c_str(), 0755);
  Trace trace;
  RecordingDevice device("ATOKF%%%", trace);
  const int handle = NextHandle();
  struct Case {
    std::string name;
    int expected;
  };
  const Case cases[] = {
      {"PRESENT.TXT", -1},
      {"present.txt", -1},  // MS-DOS names are case-blind
      {std::string("PRESENT.TXT\0junk", 16), -1},  // seen up to the NUL
      {std::string("ATOKF%%%\0", 9), -1},
      {"MISSING.TXT", 0},
      {"NODIR\\PRESENT.TXT", 0},
      {"SUB", 0},  // a directory does not open
      {"", 0},
      {" PRESENT.TXT", 0},  // nothing is trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeviceExists(c.name), c.expected);
    EXPECT_EQ(NextHandle(), handle);
  }
}

}  // namespace
