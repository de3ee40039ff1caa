#include "tests/support/sjis.h"

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace test_support {
namespace {

std::string Convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv_open failed");
  }
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char* dst = out.data();
  size_t room = out.size();
  size_t rc = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) {
    throw std::runtime_error("fixture text does not convert");
  }
  out.resize(out.size() - room);
  return out;
}

}  // namespace

std::string Sjis(const std::string& utf8) {
  return Convert(utf8, "CP932", "UTF-8");
}

std::string Utf8(const std::string& sjis) {
  return Convert(sjis, "UTF-8", "CP932");
}

}  // namespace test_support
