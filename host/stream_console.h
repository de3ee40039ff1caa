#ifndef HOST_STREAM_CONSOLE_H_
#define HOST_STREAM_CONSOLE_H_

// The console when standard input or output is not a terminal, as scripts and
// tests drive the program. No escape sequence is ever written: text goes out
// in the locale's codeset ("?" for a character with no form there) and a line
// end is a line feed. Each ReadConsoleLine takes one input line (ended by LF
// or CR LF), converted to Shift JIS with unconvertible bytes kept, and writes
// a line feed, not the line itself. PollKey takes one input line too and
// gives its first character as the key (an empty line is Return; a line
// starting with byte 00h gives 00h and the byte after it, so a script can
// send the special keys). Where the input is a terminal that echoes what is
// typed, the answer's line end is already shown and is not written again. At
// the end of input ReadConsoleLine gives the empty
// text and PollKey Return, so a run never waits on closed input; a last line
// without its line end counts as cut short by the end (InputEnded).
//
// The screen model is kept as a PC-98 would show the dialogue, an answer
// line included, so CursorRow, CursorColumn and CellCharacter work.

#include <cstdio>
#include <string>
#include <string_view>

#include "pc98/model_console.h"

namespace host {

class StreamConsole : public pc98::ModelConsole {
 public:
  // Reads from `in` and writes to `out` (not owned, left open); `echoed`
  // when `in` is a terminal that shows each line typed.
  StreamConsole(std::FILE* in, std::FILE* out, bool echoed = false)
      : in_(in), out_(out), echoed_(echoed) {}
  ~StreamConsole() override { Flush(); }
  StreamConsole(const StreamConsole&) = delete;
  StreamConsole& operator=(const StreamConsole&) = delete;

  void WriteText(std::string_view text) override;
  void WriteLineEnd() override;
  std::string ReadConsoleLine() override;
  std::string PollKey() override;
  bool InputEnded() override { return ended_; }
  void Flush() override { std::fflush(out_); }

 private:
  // One input line without its line end, in Shift JIS; false at the end of
  // input with nothing read. Notes in line_ended_ whether a line end came.
  bool ReadInputLine(std::string& line);

  std::FILE* in_;
  std::FILE* out_;
  bool echoed_;
  bool line_ended_ = false;
  bool ended_ = false;
};

}  // namespace host

#endif  // HOST_STREAM_CONSOLE_H_
