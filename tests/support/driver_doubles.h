#ifndef TESTS_SUPPORT_DRIVER_DOUBLES_H_
#define TESTS_SUPPORT_DRIVER_DOUBLES_H_

// Devices and drivers for tests. Each installs itself in the emulated machine's
// tables for its lifetime and writes every call it sees, in order, to a
// trace shared by all of them, so a test compares the whole conversation:
//   "open MS$KANJI 5", "ioctl MS$KANJI 5 255", "close MS$KANJI 5",
//   "int 6F ax=6600 bx=0000 cx=0000 dx=0000 bp=0000 si=0000 di=0000",
//   "call 1234:5678 05 00 0A 80"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_devices.h"
#include "pc98/drivers.h"
#include "pc98/registers.h"

namespace test_support {

using Trace = std::vector<std::string>;

// A character device whose IOCTL read gives `control_data`, or fails with
// `error_code` when that is not 0.
class RecordingDevice : public dos::CharacterDevice {
 public:
  RecordingDevice(std::string name, Trace& trace);
  ~RecordingDevice() override;
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  std::vector<std::uint8_t> control_data;
  std::uint16_t error_code = 0;
  // Runs inside each IOCTL read, with the handle it came on.
  std::function<void(std::uint16_t)> on_read;

  void Open(std::uint16_t handle) override;
  void Close(std::uint16_t handle) override;
  std::uint16_t ReadControlData(std::uint16_t handle,
                                std::span<std::uint8_t> buffer,
                                std::uint16_t& count) override;

 private:
  std::string name_;
  Trace& trace_;
};

// An interrupt handler that gives back `returned_ax` in AX.
class RecordingInterrupt : public pc98::InterruptHandler {
 public:
  RecordingInterrupt(int number, Trace& trace);
  ~RecordingInterrupt() override;
  RecordingInterrupt(const RecordingInterrupt&) = delete;
  RecordingInterrupt& operator=(const RecordingInterrupt&) = delete;

  std::uint16_t returned_ax = 0;

  void Interrupt(const pc98::Registers& in, pc98::Registers& out) override;

 private:
  int number_;
  Trace& trace_;
};

// A far entry that takes a far pointer to a 4-byte request from the stack
// and records the request's bytes.
class RecordingFarEntry : public pc98::FarEntry {
 public:
  RecordingFarEntry(pc98::FarAddress address, Trace& trace);
  ~RecordingFarEntry() override;
  RecordingFarEntry(const RecordingFarEntry&) = delete;
  RecordingFarEntry& operator=(const RecordingFarEntry&) = delete;

  void Call(std::span<const std::uint16_t> stack) override;

 private:
  pc98::FarAddress address_;
  Trace& trace_;
};

// "1A2B": a 16-bit value in four upper-case hex digits.
std::string Hex4(std::uint16_t value);

}  // namespace test_support

#endif  // TESTS_SUPPORT_DRIVER_DOUBLES_H_
