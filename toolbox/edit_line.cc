#include "toolbox/edit_line.h"

#include <algorithm>

#include "error/error.h"
#include "pc98/console.h"
#include "pc98/screen_model.h"
#include "shiftjis/character_numbers.h"
#include "toolbox/set_input_method.h"

namespace toolbox {
namespace {

using shiftjis::ByteLeft;
using shiftjis::ByteLength;
using shiftjis::ByteMid;
using shiftjis::CharBytePos;
using shiftjis::CharCode;
using shiftjis::CharCount;
using shiftjis::CharMid;
using shiftjis::Concat;
using shiftjis::Spaces;
using shiftjis::Text;
using shiftjis::TrimRight;

constexpr int kScreenColumns = pc98::ScreenModel::kColumns;
constexpr int kRest = shiftjis::kMaxTextLength;

constexpr std::string_view kKeyLeft{"\x00\x4B", 2};
constexpr std::string_view kKeyRight{"\x00\x4D", 2};
constexpr std::string_view kKeyHome{"\x00\x47", 2};
constexpr std::string_view kKeyEnd{"\x00\x4F", 2};
constexpr std::string_view kKeyIns{"\x00\x52", 2};
constexpr std::string_view kKeyDel{"\x00\x53", 2};
constexpr std::string_view kKeyBs{"\x08", 1};

constexpr int kColorCyan = 3;
constexpr int kColorWhite = 7;
constexpr int kColorBlack = 0;
// Cursor shapes as scan lines of a cell: a low bar, a full block.
constexpr int kInsertFirstLine = 13;
constexpr int kOverwriteFirstLine = 0;
constexpr int kLastLine = 15;

bool EndsEdit(const Text& key) {
  return key == kKeyPgDn || key == kKeyPgUp || key == kKeyUp ||
         key == kKeyDown || key == kKeyReturn || key == kKeyEsc;
}

// The first `width` bytes of `field`, filled with blanks.
Text Fit(const Text& field, int width) {
  return ByteLeft(Concat(ByteLeft(field, width), Spaces(width)), width);
}

}  // namespace

Text EditLine(const Text& text, int width, Text& endKey, int inputMode) {
  const int start_column = pc98::CursorColumn();
  const int start_row = pc98::CursorRow();
  error::CheckRange(width + start_column <= kScreenColumns);
  bool redraw = true;
  pc98::SetColor(kColorCyan, kColorBlack);
  int c = 0;
  bool insert = true;
  Text f = Fit(text, width);
  // A double-byte character that the width cuts in half would leave its
  // first byte alone in the last column, where no edit can reach it.
  if (width >= 1 && CharBytePos(f, CharCount(f) + 1) == width) {
    f = Concat(ByteLeft(f, width - 1), " ");
  }
  if (inputMode == 1 || inputMode <= -2) {
    Text state = "OFF";
    SetInputMethod(state);
  } else if (inputMode == -1 || inputMode >= 2) {
    Text state = "ON";
    SetInputMethod(state);
  }

  int p = 0;
  int s = 0;
  for (;;) {
    const int n = CharCount(f);
    for (int i = 1; i <= n; ++i) {
      if (CharBytePos(f, i) <= width) {
        s = CharBytePos(f, i);
      }
    }
    if (c + 1 >= width) {
      c = s - 1;
    }
    // A character begun in the last column has no room for its second
    // half. The test is wider than the lead bytes: 80h and FDh to FFh too.
    const auto last = static_cast<unsigned char>(ByteMid(f, s, 1)[0]);
    if (((last >= 0x80 && last <= 0x9F) || last >= 0xE0) && s == width) {
      f = Concat(ByteLeft(f, s - 1), " ");
    }
    int k = n + 1;
    for (int i = 1; i <= n; ++i) {
      if (CharBytePos(f, i) == c + 1) {
        k = i;
      }
    }
    Text key = pc98::PollKey();
    f = Fit(f, width);
    if (redraw) {
      const int from = std::min(p, c);
      pc98::PlaceCursor(start_row, start_column + from);
      pc98::WriteText(ByteMid(f, from + 1, kRest));
      redraw = false;
    }
    p = c;
    pc98::PlaceCursor(start_row, start_column + c, true,
                      insert ? kInsertFirstLine : kOverwriteFirstLine,
                      kLastLine);
    while (key.empty()) {
      key = pc98::PollKey();
    }
    endKey = key;

    if (EndsEdit(key)) {
      break;
    }
    if (key == kKeyLeft || key == kKeyBs) {
      if (key == kKeyBs) {
        redraw = true;
      }
      c = c - 1;
      if (c < 0) {
        c = 0;
      } else if (pc98::CellCharacter(start_row, start_column + c) < 0) {
        c = c - 1;
      }
      if (key == kKeyBs) {
        if (k >= 2) {
          f = Concat(Concat(CharMid(f, 1, k - 2), CharMid(f, k, kRest)), "  ");
        } else {
          f = Concat(Concat(CharMid(f, 1, k - 1), CharMid(f, k + 1, kRest)),
                     "  ");
        }
      }
    } else if (key == kKeyRight) {
      c += pc98::CellCharacter(start_row, start_column + c) > 255 ? 2 : 1;
    } else if (key == kKeyIns) {
      insert = !insert;
    } else if (key == kKeyDel) {
      redraw = true;
      f = Concat(Concat(CharMid(f, 1, k - 1), CharMid(f, k + 1, kRest)), "  ");
    } else if (key == kKeyHome) {
      c = 0;
    } else if (key == kKeyEnd) {
      c = ByteLength(TrimRight(f));
    } else if (shiftjis::TextCompare(key, " ") >= 0) {
      redraw = true;
      if (inputMode < 0) {
        key = shiftjis::ToHalfWidth(key);
      } else if (inputMode > 0) {
        key = shiftjis::ToFullWidth(key);
      }
      const bool accepted = inputMode == 0 ||
                            (inputMode < 0 && CharCode(key) < 256) ||
                            (inputMode > 0 && CharCode(key) >= 256);
      if (accepted) {
        if (insert) {
          f = Concat(Concat(CharMid(f, 1, k - 1), key), CharMid(f, k, kRest));
        } else {
          f = Concat(f, " ");
          shiftjis::CharOverwrite(f, k, 1, key);
        }
        c += CharCode(key) >= 256 ? 2 : 1;
      }
    }
  }

  pc98::SetColor(kColorWhite, kColorBlack);
  pc98::PlaceCursor(start_row, start_column, false, kInsertFirstLine,
                    kLastLine);
  pc98::WriteText(f);
  return TrimRight(f);
}

}  // namespace toolbox
