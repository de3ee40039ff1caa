#include "host/key_decoder.h"

#include <cwchar>
#include <vector>

#include "host/encoding.h"
#include "shiftjis/text.h"

namespace host {
namespace {

using Result = KeyDecoder::Result;

constexpr char kEsc = '\x1b';
// 〓, the PC-98's own mark for a character it cannot show.
constexpr std::string_view kStandIn = "\x81\xAC";

enum Code {
  kHome = 71,
  kUp = 72,
  kRollDown = 73,
  kLeft = 75,
  kRight = 77,
  kHelp = 79,
  kDown = 80,
  kRollUp = 81,
  kInsert = 82,
  kDelete = 83,
  kF1 = 59,
  kShiftF1 = 84,
};

Result Key(std::string key, std::size_t length) {
  return Result{Result::kKey, std::move(key), length};
}

Result Special(int code, std::size_t length) {
  return Key(std::string{'\0', static_cast<char>(code)}, length);
}

Result Nothing(std::size_t length) {
  return Result{Result::kNothing, {}, length};
}

Result NeedMore() {
  return Result{Result::kNeedMore, {}, 0};
}

Result FunctionKey(int number, bool shift, std::size_t length) {
  return Special((shift ? kShiftF1 : kF1) + number - 1, length);
}

// xterm's modifier parameter is 1 + a bit set in which bit 0 is Shift.
bool HasShift(int modifier) {
  return modifier >= 2 && ((modifier - 1) & 1);
}

// A final byte shared by CSI and SS3: the cursor keys, Home, End, F1 to F4.
Result FinalKey(char final_byte, int modifier, std::size_t length) {
  switch (final_byte) {
  case 'A':
    return Special(kUp, length);
  case 'B':
    return Special(kDown, length);
  case 'C':
    return Special(kRight, length);
  case 'D':
    return Special(kLeft, length);
  case 'H':
    return Special(kHome, length);
  case 'F':
    return Special(kHelp, length);
  case 'P':
  case 'Q':
  case 'R':
  case 'S':
    return FunctionKey(final_byte - 'P' + 1, HasShift(modifier), length);
  default:
    return Nothing(length);
  }
}

// The VT220 numbered keys, ESC [ n ~.
Result TildeKey(int number, int modifier, std::size_t length) {
  bool shift = HasShift(modifier);
  switch (number) {
  case 1:
  case 7:
    return Special(kHome, length);
  case 2:
    return Special(kInsert, length);
  case 3:
    return Special(kDelete, length);
  case 4:
  case 8:
    return Special(kHelp, length);
  case 5:
    return Special(kRollDown, length);
  case 6:
    return Special(kRollUp, length);
  default:
    break;
  }
  // F1-F5 are 11-15, F6-F10 17-21; the VT220's F11-F20 (23-34, gaps at 27
  // and 30) are what rxvt sends for Shift with F1-F10.
  static constexpr int kNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                     23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 20; ++i) {
    if (kNumbers[i] == number) {
      return i < 10 ? FunctionKey(i + 1, shift, length)
                    : FunctionKey(i - 9, true, length);
    }
  }
  return Nothing(length);
}

Result DecodeCsi(std::string_view bytes, bool complete) {
  // bytes starts with ESC [.
  std::size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {
    // The Linux console's F1-F5: ESC [ [ A to E.
    if (i + 1 >= bytes.size()) {
      return complete ? Key(std::string(1, kEsc), 1) : NeedMore();
    }
    char letter = bytes[i + 1];
    if (letter >= 'A' && letter <= 'E') {
      return FunctionKey(letter - 'A' + 1, false, 4);
    }
    return Nothing(4);
  }
  std::vector<int> parameters;
  int value = -1;
  for (; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= '0' && byte <= '9') {
      value = (value < 0 ? 0 : value * 10) + (byte - '0');
      if (value > 9999) {
        value = 9999;
      }
    } else if (byte == ';' || byte == ':') {
      parameters.push_back(value);
      value = -1;
    } else if (byte >= 0x20 && byte <= 0x3F) {
      // Private markers and intermediates: such a sequence is no key of ours.
      continue;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      parameters.push_back(value);
      std::size_t length = i + 1;
      int first = parameters[0] < 0 ? 1 : parameters[0];
      int modifier = parameters.size() >= 2 ? parameters[1] : 1;
      if (bytes[2] == '<' || bytes[2] == '?' || bytes[2] == '>') {
        return Nothing(length);
      }
      if (byte == '~') {
        return TildeKey(first, modifier, length);
      }
      return FinalKey(static_cast<char>(byte), modifier, length);
    } else {
      // Not a CSI sequence after all: ESC was a key of its own.
      return Key(std::string(1, kEsc), 1);
    }
  }
  return complete ? Key(std::string(1, kEsc), 1) : NeedMore();
}

