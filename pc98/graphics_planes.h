#ifndef PC98_GRAPHICS_PLANES_H_
#define PC98_GRAPHICS_PLANES_H_

// The PC-98's three graphics planes (at A800h, B000h and B800h), 640 by 400
// dots each, 80 bytes per dot line: the byte for dot line y and byte column
// x / 8 lies at offset y * 80 + x / 8, bit 7 its leftmost dot. All zero
// unless a program draws.

#include <array>
#include <cstdint>

namespace pc98 {

class GraphicsPlanes {
 public:
  static constexpr int kPlanes = 3;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 400;
  static constexpr int kBytesPerLine = kWidth / 8;
  static constexpr int kPlaneBytes = kBytesPerLine * kHeight;

  // One byte of plane 0 to 2. Raise 5 outside the planes.
  std::uint8_t Byte(int plane, int offset) const;
  void SetByte(int plane, int offset, std::uint8_t value);
  // Sets or clears the dot at (x, y), 0 <= x < 640, 0 <= y < 400.
  void SetDot(int plane, int x, int y, bool on);
  // All planes back to zero.
  void Clear();

 private:
  static int Index(int plane, int offset);  // raises 5 outside the planes

  std::array<std::uint8_t, kPlanes * kPlaneBytes> bytes_{};
};

// The machine's graphics planes.
GraphicsPlanes& Graphics();

}  // namespace pc98

#endif  // PC98_GRAPHICS_PLANES_H_
