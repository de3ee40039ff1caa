#ifndef TESTS_SUPPORT_EXPECT_RAISES_H_
#define TESTS_SUPPORT_EXPECT_RAISES_H_

#include <gtest/gtest.h>

#include "error/error.h"

// Expects `statement` to raise the system error `expected`, and tells a wrong
// number, another exception type and no exception apart.
#define EXPECT_RAISES(statement, expected)                                    \
  do {                                                                        \
    try {                                                                     \
      statement;                                                              \
      ADD_FAILURE() << #statement " raised nothing; expected " << (expected); \
    } catch (const ::error::Error& raised_error) {                            \
      EXPECT_EQ(raised_error.number(), (expected)) << #statement;             \
    } catch (...) {                                                           \
      ADD_FAILURE() << #statement " threw another type; expected "            \
                    << (expected);                                            \
    }                                                                         \
  } while (0)

#endif  // TESTS_SUPPORT_EXPECT_RAISES_H_