Result DecodeSs3(std::string_view bytes, bool complete) {
  // bytes starts with ESC O; some terminals put a modifier digit before the
  // final byte (ESC O 2 P for Shift+F1).
  std::size_t i = 2;
  int modifier = 1;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
    modifier = bytes[i] - '0';
    ++i;
  }
  if (i >= bytes.size()) {
    return complete ? Key(std::string(1, kEsc), 1) : NeedMore();
  }
  char final_byte = bytes[i];
  std::size_t length = i + 1;
  if (final_byte == 'M') {
    return Key("\r", length);
  }
  // The keypad in application mode: ESC O j to y are * + , - . / 0 to 9.
  if (final_byte >= 'j' && final_byte <= 'y') {
    return Key(std::string(1, static_cast<char>(final_byte - 'j' + '*')),
               length);
  }
  if (final_byte >= 0x40 && final_byte <= 0x7E) {
    return FinalKey(final_byte, modifier, length);
  }
  return Key(std::string(1, kEsc), 1);
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

}  // namespace

KeyDecoder::Charset KeyDecoder::HostCharset() {
  if (HostIsShiftJis()) {
    return Charset::kShiftJis;
  }
  const std::string codeset = HostCodeset();
  if (codeset == "UTF-8" || codeset == "utf8") {
    return Charset::kUtf8;
  }
  return Charset::kLocale;
}

Result KeyDecoder::DecodeCharacter(std::string_view bytes,
                                   bool complete) const {
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 1;
  switch (charset_) {
  case Charset::kShiftJis:
    if (shiftjis::IsLeadByte(lead)) {
      if (bytes.size() < 2) {
        return complete ? Key(std::string(bytes.substr(0, 1)), 1) : NeedMore();
      }
      return Key(std::string(bytes.substr(0, 2)), 2);
    }
    return Key(std::string(bytes.substr(0, 1)), 1);
  case Charset::kUtf8:
    length = Utf8Length(lead);
    if (length == 0) {
      return Key(std::string(kStandIn), 1);
    }
    for (std::size_t i = 1; i < length; ++i) {
      if (i >= bytes.size()) {
        return complete ? Key(std::string(kStandIn), 1) : NeedMore();
      }
      auto next = static_cast<unsigned char>(bytes[i]);
      if (next < 0x80 || next > 0xBF) {
        return Key(std::string(kStandIn), 1);
      }
    }
    break;
  case Charset::kLocale: {
    std::mbstate_t state{};
    std::size_t n = std::mbrlen(bytes.data(), bytes.size(), &state);
    if (n == static_cast<std::size_t>(-2)) {
      return complete ? Key(std::string(kStandIn), 1) : NeedMore();
    }
    if (n == static_cast<std::size_t>(-1) || n == 0) {
      return Key(std::string(kStandIn), 1);
    }
    length = n;
    break;
  }
  }
  // One host character is one Shift JIS character; anything else means it has
  // no form there (the conversion gives a stand-in per byte).
  std::string key = FromHost(bytes.substr(0, length), kStandIn);
  bool one_character =
      key.size() == 1 ||
      (key.size() == 2 &&
       shiftjis::IsLeadByte(static_cast<unsigned char>(key[0])));
  return Key(one_character ? std::move(key) : std::string(kStandIn), length);
}

Result KeyDecoder::Decode(std::string_view bytes, bool complete) const {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    if (bytes.size() == 1) {
      return complete ? Key(std::string(1, kEsc), 1) : NeedMore();
    }
    if (bytes[1] == '[') {
      return DecodeCsi(bytes, complete);
    }
    if (bytes[1] == 'O') {
      return DecodeSs3(bytes, complete);
    }
    return Key(std::string(1, kEsc), 1);
  }
  if (first == '\r' || first == '\n') {
    return Key("\r", 1);
  }
  if (first == 0x7F || first == 0x08) {
    return Key("\x08", 1);
  }
  if (first < 0x80) {
    return Key(std::string(1, static_cast<char>(first)), 1);
  }
  return DecodeCharacter(bytes, complete);
}

}  // namespace host
