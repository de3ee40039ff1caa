/*
 * Finds the memory behind an exact segment value: the console's ScreenModel for text, or the
 * graphics plane at the same index in kGraphicsPlaneSegments. An address that reaches the same
 * memory through another segment is not recognised.
 */
#include "pc98/video_memory.h"

#include "error/error.h"
#include "pc98/console.h"
#include "pc98/graphics_planes.h"
#include "pc98/screen_model.h"

namespace pc98 {

std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset) {
  if (segment == kTextCodeSegment || segment == kTextAttributeSegment) {
    const ScreenModel* screen = Console().Screen();
    // Checked here because CodeByte and AttributeByte raise past the plane's end.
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
  error::Raise(error::kArgumentOutOfRange);
}

}  // namespace pc98
