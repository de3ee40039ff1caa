#ifndef TESTS_SUPPORT_SJIS_H_
#define TESTS_SUPPORT_SJIS_H_

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// One of glibc's iconv conversions, opened once for many texts: tables
// nobody here wrote, for fixtures and oracles.
class Recoder {
 public:
  Recoder(const char* to, const char* from);  // throws when iconv lacks it
  ~Recoder();
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;

  // The text converted whole, or nothing when iconv refuses a byte of it.
  std::optional<std::string> operator()(std::string_view text);

 private:
  iconv_t cd_;
};

// UTF-8 to Shift JIS (CP932) and back, for fixtures; throws when the text
// does not convert.
std::string Sjis(const std::string& utf8);
std::string Utf8(const std::string& sjis);

}  // namespace test_support

#endif  // TESTS_SUPPORT_SJIS_H_
