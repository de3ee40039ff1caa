#include "utility/error_report.h"

#include <gtest/gtest.h>

#include <string>

namespace utility {
namespace {

TEST(NumberText, SignPlaceAndTrailingBlank) {
  EXPECT_EQ(NumberText(53), " 53 ");
  EXPECT_EQ(NumberText(5), " 5 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-7), "-7 ");
}

TEST(ParseNumber, Answers) {
  struct Case {
    std::string answer;
    bool taken;
    bool overflow;
    float value;
  };
  const Case cases[] = {
      {"", true, false, 0},       {"   ", true, false, 0},
      {"12", true, false, 12},    {"  -3.5  ", true, false, -3.5f},
      {"+.5", true, false, 0.5f}, {"1e3", true, false, 1000},
      {"2D2", true, false, 200},  {"7.", true, false, 7},
      {"abc", false, false, 0},   {"12abc", false, false, 0},
      {"1 2", false, false, 0},   {"-", false, false, 0},
      {".", false, false, 0},     {"1e39", false, true, 0},
      {"-1e39", false, true, 0},  {"3.4e38", true, false, 3.4e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    float value = -1;
    bool overflow = false;
    EXPECT_EQ(ParseNumber(c.answer, value, overflow), c.taken);
    EXPECT_EQ(overflow, c.overflow);
    if (c.taken) {
      EXPECT_FLOAT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace utility
