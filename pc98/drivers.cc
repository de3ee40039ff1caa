/*
 * Dispatches interrupts through a 256-slot table and far calls through a list searched by address.
 */
#include "pc98/drivers.h"

#include <array>
#include <vector>

#include "error/error.h"

namespace pc98 {
namespace {

// The table is built on first use, so a handler can be installed even during static
// initialization.
std::array<InterruptHandler*, 256>& Vectors() {
  static std::array<InterruptHandler*, 256> vectors{};
  return vectors;
}

struct Entry {
  FarAddress address;
  FarEntry* entry;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

void InstallInterrupt(int number, InterruptHandler* handler) {
  error::CheckRange(number >= 0 && number <= 255);
  Vectors()[number] = handler;
}

void SoftwareInterrupt(int number, const Registers& in, Registers& out) {
  error::CheckRange(number >= 0 && number <= 255);
  out = in;
  if (InterruptHandler* handler = Vectors()[number]) {
    handler->Interrupt(in, out);
  }
}

void InstallFarEntry(FarAddress address, FarEntry* entry) {
  auto& entries = Entries();
  // Erasing first keeps at most one entry per address, and makes a null entry a plain removal.
  std::erase_if(entries, [&](const Entry& e) { return e.address == address; });
  if (entry != nullptr) {
    entries.push_back({address, entry});
  }
}

void FarCall(FarAddress address, std::span<const std::uint16_t> stack) {
  FarEntry* target = nullptr;
  for (const Entry& e : Entries()) {
    if (e.address == address) {
      target = e.entry;
    }
  }
  // Called only after the loop, since the target may install or remove entries, which would
  // invalidate the iteration.
  if (target != nullptr) {
    target->Call(stack);
  }
}

}  // namespace pc98
