/*
 * Checks that a RealModeBuffer gives existing memory a far address which resolves to those same
 * bytes, not a copy, and only within its bounds and lifetime.
 */
#include "pc98/registers.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/expect_raises.h"

namespace pc98 {
namespace {

TEST(RealModeBuffer, AddressesResolveBackInsideTheirOwnBuffer) {
  std::array<std::uint8_t, 4> first{1, 2, 3, 0};
  std::array<std::uint8_t, 2> second{9, 0};
  RealModeBuffer a(first);
  RealModeBuffer b(second);
  EXPECT_NE(a.address().segment, b.address().segment);
  auto bytes = ResolveFarAddress({a.address().segment, 1}, 3);
  ASSERT_EQ(bytes.size(), 3u);
  bytes[0] = 7;
  EXPECT_EQ(first[1], 7);
  EXPECT_EQ(ResolveFarString(a.address()), std::string("\x01\x07\x03"));
  EXPECT_EQ(ResolveFarString(b.address()), std::string("\x09"));
  // Offset 4 is the end of the four bytes, valid for an empty range; offset 5 raises even then.
  EXPECT_EQ(ResolveFarAddress({a.address().segment, 4}, 0).size(), 0u);
}

TEST(RealModeBuffer, OutOfBoundsAndUnregisteredAddressesRaise5) {
  std::array<std::uint8_t, 4> data{1, 2, 3, 4};
  FarAddress gone;
  {
    RealModeBuffer buffer(data);
    gone = buffer.address();
    EXPECT_RAISES(ResolveFarAddress({gone.segment, 2}, 3), 5);
    EXPECT_RAISES(ResolveFarAddress({gone.segment, 5}, 0), 5);
    EXPECT_RAISES(ResolveFarString(gone), 5);  // no NUL inside the buffer
  }
  // Leaving the block destroyed the buffer, so its segment no longer resolves although data still
  // exists.
  EXPECT_RAISES(ResolveFarAddress(gone, 1), 5);
}

}  // namespace
}  // namespace pc98
