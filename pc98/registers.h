#ifndef PC98_REGISTERS_H_
#define PC98_REGISTERS_H_

// Register records for software-interrupt calls and far calls, and the
// segment:offset addresses that point into the program's own data.
//
// A routine that hands a service an address registers its buffer first:
//   std::array<std::uint8_t, 5> request{};
//   pc98::RealModeBuffer buffer(request);
//   regs.ds = buffer.address().segment;  regs.dx = buffer.address().offset;
// The service resolves the address back with ResolveFarAddress, which checks
// that the bytes lie wholly inside one registered buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pc98 {

// The 16-bit registers of an interrupt or far call; every register starts 0.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t bp = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t flags = 0;
};

// The record of MS-DOS calls: the registers and the data segments.
struct DosRegisters : Registers {
  std::uint16_t ds = 0;
  std::uint16_t es = 0;
};

// The carry flag: set by a service that fails, with its error code in AX.
inline constexpr std::uint16_t kCarryFlag = 0x0001;

inline std::uint8_t HighByte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word >> 8);
}
inline std::uint8_t LowByte(std::uint16_t word) {
  return static_cast<std::uint8_t>(word & 0xFF);
}

struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

// Registers `bytes` (at most 64 KiB) for as long as this object lives and
// gives it an address of its own. Raises 5 for a larger buffer, 7 when no
// segment is free.
class RealModeBuffer {
 public:
  explicit RealModeBuffer(std::span<std::uint8_t> bytes);
  ~RealModeBuffer();
  RealModeBuffer(const RealModeBuffer&) = delete;
  RealModeBuffer& operator=(const RealModeBuffer&) = delete;

  FarAddress address() const { return address_; }

 private:
  FarAddress address_;
};

// The `length` bytes at `address` of a registered buffer. Raises 5 unless
// they lie wholly inside one.
std::span<std::uint8_t> ResolveFarAddress(FarAddress address,
                                          std::size_t length);

// The NUL-terminated text at `address` of a registered buffer, without its
// NUL. Raises 5 when no NUL ends it inside the buffer.
std::string ResolveFarString(FarAddress address);

}  // namespace pc98

#endif  // PC98_REGISTERS_H_
