/*
 * Test doubles that put themselves into the emulated machine's tables on construction and write
 * down the calls that reach them. A call appends one line to the caller's trace, which is held by
 * reference and so must outlive the doubles. Answers, where a double gives one, come from public
 * fields that a test sets beforehand. Destruction installs null under the same name, number or
 * address, so the table keeps no pointer to a dead object.
 */
#include "tests/support/driver_doubles.h"

#include <algorithm>
#include <cstdio>

namespace test_support {

std::string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

RecordingDevice::RecordingDevice(std::string name, Trace& trace)
    : name_(std::move(name)), trace_(trace) {
  dos::InstallDevice(name_, this);
}

RecordingDevice::~RecordingDevice() {
  dos::InstallDevice(name_, nullptr);
}

void RecordingDevice::Open(std::uint16_t handle) {
  trace_.push_back("open " + name_ + " " + std::to_string(handle));
}

void RecordingDevice::Close(std::uint16_t handle) {
  trace_.push_back("close " + name_ + " " + std::to_string(handle));
}

std::uint16_t RecordingDevice::ReadControlData(std::uint16_t handle,
                                               std::span<std::uint8_t> buffer,
                                               std::uint16_t& count) {
  // The line goes in before on_read runs, so lines the callback adds to the trace follow it.
  trace_.push_back("ioctl " + name_ + " " + std::to_string(handle) + " " +
                   std::to_string(buffer.size()));
  if (on_read) {
    on_read(handle);
  }
  count = 0;
  if (error_code != 0) {
    return error_code;
  }
  // A 255-byte buffer and 10 bytes of data give a count of 10; a shorter buffer takes just the
  // front of the data.
  const std::size_t n = std::min(buffer.size(), control_data.size());
  std::copy_n(control_data.begin(), n, buffer.begin());
  count = static_cast<std::uint16_t>(n);
  return 0;
}

RecordingInterrupt::RecordingInterrupt(int number, Trace& trace)
    : number_(number), trace_(trace) {
  pc98::InstallInterrupt(number_, this);
}

RecordingInterrupt::~RecordingInterrupt() {
  pc98::InstallInterrupt(number_, nullptr);
}

void RecordingInterrupt::Interrupt(const pc98::Registers& in,
                                   pc98::Registers& out) {
  char number[4];
  std::snprintf(number, sizeof number, "%02X", number_);
  trace_.push_back(std::string("int ") + number + " ax=" + Hex4(in.ax) +
                   " bx=" + Hex4(in.bx) + " cx=" + Hex4(in.cx) +
                   " dx=" + Hex4(in.dx) + " bp=" + Hex4(in.bp) +
                   " si=" + Hex4(in.si) + " di=" + Hex4(in.di));
  // Only AX is set here; the other registers in out stay as the caller passed them.
  out.ax = returned_ax;
}

RecordingFarEntry::RecordingFarEntry(pc98::FarAddress address, Trace& trace)
    : address_(address), trace_(trace) {
  pc98::InstallFarEntry(address_, this);
}

RecordingFarEntry::~RecordingFarEntry() {
  pc98::InstallFarEntry(address_, nullptr);
}

void RecordingFarEntry::Call(std::span<const std::uint16_t> stack) {
  std::string line =
      "call " + Hex4(address_.segment) + ":" + Hex4(address_.offset);
  // With fewer than two words there is no pointer to follow, and the line holds just the entry's
  // address.
  if (stack.size() >= 2) {
    auto request = pc98::ResolveFarAddress({stack[1], stack[0]}, 4);
    for (std::uint8_t byte : request) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", byte);
      line += hex;
    }
  }
  trace_.push_back(line);
}

}  // namespace test_support
