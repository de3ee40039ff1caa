/*
 * Stores the three planes back to back in one array; Index checks and computes the position for
 * single-byte access.
 */
#include "pc98/graphics_planes.h"

#include "error/error.h"

namespace pc98 {

int GraphicsPlanes::Index(int plane, int offset) {
  error::CheckRange(plane >= 0 && plane < kPlanes && offset >= 0 &&
                    offset < kPlaneBytes);
  // Plane 1, offset 80 gives 32000 + 80 = 32080.
  return plane * kPlaneBytes + offset;
}

std::uint8_t GraphicsPlanes::Byte(int plane, int offset) const {
  return bytes_[Index(plane, offset)];
}

void GraphicsPlanes::SetByte(int plane, int offset, std::uint8_t value) {
  bytes_[Index(plane, offset)] = value;
}

void GraphicsPlanes::SetDot(int plane, int x, int y, bool on) {
  error::CheckRange(x >= 0 && x < kWidth && y >= 0 && y < kHeight);
  std::uint8_t& byte = bytes_[Index(plane, y * kBytesPerLine + x / 8)];
  // x = 10 lies in byte 1 with mask 80h >> 2 = 20h.
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  byte = on ? (byte | bit) : (byte & ~bit);
}

void GraphicsPlanes::Clear() {
  bytes_.fill(0);
}

GraphicsPlanes& Graphics() {
  static GraphicsPlanes planes;
  return planes;
}

}  // namespace pc98
