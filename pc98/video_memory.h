#ifndef PC98_VIDEO_MEMORY_H_
#define PC98_VIDEO_MEMORY_H_

// The PC-98's video memory as a program reads it by segment and offset: the
// text screen (codes at A000h, attributes at A200h) is the installed
// console's screen, the graphics planes are pc98::Graphics().

#include <cstdint>

namespace pc98 {

inline constexpr std::uint16_t kTextCodeSegment = 0xA000;
inline constexpr std::uint16_t kTextAttributeSegment = 0xA200;
inline constexpr std::uint16_t kGraphicsPlaneSegments[] = {0xA800, 0xB000,
                                                           0xB800};

// Text attribute bit 2: the cell is shown in reverse video.
inline constexpr std::uint8_t kReverseAttribute = 0x04;

// One byte of video memory. Text memory past the screen's 4,000 bytes, and
// text memory of a console that has no screen, read 0; so does graphics
// memory past a plane's 32,000 bytes. Raises 5 for any other segment.
std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset);

}  // namespace pc98

#endif  // PC98_VIDEO_MEMORY_H_
