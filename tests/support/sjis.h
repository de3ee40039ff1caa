#ifndef TESTS_SUPPORT_SJIS_H_
#define TESTS_SUPPORT_SJIS_H_

#include <string>

namespace test_support {

// UTF-8 to Shift JIS (CP932) and back, for fixtures; glibc's iconv.
std::string Sjis(const std::string& utf8);
std::string Utf8(const std::string& sjis);

}  // namespace test_support

#endif  // TESTS_SUPPORT_SJIS_H_
