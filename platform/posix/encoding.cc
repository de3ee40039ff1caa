/*
 * Converts text between Shift-JIS and the codeset of the current locale. ToHost and FromHost look
 * the codeset up on each call, return the bytes unchanged when the host itself uses Shift-JIS, and
 * otherwise go through Convert with CP932 as the Shift-JIS side.
 */
#include "platform/posix/encoding.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string>

#include "shiftjis/text.h"

namespace platform::posix {
namespace {

// The answer follows the locale set by setlocale; before that call a program runs in the C locale
// and gets UTF-8 here.
std::string HostCodeset() {
  std::string codeset = nl_langinfo(CODESET);
  // The C locale reports ASCII; our terminals speak UTF-8 there.
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "646") {
    return "UTF-8";
  }
  return codeset;
}

// Ignores hyphens, underscores and ASCII case, so "Shift_JIS" and "shift-jis" both compare as
// SHIFTJIS.
bool IsShiftJisName(const std::string& codeset) {
  std::string upper;
  for (char c : codeset) {
    if (c != '-' && c != '_') {
      upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
  return upper == "SJIS" || upper == "SHIFTJIS" || upper == "CP932" ||
         upper == "WINDOWS31J" || upper == "MSKANJI";
}

// Converts with iconv, one unconvertible byte at a time replaced or kept.
std::string Convert(std::string_view in, const char* to, const char* from,
                    std::string_view stand_in) {
  iconv_t cd = iconv_open(to, from);
  // With no converter for this pair the text passes through unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return std::string(in);
  }
  std::string out;
  // Two CP932 bytes often become three in UTF-8; this is only a reservation, and the string can
  // still grow.
  out.reserve(in.size() * 3 / 2 + 8);
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    // E2BIG only means that the buffer is full: its content is already in out, and the next round
    // goes on from src.
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL: one byte has no form on the other side.
      size_t skip = 1;
      if (stand_in.empty()) {
        out += *src;
      } else {
        out += stand_in;
        // A double-byte character without a form goes as one stand-in.
        if (std::strcmp(from, "CP932") == 0 && left >= 2 &&
            shiftjis::IsLeadByte(static_cast<unsigned char>(*src))) {
          skip = 2;
        }
      }
      src += skip;
      left -= skip;
      // Puts the converter back in its initial state, so that the next byte is read afresh after
      // the skip.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // A stateful target codeset may need a closing shift sequence, which iconv writes when called
  // without input.
  char* dst = buffer;
  size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, dst - buffer);
  iconv_close(cd);
  return out;
}

}  // namespace

bool HostIsShiftJis() {
  return IsShiftJisName(HostCodeset());
}

std::string ToHost(std::string_view sjis, std::string_view stand_in) {
  std::string codeset = HostCodeset();
  if (IsShiftJisName(codeset)) {
    return std::string(sjis);
  }
  return Convert(sjis, codeset.c_str(), "CP932", stand_in);
}

std::string FromHost(std::string_view host, std::string_view stand_in) {
  std::string codeset = HostCodeset();
  if (IsShiftJisName(codeset)) {
    return std::string(host);
  }
  return Convert(host, "CP932", codeset.c_str(), stand_in);
}

}  // namespace platform::posix
