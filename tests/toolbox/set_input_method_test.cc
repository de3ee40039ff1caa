/*
 * Runs SetInputMethod against doubles of two drivers and compares the trace of device opens,
 * closes and control reads, interrupts and far calls that it leaves. ATOKF%%% is probed and then
 * called by interrupt; MS$KANJI is probed, opened again and read for the address of its entry,
 * which is then called. The doubles of a test write to one shared trace, so the order across them
 * is checked too. Tests that compare several calls clear the trace between them or count on from
 * the earlier entries.
 */
#include "toolbox/set_input_method.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dos/dos_calls.h"
#include "dos/file_services.h"
#include "pc98/drivers.h"
#include "tests/support/driver_doubles.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::RecordingDevice;
using test_support::RecordingFarEntry;
using test_support::RecordingInterrupt;
using test_support::Trace;
using toolbox::SetInputMethod;

// Every register but AX is expected to be zero at each interrupt. The leading space lets this
// follow the AX value directly.
const std::string kZeros = " bx=0000 cx=0000 dx=0000 bp=0000 si=0000 di=0000";

class SetInputMethodTest : public ::testing::Test {
 protected:
  // A failing call leaves its device file open, and the file table outlives the fixture. This body
  // runs before the members are destroyed, so the files are closed while the device double and the
  // directory still exist.
  ~SetInputMethodTest() override { dos::CloseAllFiles(); }

  // Installs the MS-KANJI device with its entry at 1234:0056.
  void InstallMsKanji() {
    ms_kanji_.emplace("MS$KANJI", trace_);
    // Offset first, then segment, each low byte first: 56 00 is 0056h and 34 12 is 1234h. The two
    // EE bytes lie past the address and must not change it.
    ms_kanji_->control_data = {0x56, 0x00, 0x34, 0x12, 0xEE, 0xEE};
    entry_.emplace(pc98::FarAddress{0x1234, 0x0056}, trace_);
  }

  std::string Handle(int file = 1) {
    return std::to_string(dos::FileHandle(file));
  }

  test_support::InTempDir dir_;
  // Declared before the doubles that write to it, so that it is destroyed after them.
  Trace trace_;
  std::optional<RecordingDevice> ms_kanji_;
  std::optional<RecordingFarEntry> entry_;
};

