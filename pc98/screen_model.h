#ifndef PC98_SCREEN_MODEL_H_
#define PC98_SCREEN_MODEL_H_

// The PC-98 text screen, 80 columns by 25 rows, kept as its text VRAM is laid
// out: the code word of the cell at row r, column c (both from 0) lies at
// offset r * 160 + c * 2 of the code plane (segment A000h), its attribute at
// the same offset of the attribute plane (A200h).
//
// Code words: a one-byte character is (byte, 0). A double-byte character takes
// two cells, both holding its JIS code: the left cell (JIS high byte - 20h,
// JIS low byte), the right cell the same with bit 7 of the first byte set.
//   "\x88\x9F" (亜, JIS 3021h) at column 0: code bytes 10 21 90 21
//
// Attribute bytes are the PC-98's: bit 0 set (shown), bit 2 reverse video,
// bits 5 to 7 the colour as G, R, B (bit 7 green, bit 6 red, bit 5 blue).
// A PC-98 cell has one colour; a light background is shown as reverse video in
// the background's colour. So a cell written with a background other than 0
// has bit 2 set and the background's colour; otherwise bit 2 clear and the
// foreground's colour. The exact foreground and background of each cell are
// kept beside the VRAM for a terminal that can show both (CellForeground,
// CellBackground).
//
// Rows and columns of the public functions count from 1, as the console's.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc98 {

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kCells = kRows * kColumns;
  // Bytes of each VRAM plane: one word per cell.
  static constexpr int kPlaneBytes = kCells * 2;

  // What changed since the last TakeChanges: the screen moved up `scrolled`
  // rows (at most kRows; kRows means nothing of the old screen is left), and
  // then the cells marked in `cells` (index (row - 1) * 80 + column - 1, in
  // their positions after the scroll) were given another content.
  struct Changes {
    int scrolled = 0;
    std::array<bool, kCells> cells{};
  };

  // A blank screen in white on black, the cursor visible as a full block at
  // row 1, column 1.
  ScreenModel();

  // Fills every cell with a blank in the current colours and homes the cursor.
  void Clear();

  // Writes Shift JIS text at the cursor; the cursor moves behind it. A lead
  // byte with a valid second byte is one character of two cells; any other
  // byte, control codes and a lone lead byte included, is one cell holding
  // that byte (nothing is acted on). Writing the last column moves the cursor
  // to the start of the next row. A double-byte character that would start in
  // column 80 leaves a blank there and goes whole to the next row. Below the
  // bottom row the screen scrolls up.
  //   Write("\x82\xA0") at column 79: column 79 blank, あ in row+1 columns 1-2
  void Write(std::string_view sjis);

  // Moves the cursor to column 1 of the next row, scrolling at the bottom.
  void LineEnd();

  // Moves the screen up one row; the bottom row becomes blank.
  void Scroll();

  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }

  // Moves the cursor. Raises 5 unless 1 <= row <= 25 and 1 <= column <= 80.
  void PlaceCursor(int row, int column);

  // Shows or hides the cursor and sets its shape as the scan lines first_line
  // to last_line of a cell. Raises 5 unless both lie in 0 to 15.
  void SetCursorShape(bool visible, int first_line, int last_line);
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_first_line() const { return cursor_first_line_; }

  // Colours of later writes, 0 black, 1 blue, 2 green, 3 cyan, 4 red,
  // 5 magenta, 6 yellow, 7 white. Raises 5 outside 0 to 7.
  void SetColor(int foreground, int background);

  // The character number shown in a cell: the byte for a one-byte character,
  // the number for the left cell of a double-byte one and its negation for the
  // right cell. Raises 5 outside the screen.
  //   after Write("\x82\xA0") at column 1: CellCharacter(r, 1) == 526,
  //   CellCharacter(r, 2) == -526
  int CellCharacter(int row, int column) const;

  // The Shift JIS bytes of the character a cell belongs to: one byte, or the
  // two bytes of a double-byte character for either of its cells. Raises 5
  // outside the screen.
  std::string CellText(int row, int column) const;
  // 0 for a one-byte character's cell, 1 for a left half, 2 for a right half.
  // Raises 5 outside the screen.
  int CellHalf(int row, int column) const;
  // The colours the cell was written in. Raise 5 outside the screen.
  int CellForeground(int row, int column) const;
  int CellBackground(int row, int column) const;

  // The 80 cells of a row as Shift JIS text (a double-byte character once).
  // Raises 5 outside 1 to 25.
  std::string RowText(int row) const;

  // One byte of the VRAM planes at `offset` (0 to 3,999). Raise 5 outside.
  std::uint8_t CodeByte(int offset) const;
  std::uint8_t AttributeByte(int offset) const;

  // Gives what changed since the last call and starts afresh.
  Changes TakeChanges();
  // Rows the screen has scrolled since it was made; never goes down.
  long scroll_count() const { return scroll_count_; }

 private:
  static int Index(int row, int column);  // raises 5 outside the screen
  std::uint8_t CurrentAttribute() const;
  std::uint8_t CurrentColors() const;  // as colors_ holds them
  // Sets cell `index` (0-based) to code word (c0, c1) in the current colours.
  void SetCell(int index, std::uint8_t c0, std::uint8_t c1);
  // Blanks the other half of a double-byte character about to lose one half.
  void BreakPair(int index);
  void PutByte(std::uint8_t byte);
  void PutDouble(std::uint8_t lead, std::uint8_t trail);

  std::array<std::uint8_t, kPlaneBytes> codes_{};
  std::array<std::uint8_t, kPlaneBytes> attributes_{};
  std::array<std::uint8_t, kCells> colors_{};  // foreground | background << 4
  Changes changes_;
  long scroll_count_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  int cursor_first_line_ = 0;
  int foreground_ = 7;
  int background_ = 0;
};

}  // namespace pc98

#endif  // PC98_SCREEN_MODEL_H_
