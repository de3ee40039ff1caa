/*
 * Drives a tmux server by shell commands addressed to the session's own socket. Tmux builds each
 * command and Output runs it and collects what it prints; text going in is quoted by ShellQuote,
 * and screen rows coming back are split by Lines and cut by TrimRight. The program in the pane
 * runs at its own pace, so Shows repeats Capture through WaitFor until the rows match or the time
 * is up.
 */
#include "tests/support/posix/tmux_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace test_support {
namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Standard error and the exit status are dropped, so a command that fails without printing gives
// the same empty text as one with nothing to say.
std::string Output(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  pclose(pipe);
  return output;
}

}  // namespace

bool WaitFor(const std::function<bool()>& ready) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The state is tested before the clock, so `ready` runs at least once and a change during the
  // last sleep still counts.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool TmuxInstalled() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes in sh, so a quote closes the text, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

TmuxSession::TmuxSession(const std::string& socket_path,
                         const std::string& script_path, int width, int height)
    : socket_(socket_path) {
  // The script path is quoted twice, once for the shell that tmux starts and once for the one
  // std::system starts. The empty configuration file keeps the user's settings out.
  std::string command =
      "env LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=xterm tmux -u -S " +
      ShellQuote(socket_) + " -f /dev/null new-session -d -x " +
      std::to_string(width) + " -y " + std::to_string(height) + " " +
      ShellQuote("sh " + ShellQuote(script_path)) + " >/dev/null 2>&1";
  started_ = std::system(command.c_str()) == 0;
}

TmuxSession::~TmuxSession() {
  // A server that is already gone (its pane's program ended, or it never
  // started) is no failure; one still answering would outlive the test.
  const std::string tmux = "tmux -S " + ShellQuote(socket_);
  if (std::system((tmux + " kill-server >/dev/null 2>&1").c_str()) != 0 &&
      std::system((tmux + " has-session >/dev/null 2>&1").c_str()) == 0) {
    ADD_FAILURE() << "the tmux server on " << socket_ << " is still running";
  }
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return Output("tmux -S " + ShellQuote(socket_) + " " + arguments);
}

void TmuxSession::SendKey(const std::string& name) const {
  // Not quoted, so the shell splits a `name` with blanks into several keys.
  Tmux("send-keys " + name);
}

void TmuxSession::SendText(const std::string& text) const {
  // With -l a text such as Enter is typed letter by letter instead of being taken as a key name.
  Tmux("send-keys -l " + ShellQuote(text));
}

std::vector<std::string> TmuxSession::Capture(const std::string& flags) const {
  std::vector<std::string> lines = Lines(Tmux("capture-pane -p " + flags));
  for (std::string& line : lines) {
    line = TrimRight(line);
  }
  return lines;
}

std::string TmuxSession::Display(const std::string& format) const {
  // The added line end ensures that a first line exists even when tmux printed nothing; the result
  // is then empty.
  return TrimRight(Lines(Tmux("display -p " + ShellQuote(format)) + "\n")[0]);
}

void TmuxSession::Resize(int width, int height) const {
  Tmux("resize-window -x " + std::to_string(width) + " -y " +
       std::to_string(height));
}

void TmuxSession::RecordOutput(const std::string& path) const {
  Tmux("pipe-pane -o " + ShellQuote("cat >> " + ShellQuote(path)));
}

bool TmuxSession::Shows(const std::vector<std::string>& rows) const {
  std::vector<std::string> expected;
  for (const std::string& row : rows) {
    expected.push_back(TrimRight(row));
  }
  std::vector<std::string> shown;
  bool same = WaitFor([&] {
    shown = Capture();
    // Ignores rows below the expected ones and fills missing rows with empty text, which also
    // keeps shown[i] in range in the report below.
    shown.resize(expected.size());
    return shown == expected;
  });
  for (std::size_t i = 0; i < expected.size() && !same; ++i) {
    EXPECT_EQ(shown[i], expected[i]) << "row " << i + 1;
  }
  return same;
}

}  // namespace test_support
