/*
 * Converts text between encodings with iconv; Sjis and Utf8 build a Recoder for each call and
 * throw when the text does not convert.
 */
#include "tests/support/sjis.h"

#include <stdexcept>
#include <string>

namespace test_support {

Recoder::Recoder(const char* to, const char* from) : cd_(iconv_open(to, from)) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv_open failed");
  }
}

Recoder::~Recoder() {
  iconv_close(cd_);
}

std::optional<std::string> Recoder::operator()(std::string_view text) {
  // Returns the descriptor to its initial state, which a conversion that failed midway may have
  // left.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  // Room for four bytes per input byte and four more for a closing sequence: 3 bytes get 16.
  std::string out(text.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(text.data());
  size_t left = text.size();
  char* dst = out.data();
  size_t room = out.size();
  // The second call, without input, writes any closing sequence; `room` then counts the unused
  // bytes to cut.
  if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) ||
      iconv(cd_, nullptr, nullptr, &dst, &room) == static_cast<size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - room);
  return out;
}

namespace {

std::string Convert(const std::string& in, const char* to, const char* from) {
  std::optional<std::string> out = Recoder(to, from)(in);
  if (!out) {
    throw std::runtime_error("fixture text does not convert");
  }
  return *out;
}

}  // namespace

std::string Sjis(const std::string& utf8) {
  return Convert(utf8, "CP932", "UTF-8");
}

std::string Utf8(const std::string& sjis) {
  return Convert(sjis, "UTF-8", "CP932");
}

}  // namespace test_support
