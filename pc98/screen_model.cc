/*
 * Keeps the text screen as a code plane, an attribute plane and exact colours, together with a
 * record of what changed. Write splits Shift JIS into characters for PutByte and PutDouble, which
 * store through SetCell at the cursor and call LineEnd past the last column; that scrolls at the
 * bottom. BreakPair has to run before a cell is overwritten, as it reads the old code to find the
 * other half. TakeChanges hands the collected changes over and resets them.
 */
#include "pc98/screen_model.h"

#include <algorithm>

#include "error/error.h"
#include "shiftjis/character_numbers.h"
#include "shiftjis/text.h"

namespace pc98 {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kShown = 0x01;
constexpr std::uint8_t kReverse = 0x04;
constexpr std::uint8_t kRightHalf = 0x80;

bool IsTrailByte(std::uint8_t byte) {
  // 7Fh is left out: it is not a Shift JIS second byte, so it never completes a pair.
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Our colour numbers have blue in bit 0, green in bit 1 and red in bit 2; the
// PC-98 attribute keeps them as G, R, B in bits 7, 6, 5.
std::uint8_t Pc98ColorBits(int color) {
  // Colour 6 (yellow) has green and red set, which gives C0h.
  int blue = color & 1;
  int green = (color >> 1) & 1;
  int red = (color >> 2) & 1;
  return static_cast<std::uint8_t>(green << 7 | red << 6 | blue << 5);
}

// Shift JIS to the JIS row and cell bytes (21h to 7Eh for JIS X 0208; rows
// past 94 for the lead bytes F0h to FCh).
void ToJis(std::uint8_t lead, std::uint8_t trail, std::uint8_t& high,
           std::uint8_t& low) {
  // For 88h 9Fh, l is 7 and row 14; the trail is 9Fh or more, so row becomes 15 and low 21h, and
  // high is 0Fh + 21h = 30h.
  int l = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  int row = l * 2;
  if (trail >= 0x9F) {
    row += 1;
    low = static_cast<std::uint8_t>(trail - 0x7E);
  } else {
    // The gap at 7Fh is closed here: 7Eh gives 5Fh and 80h gives 60h.
    low = static_cast<std::uint8_t>(trail - (trail >= 0x80 ? 0x20 : 0x1F));
  }
  high = static_cast<std::uint8_t>(row + 0x21);
}

void ToShiftJis(std::uint8_t high, std::uint8_t low, std::uint8_t& lead,
                std::uint8_t& trail) {
  int row = high - 0x21;
  int l = 0x81 + row / 2;
  // Skips the lead values A0h to DFh, which are not lead bytes: A0h becomes E0h.
  lead = static_cast<std::uint8_t>(l >= 0xA0 ? l + 0x40 : l);
  if (row % 2 == 1) {
    trail = static_cast<std::uint8_t>(low + 0x7E);
  } else {
    int t = low + 0x1F;
    trail = static_cast<std::uint8_t>(t >= 0x7F ? t + 1 : t);
  }
}

}  // namespace

ScreenModel::ScreenModel() {
  // The code plane starts as zeros, not blanks, so this marks every cell changed and the first
  // TakeChanges reports the whole screen.
  Clear();
}

int ScreenModel::Index(int row, int column) {
  error::CheckRange(row >= 1 && row <= kRows && column >= 1 &&
                    column <= kColumns);
  return (row - 1) * kColumns + column - 1;
}

std::uint8_t ScreenModel::CurrentAttribute() const {
  if (background_ != 0) {
    // A blue background (1) gives 20h + 04h + 01h = 25h, whatever the foreground.
    return static_cast<std::uint8_t>(Pc98ColorBits(background_) | kReverse |
                                     kShown);
  }
  return static_cast<std::uint8_t>(Pc98ColorBits(foreground_) | kShown);
}

std::uint8_t ScreenModel::CurrentColors() const {
  return static_cast<std::uint8_t>(foreground_ | background_ << 4);
}

void ScreenModel::SetCell(int index, std::uint8_t c0, std::uint8_t c1) {
  std::uint8_t attribute = CurrentAttribute();
  std::uint8_t colors = CurrentColors();
  int offset = index * 2;
  // Rewriting a cell with the same content leaves it unmarked, so a caller that redraws from the
  // changes has less to do.
  if (codes_[offset] == c0 && codes_[offset + 1] == c1 &&
      attributes_[offset] == attribute && colors_[index] == colors) {
    return;
  }
  codes_[offset] = c0;
  codes_[offset + 1] = c1;
  // Only the even byte of the attribute word is set; the odd one stays 0.
  attributes_[offset] = attribute;
  colors_[index] = colors;
  changes_.cells[index] = true;
}

void ScreenModel::BreakPair(int index) {
  int offset = index * 2;
  // A second byte of 0 marks a one-byte character, which has no partner.
  if (codes_[offset + 1] == 0) {
    return;
  }
  // PutDouble puts both halves in one row, so the partner index stays on the screen. The cell at
  // index itself is left for the caller to overwrite.
  int partner = (codes_[offset] & kRightHalf) ? index - 1 : index + 1;
  // The partner keeps its own colours; only its code becomes a blank.
  int partner_offset = partner * 2;
  codes_[partner_offset] = kBlank;
  codes_[partner_offset + 1] = 0;
  changes_.cells[partner] = true;
}

void ScreenModel::Clear() {
  for (int i = 0; i < kCells; ++i) {
    SetCell(i, kBlank, 0);
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void ScreenModel::Scroll() {
  constexpr int kRowBytes = kColumns * 2;
  // Copying forward is right for this overlap, since the destination starts before the source.
  std::copy(codes_.begin() + kRowBytes, codes_.end(), codes_.begin());
  std::copy(attributes_.begin() + kRowBytes, attributes_.end(),
            attributes_.begin());
  std::copy(colors_.begin() + kColumns, colors_.end(), colors_.begin());
  // Marks not yet taken move up with their rows, so they stay in positions after the scroll.
  std::copy(changes_.cells.begin() + kColumns, changes_.cells.end(),
            changes_.cells.begin());
  // The new row is marked changed whatever it holds: a terminal fills a
  // scrolled-in line in its own colours.
  std::uint8_t attribute = CurrentAttribute();
  std::uint8_t colors = CurrentColors();
  for (int i = kCells - kColumns; i < kCells; ++i) {
    codes_[i * 2] = kBlank;
    codes_[i * 2 + 1] = 0;
    attributes_[i * 2] = attribute;
    colors_[i] = colors;
    changes_.cells[i] = true;
  }
  // Past kRows nothing of the old screen is left, so a higher count would tell no more;
  // scroll_count_ goes on counting.
  changes_.scrolled = std::min(changes_.scrolled + 1, kRows);
  ++scroll_count_;
}

void ScreenModel::LineEnd() {
  cursor_column_ = 1;
  if (cursor_row_ == kRows) {
    Scroll();
  } else {
    ++cursor_row_;
  }
}

void ScreenModel::PutByte(std::uint8_t byte) {
  int index = Index(cursor_row_, cursor_column_);
  BreakPair(index);
  SetCell(index, byte, 0);
  if (++cursor_column_ > kColumns) {
    LineEnd();
  }
}

void ScreenModel::PutDouble(std::uint8_t lead, std::uint8_t trail) {
  // The blank fills column 80 and PutByte wraps the cursor to column 1, so index + 1 below is in
  // the same row.
  if (cursor_column_ == kColumns) {
    PutByte(kBlank);
  }
  std::uint8_t high = 0;
  std::uint8_t low = 0;
  ToJis(lead, trail, high, low);
  int index = Index(cursor_row_, cursor_column_);
  BreakPair(index);
  // The new character may cut two old ones, one at each side, so both cells are checked.
  BreakPair(index + 1);
  // Subtracting 20h keeps the byte below 80h even for lead byte FCh (98h becomes 78h), which
  // leaves bit 7 free for the right-half mark.
  auto c0 = static_cast<std::uint8_t>(high - 0x20);
  SetCell(index, c0, low);
  SetCell(index + 1, static_cast<std::uint8_t>(c0 | kRightHalf), low);
  cursor_column_ += 2;
  if (cursor_column_ > kColumns) {
    LineEnd();
  }
}

void ScreenModel::Write(std::string_view sjis) {
  for (size_t i = 0; i < sjis.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(sjis[i]);
    // A lead byte that ends the text is written alone; it is not joined to the first byte of the
    // next call.
    if (shiftjis::IsLeadByte(byte) && i + 1 < sjis.size() &&
        IsTrailByte(static_cast<std::uint8_t>(sjis[i + 1]))) {
      PutDouble(byte, static_cast<std::uint8_t>(sjis[i + 1]));
      ++i;
    } else {
      PutByte(byte);
    }
  }
}

void ScreenModel::PlaceCursor(int row, int column) {
  // Called only for its range check, before the cursor is touched, so a refused position leaves
  // the old one.
  Index(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenModel::SetCursorShape(bool visible, int first_line, int last_line) {
  error::CheckRange(first_line >= 0 && first_line <= 15 && last_line >= 0 &&
                    last_line <= 15);
  cursor_visible_ = visible;
  cursor_first_line_ = first_line;
}

void ScreenModel::SetColor(int foreground, int background) {
  error::CheckRange(foreground >= 0 && foreground <= 7 && background >= 0 &&
                    background <= 7);
  foreground_ = foreground;
  background_ = background;
}

int ScreenModel::CellHalf(int row, int column) const {
  int offset = Index(row, column) * 2;
  if (codes_[offset + 1] == 0) {
    return 0;
  }
  return (codes_[offset] & kRightHalf) ? 2 : 1;
}

std::string ScreenModel::CellText(int row, int column) const {
  int offset = Index(row, column) * 2;
  std::uint8_t c0 = codes_[offset];
  std::uint8_t c1 = codes_[offset + 1];
  if (c1 == 0) {
    return std::string(1, static_cast<char>(c0));
  }
  std::uint8_t lead = 0;
  std::uint8_t trail = 0;
  // Undoes PutDouble's packing for either half: 90h loses bit 7 to give 10h, and adding 20h gives
  // 30h again.
  ToShiftJis(static_cast<std::uint8_t>((c0 & 0x7F) + 0x20), c1, lead, trail);
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

int ScreenModel::CellCharacter(int row, int column) const {
  int number = shiftjis::CharCode(CellText(row, column));
  return CellHalf(row, column) == 2 ? -number : number;
}

int ScreenModel::CellForeground(int row, int column) const {
  return colors_[Index(row, column)] & 0x0F;
}

int ScreenModel::CellBackground(int row, int column) const {
  return colors_[Index(row, column)] >> 4;
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    // Right halves are skipped because CellText gives the whole character for each half.
    if (CellHalf(row, column) != 2) {
      text += CellText(row, column);
    }
  }
  return text;
}

std::uint8_t ScreenModel::CodeByte(int offset) const {
  error::CheckRange(offset >= 0 && offset < kPlaneBytes);
  return codes_[offset];
}

std::uint8_t ScreenModel::AttributeByte(int offset) const {
  error::CheckRange(offset >= 0 && offset < kPlaneBytes);
  return attributes_[offset];
}

ScreenModel::Changes ScreenModel::TakeChanges() {
  Changes taken = changes_;
  changes_ = Changes();
  return taken;
}

}  // namespace pc98
