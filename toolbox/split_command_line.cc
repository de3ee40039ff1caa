#include "toolbox/split_command_line.h"

#include <array>
#include <string>
#include <string_view>

#include "dos/command_tail.h"
#include "shiftjis/text.h"

namespace toolbox {
namespace {

using shiftjis::Text;

constexpr int kLastWord = 20;

// The command-line words and the splitter's state, kept for the whole run.
struct Splitter {
  std::array<Text, kLastWord + 1> ArgWords;  // word 0 is never filled
  bool split_done = false;
  int word_number = 0;
  int position = 1;
  Text scan_text;
  int scan_count = 0;
};

Splitter& State() {
  static Splitter splitter;
  return splitter;
}

// Character classes, each a text of single-byte characters.
constexpr std::string_view kQuote = "\"";
constexpr std::string_view kEscape = "'";
constexpr std::string_view kBlank = "\t ,;";
constexpr std::string_view kSwitch = "/-";
constexpr std::string_view kEnd{"\0<>|", 4};

bool InClass(std::string_view character_class, const Text& ch) {
  return shiftjis::CharFind(Text(character_class), ch) != 0;
}

// The tail as MS-DOS hands it over: leading spaces (not TABs) skipped, cut at
// the first CR or NUL, letters upper-cased. A lead byte goes with its partner
// unchanged, so second bytes such as the 0x79 of full-width Z stay as they are.
// A Linux tail may be longer than a PC-98 one; it is cut where the scan text
// would no longer fit in a text.
Text CommandText(const std::string& tail) {
  constexpr size_t kRoom = shiftjis::kMaxTextLength - 2;
  Text text;
  size_t i = 0;
  while (i < tail.size() && tail[i] == ' ') {
    ++i;
  }
  while (i < tail.size()) {
    unsigned char byte = static_cast<unsigned char>(tail[i]);
    if (byte == 0x0D || byte == 0x00) {
      break;
    }
    size_t width = shiftjis::CharLength(tail, i);
    if (text.size() + width > kRoom) {
      break;
    }
    if (width == 1 && byte >= 'a' && byte <= 'z') {
      byte = static_cast<unsigned char>(byte - 'a' + 'A');
    }
    text += static_cast<char>(byte);
    if (width == 2) {
      text += tail[i + 1];
    }
    i += width;
  }
  return text;
}

Text CharAt(const Splitter& s, int at) {
  return shiftjis::CharMid(s.scan_text, at, 1);
}

void AppendToWord(Splitter& s, const Text& ch) {
  s.ArgWords[s.word_number] = shiftjis::Concat(s.ArgWords[s.word_number], ch);
}

void Split(Splitter& s) {
  s.split_done = true;
  s.word_number = 0;
  s.position = 1;
  s.scan_text = " " + CommandText(dos::CommandTail()) + std::string(1, '\0');
  s.scan_count = shiftjis::CharCount(s.scan_text);
  // The word number never goes back, so once it passes the last word nothing
  // more can be kept and the scan may stop.
  while (s.position <= s.scan_count && s.word_number <= kLastWord) {
    Text ch = CharAt(s, s.position);
    if (InClass(kQuote, ch)) {
      ++s.position;
      while (true) {
        Text quoted = CharAt(s, s.position);
        ++s.position;
        if (quoted.empty() || InClass(kQuote, quoted)) {
          break;
        }
        AppendToWord(s, quoted);
      }
    } else if (InClass(kEscape, ch)) {
      ++s.position;
      AppendToWord(s, CharAt(s, s.position));
      ++s.position;
    } else if (InClass(kBlank, ch)) {
      while (s.position <= s.scan_count &&
             InClass(kBlank, CharAt(s, s.position))) {
        ++s.position;
      }
      ++s.word_number;
    } else if (InClass(kSwitch, ch)) {
      if (!s.ArgWords[s.word_number].empty()) {
        ++s.word_number;
      }
      if (s.word_number <= kLastWord) {
        AppendToWord(s, Text(1, kSwitchMarker));
      }
      ++s.position;
    } else if (InClass(kEnd, ch)) {
      break;
    } else {
      AppendToWord(s, ch);
      ++s.position;
    }
  }
}

}  // namespace

Text SplitCommandLine(int n) {
  Splitter& s = State();
  if (!s.split_done) {
    Split(s);
  }
  if (n < 0 || n > kLastWord) {
    return Text();
  }
  return s.ArgWords[n];
}

void ResetSplitterForTest() {
  State() = Splitter();
}

}  // namespace toolbox