TEST_F(SetInputMethodTest, AtokCallsAndStateStoredBack) {
  RecordingDevice atok("ATOKF%%%", trace_);
  RecordingInterrupt interrupt(pc98::kAtokInterrupt, trace_);
  // The second call of the ON cases is expected with AX=4321, which shows that the AX returned by
  // the first call is handed back to the driver.
  interrupt.returned_ax = 0x4321;
  // Both drivers: ATOK alone is addressed.
  InstallMsKanji();
  struct Case {
    std::string state;
    std::string stored;
    Trace calls;  // after the probe of the ATOK device
  };
  // Letter case is ignored, but spaces and length count: "oN" switches on and is stored as "ON",
  // while "ON " makes no call.
  const Case cases[] = {
      {"on", "ON", {"int 6F ax=6600" + kZeros, "int 6F ax=4321" + kZeros}},
      {"oN", "ON", {"int 6F ax=6600" + kZeros, "int 6F ax=4321" + kZeros}},
      {"Off", "OFF", {"int 6F ax=0B00" + kZeros}},
      {"ON ", "ON ", {}},
      {" OFF", " OFF", {}},
      {"", "", {}},
      {"ONN", "ONN", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    trace_.clear();
    std::string state = c.state;
    SetInputMethod(state);
    EXPECT_EQ(state, c.stored);
    // Guards the begin() + 2 below. The probe's two entries are expected even for a state that
    // leads to no call; their handle numbers are left out of the comparison.
    ASSERT_GE(trace_.size(), 2u);
    EXPECT_EQ(trace_[0].substr(0, 14), "open ATOKF%%% ");
    EXPECT_EQ(trace_[1].substr(0, 15), "close ATOKF%%% ");
    EXPECT_EQ(Trace(trace_.begin() + 2, trace_.end()), c.calls);
  }
}

TEST_F(SetInputMethodTest, MsKanjiOpenReadCallClose) {
  InstallMsKanji();
  struct Case {
    std::string state;
    std::string call;  // empty: no call
  };
  const Case cases[] = {
      {"ON", "call 1234:0056 05 00 0A 80"},
      {"on", "call 1234:0056 05 00 0A 80"},
      {"off", "call 1234:0056 05 00 01 80"},
      {"ON ", ""},
      {"KANA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    trace_.clear();
    std::string handle;
    // File 1 is open only during the call, so its handle has to be taken from inside the read.
    ms_kanji_->on_read = [&](std::uint16_t) { handle = Handle(); };
    std::string state = c.state;
    SetInputMethod(state);
    // The probe's open and close, then the file's open, its read of 255
    // bytes, the call and the close, all on the lowest free handle.
    Trace expected = {"open MS$KANJI " + handle, "close MS$KANJI " + handle,
                      "open MS$KANJI " + handle,
                      "ioctl MS$KANJI " + handle + " 255"};
    if (!c.call.empty()) {
      expected.push_back(c.call);
    }
    expected.push_back("close MS$KANJI " + handle);
    EXPECT_EQ(trace_, expected);
    EXPECT_EQ(dos::FreeFile(), 1);
  }
}

TEST_F(SetInputMethodTest, MsKanjiUsesTheLowestFreeFileNumber) {
  InstallMsKanji();
  test_support::WriteFileBytes(dir_.File("A.TXT"), "a");
  test_support::WriteFileBytes(dir_.File("C.TXT"), "c");
  dos::OpenInput(1, "A.TXT");
  // Files 1 and 3 leave a gap, so the lowest free number is 2 and not one past the highest in use.
  dos::OpenInput(3, "C.TXT");
  const int handle_1 = dos::FileHandle(1);
  const int handle_3 = dos::FileHandle(3);
  int read_on = -1;
  int handle_2 = -1;
  ms_kanji_->on_read = [&](std::uint16_t handle) {
    read_on = handle;
    handle_2 = dos::FileHandle(2);
  };
  std::string state = "ON";
  SetInputMethod(state);
  EXPECT_EQ(read_on, handle_2);
  EXPECT_NE(read_on, handle_1);
  EXPECT_NE(read_on, handle_3);
  // The caller's files are as they were; file 2 is free again.
  EXPECT_EQ(dos::FileHandle(1), handle_1);
  EXPECT_EQ(dos::ReadByte(3), 'c');
  EXPECT_EQ(dos::FreeFile(), 2);
}

TEST_F(SetInputMethodTest, TwiceOnMakesTheSameCallsTwice) {
  InstallMsKanji();
  std::string state = "ON";
  SetInputMethod(state);
  Trace first = trace_;
  trace_.clear();
  SetInputMethod(state);
  EXPECT_EQ(trace_, first);
}

TEST_F(SetInputMethodTest, ControlDataFailures) {
  InstallMsKanji();
  struct Case {
    const char* what;
    std::uint16_t dos_error;
    std::vector<std::uint8_t> data;
    int raised;
  };
  // Where the DOS error is 0 the read itself succeeds, but with fewer than the two bytes an offset
  // needs.
  const Case cases[] = {
      {"invalid data", dos::kDosInvalidData, {}, 57},
      {"no IOCTL", dos::kDosInvalidFunction, {}, 5},
      {"access denied", dos::kDosAccessDenied, {}, 5},
      {"one byte", 0, {0x56}, 5},
      {"no bytes", 0, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace_.clear();
    ms_kanji_->error_code = c.dos_error;
    ms_kanji_->control_data = c.data;
    std::string state = "ON";
    EXPECT_RAISES(SetInputMethod(state), c.raised);
    // No call; the device file stays open, as the error left it.
    EXPECT_EQ(trace_.back().substr(0, 6), "ioctl ");
    EXPECT_EQ(dos::FreeFile(), 2);
    // Frees file 1 for the next case. Otherwise its device would open as file 2 and the check for
    // FreeFile() == 2 would fail.
    dos::CloseAllFiles();
  }
}

TEST_F(SetInputMethodTest, ShortControlDataTakesTheSegmentFromItsLastTwo) {
  Trace trace;
  RecordingDevice device("MS$KANJI", trace);
  // From 34 12 both offset and segment are 1234h. From 34 12 56 the offset is still 1234h, and the
  // segment comes from 12 56, so it is 5612h.
  RecordingFarEntry two(pc98::FarAddress{0x1234, 0x1234}, trace);
  RecordingFarEntry three(pc98::FarAddress{0x5612, 0x1234}, trace);
  std::string state = "OFF";
  device.control_data = {0x34, 0x12};
  SetInputMethod(state);
  device.control_data = {0x34, 0x12, 0x56};
  SetInputMethod(state);
  // Each call leaves six entries: open, close, open, ioctl, call, close. The far calls are
  // therefore at 4 and at 6 + 4 = 10.
  EXPECT_EQ(trace[4], "call 1234:1234 05 00 01 80");
  EXPECT_EQ(trace[10], "call 5612:1234 05 00 01 80");
}

TEST_F(SetInputMethodTest, DeviceFileThatIsNoDevice) {
  // A readable file of that name counts as present, but has no control
  // data to read.
  test_support::WriteFileBytes(dir_.File("MS$KANJI"), "");
  std::string state = "on";
  EXPECT_RAISES(SetInputMethod(state), 5);
}

TEST_F(SetInputMethodTest, NoDriverDoesNothing) {
  std::string state = "on";
  SetInputMethod(state);
  // The state is stored back in upper case even when there is no driver to call.
  EXPECT_EQ(state, "ON");
  EXPECT_EQ(dos::FreeFile(), 1);
}

}  // namespace
