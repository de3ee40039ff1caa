/*
 * Keeps the installed devices in one process-wide list that InstallDevice changes and FindDevice
 * searches. A name has at most one entry, since installing removes the old one first. The list
 * holds bare pointers, so a device must be uninstalled before it is destroyed.
 */
#include "dos/dos_devices.h"

#include <algorithm>
#include <vector>

#include "dos/dos_calls.h"

namespace dos {
namespace {

struct Entry {
  std::string name;
  CharacterDevice* device;
};

std::vector<Entry>& Table() {
  static std::vector<Entry> table;
  return table;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// MS-DOS device names are case-blind. They hold no double-byte characters,
// so folding bytes can make only a name of single bytes match one.
bool SameName(const std::string& a, const std::string& b) {
  // Lengths must agree too: "con" matches "CON" but not "CONX".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return AsciiUpper(x) == AsciiUpper(y);
  });
}

}  // namespace

std::uint16_t CharacterDevice::ReadControlData(std::uint16_t handle,
                                               std::span<std::uint8_t> buffer,
                                               std::uint16_t& count) {
  static_cast<void>(handle);
  static_cast<void>(buffer);
  // Set even on failure, so the caller's count is not left stale.
  count = 0;
  return kDosInvalidFunction;
}

void InstallDevice(const std::string& name, CharacterDevice* device) {
  auto& table = Table();
  // With a null device this removal is the whole job.
  std::erase_if(table, [&](const Entry& e) { return SameName(e.name, name); });
  if (device != nullptr) {
    table.push_back({name, device});
  }
}

CharacterDevice* FindDevice(const std::string& name) {
  for (const Entry& e : Table()) {
    if (SameName(e.name, name)) {
      return e.device;
    }
  }
  return nullptr;
}

}  // namespace dos
