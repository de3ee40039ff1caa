#include "host/terminal_console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "error/error.h"
#include "host/console_line_editor.h"
#include "host/encoding.h"
#include "host/write_all.h"
#include "shiftjis/text.h"

namespace host {
namespace {

constexpr int kRows = pc98::ScreenModel::kRows;
constexpr int kColumns = pc98::ScreenModel::kColumns;
// The wait for the rest of an escape sequence: a terminal sends one in a
// single write, a person cannot type ESC and the next key this fast.
constexpr int kSequenceWaitMs = 50;
constexpr int kIdlePollMs = 10;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGWINCH};

// What a signal handler needs to put the terminal back. Only plain data,
// touched with async-signal-safe calls.
struct SavedTerminal {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t at_line_start = 1;
  volatile sig_atomic_t shape_changed = 0;
  volatile sig_atomic_t redraw = 0;
  int in_fd = -1;
  int out_fd = -1;
  termios original{};
  termios raw{};
  struct sigaction previous[8]{};
};

SavedTerminal saved;
TerminalConsole* open_console = nullptr;

// Nothing can be shown any more when the terminal is gone.
void WriteLiteral(int fd, const char* text) {
  WriteAll(fd, text, std::strlen(text));
}

// The async-signal-safe part of the restore: attributes, cursor, modes.
void RestoreModes() {
  // CAN first: a signal may have cut an escape sequence short.
  WriteLiteral(saved.out_fd, "\x18\x1b[0m\x1b[?25h");
  if (saved.shape_changed) {
    WriteLiteral(saved.out_fd, "\x1b[0 q");
  }
  if (!saved.at_line_start) {
    WriteLiteral(saved.out_fd, "\r\n");
  }
  tcsetattr(saved.in_fd, TCSANOW, &saved.original);
}

int SignalSlot(int signal_number) {
  int slot = 0;
  for (int s : kFatalSignals) {
    if (s == signal_number) {
      return slot;
    }
    ++slot;
  }
  for (int s : kOtherSignals) {
    if (s == signal_number) {
      return slot;
    }
    ++slot;
  }
  return -1;
}

extern "C" void OnFatalSignal(int signal_number) {
  int saved_errno = errno;
  if (saved.active) {
    saved.active = 0;
    RestoreModes();
  }
  // The signal is blocked while its handler runs; raised again with the
  // default action it ends the process with the usual status once we return.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  errno = saved_errno;
}

extern "C" void OnStop(int) {
  int saved_errno = errno;
  if (saved.active) {
    RestoreModes();
  }
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Continued: take the terminal again and draw the screen anew.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  struct sigaction again {};
  again.sa_handler = OnStop;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  if (saved.active) {
    tcsetattr(saved.in_fd, TCSANOW, &saved.raw);
  }
  saved.redraw = 1;
  errno = saved_errno;
}

extern "C" void OnResize(int) {
  saved.redraw = 1;
}

extern "C" void RestoreAtExit() {
  if (open_console != nullptr) {
    open_console->Restore();
  }
}

void InstallHandler(int signal_number, void (*handler)(int)) {
  struct sigaction& previous = saved.previous[SignalSlot(signal_number)];
  sigaction(signal_number, nullptr, &previous);
  // A signal the user chose to ignore (nohup) stays ignored.
  if (previous.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void UninstallHandlers() {
  for (int s : kFatalSignals) {
    sigaction(s, &saved.previous[SignalSlot(s)], nullptr);
  }
  for (int s : kOtherSignals) {
    sigaction(s, &saved.previous[SignalSlot(s)], nullptr);
  }
}

// Our colour numbers have blue in bit 0 and red in bit 2; SGR the reverse.
int SgrColor(int color) {
  return (color & 1) << 2 | (color & 2) | (color >> 2);
}

// How many of the model's `total` rows (or columns) lie hidden before a
// window of `shown`: `hidden` as it was while the cursor stays in view, else
// moved by `step` beyond what brings the cursor into view.
int FollowCursor(int hidden, int cursor, int shown, int total, int step) {
  if (shown >= total) {
    return 0;
  }
  if (cursor <= hidden) {
    hidden = cursor - step;
  } else if (cursor > hidden + shown) {
    hidden = cursor - shown + step - 1;
  }
  return std::clamp(hidden, 0, total - shown);
}

}  // namespace

TerminalConsole::TerminalConsole(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), decoder_(KeyDecoder::HostCharset()) {
  error::CheckRange(open_console == nullptr);
  termios original{};
  if (tcgetattr(in_fd_, &original) != 0) {
    error::Raise(error::kDeviceIo);
  }
  termios raw = original;
  // Keys arrive byte by byte and unechoed, Return as CR, Ctrl-S/Q/V as keys.
  // ISIG stays on: Ctrl-C, Ctrl-\ and Ctrl-Z act as the user expects.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved.in_fd = in_fd_;
  saved.out_fd = out_fd_;
  saved.original = original;
  saved.raw = raw;
  saved.at_line_start = 1;
  saved.shape_changed = 0;
  saved.redraw = 0;
  for (int s : kFatalSignals) {
    InstallHandler(s, OnFatalSignal);
  }
  InstallHandler(SIGTSTP, OnStop);
  InstallHandler(SIGWINCH, OnResize);
  // Keys typed before we start stay in the type-ahead (TCSANOW, no flush).
  if (tcsetattr(in_fd_, TCSANOW, &raw) != 0) {
    UninstallHandlers();
    error::Raise(error::kDeviceIo);
  }
  saved.active = 1;
  open_console = this;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(RestoreAtExit);
    at_exit_registered = true;
  }
  stand_in_wide_ = ToHost("\x81\xAC", "\x01");
  if (stand_in_wide_.empty() ||
      stand_in_wide_.find('\x01') != std::string::npos) {
    stand_in_wide_ = "??";
  }
  Render();
}

TerminalConsole::~TerminalConsole() {
  Restore();
}

void TerminalConsole::Restore() {
  if (restored_) {
    return;
  }
  Render();
  restored_ = true;
  saved.active = 0;
  RestoreModes();
  UninstallHandlers();
  open_console = nullptr;
}

void TerminalConsole::WriteOut() {
  if (!output_.empty()) {
    WriteAll(out_fd_, output_.data(), output_.size());
    output_.clear();
  }
}

void TerminalConsole::MoveTo(int row, int column) {
  if (row == at_row_ && column == at_column_) {
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row, column);
  output_ += buffer;
  at_row_ = row;
  at_column_ = column;
}

void TerminalConsole::SetPen(int foreground, int background) {
  int pen = foreground | background << 4;
  if (pen == pen_) {
    return;
  }
  pen_ = pen;
  // White is the terminal's own foreground and black its own background, so
  // the screen suits the user's colours; black on white is reverse video.
  std::string sgr = "\x1b[0";
  if (foreground == 0 && background == 7) {
    sgr += ";7";
  } else {
    if (foreground != 7) {
      sgr += ";" + std::to_string(30 + SgrColor(foreground));
    }
    if (background != 0) {
      sgr += ";" + std::to_string(40 + SgrColor(background));
    }
  }
  output_ += sgr + "m";
}

std::string TerminalConsole::HostText(const std::string& sjis, int cells) {
  static std::map<std::string, std::string> cache[2];
  auto& known = cache[cells - 1];
  auto found = known.find(sjis);
  if (found != known.end()) {
    return found->second;
  }
  std::string host;
  auto byte = static_cast<unsigned char>(sjis[0]);
  if (cells == 2) {
    host = ToHost(sjis, stand_in_wide_);
    if (host.empty()) {
      host = stand_in_wide_;
    }
  } else if (byte == 0x00) {
    host = " ";
  } else if (byte < 0x20 || byte == 0x7F || byte == 0x80 || byte == 0xA0 ||
             byte >= 0xFD || shiftjis::IsLeadByte(byte)) {
    // A control code must not act on the terminal, and a lone lead byte
    // must not join the next cell in a Shift JIS terminal.
    host = "?";
  } else {
    host = ToHost(sjis, "?");
    if (host.empty()) {
      host = "?";
    }
  }
  known.emplace(sjis, host);
  return host;
}

void TerminalConsole::DrawCell(int row, int column) {
  int cells = model_.CellHalf(row, column) == 1 ? 2 : 1;
  int terminal_row = row - top_;
  int terminal_column = column - left_;
  if (terminal_row < 1 || terminal_row > rows_ || terminal_column < 1 ||
      terminal_column > columns_) {
    return;
  }
  SetPen(model_.CellForeground(row, column),
         model_.CellBackground(row, column));
  MoveTo(terminal_row, terminal_column);
  if (terminal_column + cells - 1 > columns_ ||
      model_.CellHalf(row, column) == 2) {
    output_ += ' ';  // half a character does not fit on this terminal
    at_column_ = -1;
    return;
  }
  std::string text = model_.CellText(row, column);
  if (cells == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
      static_cast<unsigned char>(text[0]) < 0x7F) {
    output_ += text;
    // At the terminal's last column the cursor waits there to wrap.
    at_column_ = terminal_column < columns_ ? terminal_column + 1 : -1;
    return;
  }
  if (cells == 2) {
    // Many double-byte characters are one cell wide to the terminal (box
    // drawing, Greek, circled digits, NEC row 13); blank both cells first so
    // the second never keeps an old character.
    output_ += "  ";
    at_column_ = -1;
    MoveTo(terminal_row, terminal_column);
  }
  output_ += HostText(text, cells);
  // The terminal's idea of the width is not ours: place the next one anew.
  at_column_ = -1;
}

void TerminalConsole::Render() {
  if (restored_) {
    return;
  }
  int rows = kRows;
  int columns = kColumns;
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  // Rows move by one, so a dialogue at the bottom stays at the bottom;
  // columns by half a window, so typing along a line does not redraw the
  // whole window at every key.
  int top = FollowCursor(top_, model_.cursor_row(), rows, kRows, 1);
  int left = FollowCursor(left_, model_.cursor_column(), columns, kColumns,
                          std::max(1, columns / 2));
  bool full = saved.redraw || rows != rows_ || columns != columns_ ||
              top != top_ || left != left_;
  saved.redraw = 0;
  rows_ = rows;
  columns_ = columns;
  top_ = top;
  left_ = left;
  pc98::ScreenModel::Changes changes = model_.TakeChanges();
  bool fits = rows >= kRows && columns >= kColumns;
  if (!full && changes.scrolled > 0) {
    if (changes.scrolled >= kRows || !fits) {
      full = true;
    } else {
      // Scroll only the model's 25 rows of a taller terminal.
      SetPen(7, 0);
      output_ += "\x1b[1;25r\x1b[25;1H";
      output_.append(static_cast<std::size_t>(changes.scrolled), '\n');
      output_ += "\x1b[r";
      at_row_ = 1;
      at_column_ = 1;
    }
  }
  if (full) {
    pen_ = -1;
    SetPen(7, 0);
    output_ += "\x1b[H\x1b[2J";
    at_row_ = 1;
    at_column_ = 1;
    changes.cells.fill(true);
  }
  for (int row = top_ + 1; row <= std::min(kRows, top_ + rows_); ++row) {
    for (int column = left_ + 1; column <= kColumns; ++column) {
      int index = (row - 1) * kColumns + column - 1;
      if (!changes.cells[index] &&
          (column == kColumns || !changes.cells[index + 1])) {
        continue;  // neither the cell nor a right half after it changed
      }
      int half = model_.CellHalf(row, column);
      if (half == 2 && column > left_ + 1) {
        continue;  // drawn with its left half; at the left edge a blank
      }
      if (changes.cells[index] || half == 1) {
        DrawCell(row, column);
      }
    }
  }
  int row = model_.cursor_row() - top_;
  int column = model_.cursor_column() - left_;
  bool inside = row <= rows && column <= columns;
  if (inside) {
    MoveTo(row, column);
  }
  int visible = model_.cursor_visible() && inside ? 1 : 0;
  if (visible != shown_visible_) {
    output_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    shown_visible_ = visible;
  }
  int shape = model_.cursor_first_line() == 0 ? 2 : 4;
  if (shape != shown_shape_ && (shown_shape_ != -1 || shape != 2)) {
    output_ += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";
    saved.shape_changed = 1;
  }
  shown_shape_ = shape;
  saved.at_line_start = column == 1;
  WriteOut();
}

bool TerminalConsole::ReadInput(int timeout_ms) {
  if (input_ended_) {
    return false;
  }
  pollfd p{in_fd_, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready <= 0) {
    return true;  // nothing yet, or a signal came (EINTR)
  }
  char buffer[256];
  ssize_t n = read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    input_.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_ended_ = true;  // hung up
  }
  return !input_ended_;
}

