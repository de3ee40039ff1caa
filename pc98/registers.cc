/*
 * Keeps a process-wide table that maps made-up segments to the program's buffers. A RealModeBuffer
 * adds its entry when built and removes it when destroyed; the two resolve functions look the
 * segment up and check the offset against that entry's size.
 */
#include "pc98/registers.h"

#include <algorithm>
#include <vector>

#include "error/error.h"

namespace pc98 {
namespace {

// Each buffer gets a segment of its own at offset 0, so an address never
// reaches from one buffer into the next.
constexpr std::uint16_t kFirstSegment = 0x1000;

struct Registered {
  std::uint16_t segment;
  // A view, not a copy: the bytes have to outlive the entry.
  std::span<std::uint8_t> bytes;
};

std::vector<Registered>& Table() {
  static std::vector<Registered> table;
  return table;
}

}  // namespace

RealModeBuffer::RealModeBuffer(std::span<std::uint8_t> bytes) {
  error::CheckRange(bytes.size() <= 0x10000);
  auto& table = Table();
  std::uint16_t segment = kFirstSegment;
  // Takes the lowest segment not in use, so one freed by a destructor is given out again, and an
  // address kept too long may then resolve to another buffer.
  while (std::any_of(table.begin(), table.end(), [&](const Registered& r) {
    return r.segment == segment;
  })) {
    if (segment == 0xFFFF) {
      error::Raise(error::kOutOfMemory);
    }
    ++segment;
  }
  table.push_back({segment, bytes});
  address_ = {segment, 0};
}

RealModeBuffer::~RealModeBuffer() {
  auto& table = Table();
  std::erase_if(table, [&](const Registered& r) {
    return r.segment == address_.segment;
  });
}

std::span<std::uint8_t> ResolveFarAddress(FarAddress address,
                                          std::size_t length) {
  for (const Registered& r : Table()) {
    if (r.segment == address.segment) {
      // The offset is checked first, so the subtraction cannot wrap below zero.
      error::CheckRange(address.offset <= r.bytes.size() &&
                        length <= r.bytes.size() - address.offset);
      return r.bytes.subspan(address.offset, length);
    }
  }
  error::Raise(error::kArgumentOutOfRange);
}

std::string ResolveFarString(FarAddress address) {
  for (const Registered& r : Table()) {
    if (r.segment == address.segment) {
      error::CheckRange(address.offset <= r.bytes.size());
      auto rest = r.bytes.subspan(address.offset);
      auto nul = std::find(rest.begin(), rest.end(), 0);
      error::CheckRange(nul != rest.end());
      return std::string(rest.begin(), nul);
    }
  }
  error::Raise(error::kArgumentOutOfRange);
}

}  // namespace pc98
