#ifndef PC98_CONSOLE_H_
#define PC98_CONSOLE_H_

// The PC-98 text console: 80 columns by 25 rows of Shift JIS text, and the
// keyboard. Rows and columns count from 1. Key texts of PollKey: one byte for
// an ordinary key, two bytes for a double-byte character, or 00h and a code
// for an editing or function key (up 72, down 80, left 75, right 77, HOME 71,
// HELP 79, INS 82, DEL 83, ROLL DOWN 73, ROLL UP 81, F1-F10 59-68,
// SHIFT+F1-F10 84-93); RETURN 0Dh, ESC 1Bh, BS 08h.
//
// The devices behind it are Linux code, in host/host_console.h (a terminal
// or a stream); tests put the scripted console of
// tests/support/scripted_console.h in their place.

#include <string>
#include <string_view>

namespace pc98 {

class ScreenModel;

// One console implementation: the terminal, a stream, or a test double.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Blanks the screen and homes the cursor.
  virtual void ClearScreen() = 0;
  // Writes Shift JIS text at the cursor, without a line break.
  virtual void WriteText(std::string_view text) = 0;
  // Moves the cursor to the start of the next line, scrolling at the bottom.
  virtual void WriteLineEnd() = 0;
  // Reads one edited line ended by Return; the line end is not part of it.
  // At the end of input it gives the empty text.
  virtual std::string ReadConsoleLine() = 0;
  // The next key, or the empty text when none is waiting.
  virtual std::string PollKey() = 0;
  // True once the end of input has cut a reading short: the last line was
  // given without its Return, or the last key is a Return that was never
  // typed. Every reading after it is cut short too.
  virtual bool InputEnded() { return false; }
  virtual int CursorRow() = 0;
  virtual int CursorColumn() = 0;
  virtual void PlaceCursor(int row, int column) = 0;
  // Also shows or hides the cursor and sets its shape as the scan lines
  // first_line to last_line (0 to 15) of a cell.
  virtual void PlaceCursor(int row, int column, bool visible, int first_line,
                           int last_line) = 0;
  // Colours 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 yellow,
  // 7 white.
  virtual void SetColor(int foreground, int background) = 0;
  // The character number shown in a cell: 0-255 for a one-byte character,
  // the number in the left cell of a double-byte one and its negation in the
  // right cell.
  virtual int CellCharacter(int row, int column) = 0;
  // Makes sure everything written so far has reached the user.
  virtual void Flush() {}
  // The PC-98 text screen this console shows, read as text screen memory;
  // nullptr for a console without one.
  virtual const ScreenModel* Screen() const { return nullptr; }
};

// Installs the console every operation below goes to; not owned.
void InstallConsole(ConsoleDevice* device);
ConsoleDevice& Console();

inline void ClearScreen() {
  Console().ClearScreen();
}
inline void WriteText(std::string_view text) {
  Console().WriteText(text);
}
inline void WriteLineEnd() {
  Console().WriteLineEnd();
}
// The text and a line end.
inline void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}
inline std::string ReadConsoleLine() {
  return Console().ReadConsoleLine();
}
inline std::string PollKey() {
  return Console().PollKey();
}
inline bool InputEnded() {
  return Console().InputEnded();
}
inline int CursorRow() {
  return Console().CursorRow();
}
inline int CursorColumn() {
  return Console().CursorColumn();
}
inline void PlaceCursor(int row, int column) {
  Console().PlaceCursor(row, column);
}
inline void PlaceCursor(int row, int column, bool visible, int first_line,
                        int last_line) {
  Console().PlaceCursor(row, column, visible, first_line, last_line);
}
inline void SetColor(int foreground, int background) {
  Console().SetColor(foreground, background);
}
inline int CellCharacter(int row, int column) {
  return Console().CellCharacter(row, column);
}

}  // namespace pc98

#endif  // PC98_CONSOLE_H_