std::string TerminalConsole::DecodePending() {
  while (!input_.empty()) {
    KeyDecoder::Result result = decoder_.Decode(input_, input_ended_);
    if (result.kind == KeyDecoder::Result::kNeedMore) {
      std::size_t before = input_.size();
      ReadInput(kSequenceWaitMs);
      if (input_.size() != before) {
        continue;
      }
      result = decoder_.Decode(input_, true);
    }
    input_.erase(0, result.length);
    if (result.kind == KeyDecoder::Result::kKey) {
      return result.key;
    }
  }
  return {};
}

void TerminalConsole::RedrawIfAsked() {
  if (saved.redraw) {
    Render();
  }
}

std::string TerminalConsole::PollKey() {
  RedrawIfAsked();
  if (input_.empty()) {
    // A caller waiting for a key polls without pause; from the second empty
    // poll on, a short wait (ended at once by a key) keeps it off the CPU.
    ReadInput(idle_ ? kIdlePollMs : 0);
  }
  std::string key = DecodePending();
  idle_ = key.empty();
  if (key.empty() && input_ended_) {
    gave_end_ = true;
    return "\r";
  }
  return key;
}

std::string TerminalConsole::NextKeyBlocking() {
  for (;;) {
    std::string key = DecodePending();
    if (!key.empty() || input_ended_) {
      return key;
    }
    RedrawIfAsked();
    ReadInput(-1);
  }
}

std::string TerminalConsole::ReadConsoleLine() {
  RedrawIfAsked();
  return EditConsoleLine(
      model_,
      [this] {
        std::string key = NextKeyBlocking();
        gave_end_ = gave_end_ || key.empty();
        return key;
      },
      [this] { Render(); });
}

}  // namespace host
