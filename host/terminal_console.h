#ifndef HOST_TERMINAL_CONSOLE_H_
#define HOST_TERMINAL_CONSOLE_H_

// The console on a POSIX terminal. The screen model decides what stands
// where; the terminal mirrors it through ANSI/VT sequences in the top left
// 80 x 25 cells, each character placed at its model column whatever width the
// terminal gives it. A window of fewer rows or columns shows the part of the
// screen that holds the cursor, and follows it; a resize redraws at once. Text
// goes out in the locale's codeset; a character with no form there shows as "?"
// in one cell or "〓" in two. Keys are read raw (see key_decoder.h); Ctrl-C
// still raises SIGINT.
//
// Colours: white foreground and black background are the terminal's own
// default colours, other colours SGR 30-37 and 40-47; black on white is the
// terminal's reverse video.
// Cursor shapes: a shape starting at scan line 0 is a block, any other an
// underline, the PC-98's low bar (DECSCUSR 2 and 4).
//
// The terminal's modes, colours and cursor are put back when the console is
// destroyed, at exit(), and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT,
// which then take their default action. Ctrl-Z stops with the terminal
// restored and redraws the screen when continued.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/key_decoder.h"
#include "pc98/model_console.h"

namespace host {

class TerminalConsole : public pc98::ModelConsole {
 public:
  // Takes over the terminal on `in_fd` and `out_fd` (not owned; both must be
  // terminals): raw input, the screen cleared. Only one may exist at a time.
  // Raises 57 when the terminal modes cannot be set.
  TerminalConsole(int in_fd, int out_fd);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Edits a line as console_line_editor.h tells; at the end of input (the
  // terminal hung up) gives what was typed so far.
  std::string ReadConsoleLine() override;
  // Never waits for a key: a poll right after one that found none may pause
  // up to 10 ms, ended at once by a key, so a polling loop does not spin the
  // CPU; waits at most about 50 ms for the rest of an escape sequence. After
  // the end of input every call gives Return.
  std::string PollKey() override;
  // True once a line was ended, or a Return given, by the hang-up.
  bool InputEnded() override { return gave_end_; }
  void Flush() override { Render(); }

  // Puts the terminal back as it was; later output is not shown. Done by the
  // destructor, and at exit() for a console still open.
  void Restore();

 private:
  void ScreenChanged() override { Render(); }
  // Brings the terminal in line with the model and writes it out.
  void Render();
  // Draws the model's cell at `row`, `column` where the window shows it.
  void DrawCell(int row, int column);
  void MoveTo(int row, int column);
  void SetPen(int foreground, int background);
  std::string HostText(const std::string& sjis, int cells);
  // Reads what the terminal has sent; waits up to `timeout_ms` (-1: for
  // ever) for the first byte. False at the end of input.
  bool ReadInput(int timeout_ms);
  // The next key from the bytes read, after the short wait for the rest of an
  // escape sequence; empty when there is none.
  std::string DecodePending();
  std::string NextKeyBlocking();
  void WriteOut();
  // Every change to the model is drawn as it is made; only a resize or a
  // return from the background asks for more.
  void RedrawIfAsked();

  int in_fd_;
  int out_fd_;
  KeyDecoder decoder_;
  std::string input_;
  bool input_ended_ = false;
  bool gave_end_ = false;  // a reading was cut short by the end of input
  bool idle_ = false;      // the last PollKey found no key
  std::string output_;
  // What the terminal is known to show, so sequences go out only on change.
  int rows_ = 0;
  int columns_ = 0;
  // The model's rows and columns hidden above and left of a small window.
  int top_ = 0;
  int left_ = 0;
  int pen_ = -1;  // foreground | background << 4 last set, -1 unknown
  int at_row_ = -1;
  int at_column_ = -1;
  int shown_visible_ = -1;
  int shown_shape_ = -1;
  std::string stand_in_wide_;
  bool restored_ = false;
};

}  // namespace host

#endif  // HOST_TERMINAL_CONSOLE_H_
