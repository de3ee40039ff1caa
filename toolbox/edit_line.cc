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
  // The cursor's column in the field, from 0.
  int cursor = 0;
  bool insert = true;
  Text field = Fit(text, width);
  // A double-byte character that the width cuts in half would leave its
  // first byte alone in the last column, where no edit can reach it.
  if (width >= 1 && CharBytePos(field, CharCount(field) + 1) == width) {
    field = Concat(ByteLeft(field, width - 1), " ");
  }
  if (inputMode == 1 || inputMode <= -2) {
    Text state = "OFF";
    SetInputMethod(state);
  } else if (inputMode == -1 || inputMode >= 2) {
    Text state = "ON";
    SetInputMethod(state);
  }

  // Where the cursor stood when the field was last drawn, and the byte
  // position (from 1) of the last character that begins within the width.
  int drawn_cursor = 0;
  int last_start = 0;
  for (;;) {
    const int count = CharCount(field);
    for (int i = 1; i <= count; ++i) {
      if (CharBytePos(field, i) <= width) {
        last_start = CharBytePos(field, i);
      }
    }
    if (cursor + 1 >= width) {
      cursor = last_start - 1;
    }
    // A character begun in the last column has no room for its second
    // half. The test is wider than the lead bytes: 80h and FDh to FFh too.
    const auto last =
        static_cast<unsigned char>(ByteMid(field, last_start, 1)[0]);
    if (((last >= 0x80 && last <= 0x9F) || last >= 0xE0) &&
        last_start == width) {
      field = Concat(ByteLeft(field, last_start - 1), " ");
    }
    // The character at the cursor, counted from 1; one past the last.
    int at = count + 1;
    for (int i = 1; i <= count; ++i) {
      if (CharBytePos(field, i) == cursor + 1) {
        at = i;
      }
    }
    Text key = pc98::PollKey();
    field = Fit(field, width);
    if (redraw) {
      const int from = std::min(drawn_cursor, cursor);
      pc98::PlaceCursor(start_row, start_column + from);
      pc98::WriteText(ByteMid(field, from + 1, kRest));
      redraw = false;
    }
    drawn_cursor = cursor;
    pc98::PlaceCursor(start_row, start_column + cursor, true,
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
      cursor = cursor - 1;
      if (cursor < 0) {
        cursor = 0;
      } else if (pc98::CellCharacter(start_row, start_column + cursor) <
                 0) {
        cursor = cursor - 1;
      }
      if (key == kKeyBs) {
        if (at >= 2) {
          field = Concat(
              Concat(CharMid(field, 1, at - 2), CharMid(field, at, kRest)),
              "  ");
        } else {
          field = Concat(
              Concat(CharMid(field, 1, at - 1), CharMid(field, at + 1, kRest)),
              "  ");
        }
      }
    } else if (key == kKeyRight) {
      cursor += pc98::CellCharacter(start_row, start_column + cursor) > 255
                    ? 2
                    : 1;
    } else if (key == kKeyIns) {
      insert = !insert;
    } else if (key == kKeyDel) {
      redraw = true;
      field = Concat(
          Concat(CharMid(field, 1, at - 1), CharMid(field, at + 1, kRest)),
          "  ");
    } else if (key == kKeyHome) {
      cursor = 0;
    } else if (key == kKeyEnd) {
      cursor = ByteLength(TrimRight(field));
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
          field = Concat(Concat(CharMid(field, 1, at - 1), key),
                         CharMid(field, at, kRest));
        } else {
          field = Concat(field, " ");
          shiftjis::CharOverwrite(field, at, 1, key);
        }
        cursor += CharCode(key) >= 256 ? 2 : 1;
      }
    }
  }

  pc98::SetColor(kColorWhite, kColorBlack);
  pc98::PlaceCursor(start_row, start_column, false, kInsertFirstLine,
                        kLastLine);
  pc98::WriteText(field);
  return TrimRight(field);
}

}  // namespace toolbox
