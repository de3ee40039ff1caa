#include "host/encoding.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>

#include <string>

#include "shiftjis/text.h"

namespace host {

std::string HostCodeset() {
  std::string codeset = nl_langinfo(CODESET);
  // The C locale reports ASCII; our terminals speak UTF-8 there.
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "646") {
    return "UTF-8";
  }
  return codeset;
}

namespace {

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

// One direction's conversion, kept open while the host codeset stays the
// same: the console converts every text it shows, and names every part of
// every path.
class Conversion {
 public:
  ~Conversion() { Close(); }
  // The open conversion in its first state; (iconv_t)-1 when iconv has none.
  iconv_t For(const std::string& to, const std::string& from) {
    if (to != to_ || from != from_) {
      Close();
      cd_ = iconv_open(to.c_str(), from.c_str());
      to_ = to;
      from_ = from;
    } else if (cd_ != kNone) {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return cd_;
  }

  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

 private:
  void Close() {
    if (cd_ != kNone) {
      iconv_close(cd_);
      cd_ = kNone;
    }
  }

  std::string to_, from_;
  iconv_t cd_ = kNone;
};

// Converts with iconv, one unconvertible byte at a time replaced or kept.
std::string Convert(std::string_view in, iconv_t cd, bool from_shift_jis,
                    std::string_view stand_in) {
  if (cd == Conversion::kNone) {
    return std::string(in);
  }
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char buffer[1024];
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL: one byte has no form on the other side.
      size_t skip = 1;
      if (stand_in.empty()) {
        out += *src;
      } else {
        out += stand_in;
        // A double-byte character without a form goes as one stand-in.
        if (from_shift_jis && left >= 2 &&
            shiftjis::IsLeadByte(static_cast<unsigned char>(*src))) {
          skip = 2;
        }
      }
      src += skip;
      left -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, dst - buffer);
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
  static Conversion to_host;
  return Convert(sjis, to_host.For(codeset, "CP932"), true, stand_in);
}

std::string FromHost(std::string_view host, std::string_view stand_in) {
  std::string codeset = HostCodeset();
  if (IsShiftJisName(codeset)) {
    return std::string(host);
  }
  static Conversion from_host;
  return Convert(host, from_host.For("CP932", codeset), false, stand_in);
}

}  // namespace host
