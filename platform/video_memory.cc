/*
 * Answers a video memory read from in-memory models: the segment picks the console's text screen
 * or one graphics plane, the offset a byte in it.
 */
#include "platform/video_memory.h"

#include "error/error.h"
#include "platform/console.h"
#include "platform/graphics_planes.h"
#include "platform/screen_model.h"

namespace platform {

std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset) {
  if (segment == kTextCodeSegment || segment == kTextAttributeSegment) {
    const ScreenModel* screen = Console().Screen();
    // A console without a screen model reads as 0 throughout, as do offsets past the plane.
    if (screen == nullptr || offset >= ScreenModel::kPlaneBytes) {
      return 0;
    }
    return segment == kTextCodeSegment ? screen->CodeByte(offset)
                                       : screen->AttributeByte(offset);
  }
  for (int plane = 0; plane < GraphicsPlanes::kPlanes; ++plane) {
    if (segment == kGraphicsPlaneSegments[plane]) {
      return offset < GraphicsPlanes::kPlaneBytes
                 ? Graphics().Byte(plane, offset)
                 : 0;
    }
  }
  // Reached only when no segment matched; an offset out of range never raises here.
  error::Raise(error::kArgumentOutOfRange);
}

}  // namespace platform
