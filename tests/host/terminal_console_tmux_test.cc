// The terminal console on a real terminal: the probe program runs in a
// detached tmux session of its own, keys are typed with send-keys, and the
// pane is read back with capture-pane.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Lines;
using test_support::ReadFileBytes;
using test_support::ShellQuote;
using test_support::TrimRight;
using test_support::WaitFor;

// The probe in the only pane of a tmux server of its own, and its files.
class ProbeSession {
 public:
  ProbeSession(const std::string& steps, int width, int height)
      : tmux_(dir_.File("tmux"), WriteScript(steps), width, height) {
    EXPECT_TRUE(tmux_.started());
  }

  const test_support::TmuxSession& tmux() const { return tmux_; }
  void SendKey(const std::string& name) const { tmux_.SendKey(name); }
  void SendText(const std::string& text) const { tmux_.SendText(text); }
  std::vector<std::string> Capture(const std::string& flags = "") const {
    return tmux_.Capture(flags);
  }
  std::string Display(const std::string& format) const {
    return tmux_.Display(format);
  }

  std::vector<std::string> Log() const {
    return Lines(ReadFileBytes(dir_.File("log")));
  }
  // The log lines starting with `prefix`, waiting until there are `count`.
  std::vector<std::string> WaitForLog(const std::string& prefix,
                                      std::size_t count) const {
    std::vector<std::string> found;
    WaitFor([&] {
      found.clear();
      for (const std::string& line : Log()) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
          found.push_back(line.substr(prefix.size()));
        }
      }
      return found.size() >= count;
    });
    return found;
  }
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows = Lines(ReadFileBytes(dir_.File("screen")));
    rows.resize(25);
    return rows;
  }
  // Waits until a pane of `columns` x `pane_rows` shows the model's rows
  // from row `top` + 1 on, cut at the pane's width.
  bool Shows(const std::vector<std::string>& rows, std::size_t columns = 80,
             std::size_t pane_rows = 25, std::size_t top = 0) const {
    std::vector<std::string> expected;
    for (std::size_t i = top; i < rows.size() && i < top + pane_rows; ++i) {
      expected.push_back(rows[i].substr(0, columns));
    }
    return tmux_.Shows(expected);
  }
  bool Ended() const {
    return WaitFor(
        [&] { return test_support::FileExists(dir_.File("status")); });
  }
  std::string Status() const {
    return TrimRight(Lines(ReadFileBytes(dir_.File("status")))[0]);
  }
  std::string ModesBefore() const { return ReadFileBytes(dir_.File("before")); }
  std::string ModesAfter() const { return ReadFileBytes(dir_.File("after")); }

 private:
  std::string WriteScript(const std::string& steps) const {
    // The shell outlives a Ctrl-C meant for the probe (a trap, not an
    // ignore, which the probe would inherit) to report how it ended.
    std::string script =
        "trap : INT\nstty -g > " + ShellQuote(dir_.File("before")) + "\n" +
        ShellQuote(CONSOLE_PROBE_PATH) + " " + ShellQuote(dir_.path()) + " " +
        steps + "\necho $? > " + ShellQuote(dir_.File("status.tmp")) +
        "\nstty -g > " + ShellQuote(dir_.File("after")) + "\nmv " +
        ShellQuote(dir_.File("status.tmp")) + " " +
        ShellQuote(dir_.File("status")) + "\nexec sleep 600\n";
    test_support::WriteFileBytes(dir_.File("run.sh"), script);
    return dir_.File("run.sh");
  }

  test_support::TempDir dir_;
  test_support::TmuxSession tmux_;
};

class TerminalConsoleTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::TmuxInstalled()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TEST_F(TerminalConsoleTmux, KeysArriveAsConsoleKeyTexts) {
  struct Case {
    const char* send;  // tmux key name, or literal text after "-l "
    const char* hex;
  };
  const Case cases[] = {
      {"Up", "00 48"},
      {"Down", "00 50"},
      {"Left", "00 4B"},
      {"Right", "00 4D"},
      {"Home", "00 47"},
      {"End", "00 4F"},
      {"IC", "00 52"},
      {"DC", "00 53"},
      {"PPage", "00 49"},
      {"NPage", "00 51"},
      {"F1", "00 3B"},
      {"F5", "00 3F"},
      {"F10", "00 44"},
      {"S-F1", "00 54"},
      {"S-F5", "00 58"},
      {"S-F10", "00 5D"},
      {"C-Up", "00 48"},
      {"S-Home", "00 47"},
      {"BSpace", "08"},
      {"C-h", "08"},
      {"Escape", "1B"},
      {"Enter", "0D"},
      {"Tab", "09"},
      {"-l a", "61"},
      {"-l \xe6\x97\xa5", "93 FA"},      // 日
      {"-l \xef\xbd\xb1", "B1"},         // half-width ｱ
      {"-l \xf0\x9f\x98\x80", "81 AC"},  // no Shift JIS form: 〓
  };
  ProbeSession session("keys", 80, 25);
  ASSERT_EQ(session.WaitForLog("ready ", 1).size(), 1u);
  std::size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.send);
    std::string send = c.send;
    if (send.compare(0, 3, "-l ") == 0) {
      session.SendText(send.substr(3));
    } else {
      session.SendKey(send);
    }
    // One key at a time, so a lone Esc is not read as a sequence's start.
    std::vector<std::string> keys = session.WaitForLog("K ", ++count);
    ASSERT_EQ(keys.size(), count);
    EXPECT_EQ(keys.back(), c.hex);
  }
  session.SendText("q");
  ASSERT_TRUE(session.Ended());
  EXPECT_EQ(session.Status(), "0");
  EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

TEST_F(TerminalConsoleTmux, ThePaneShowsTheModelCellForCell) {
  ProbeSession session("line", 80, 25);
  std::vector<std::string> ready = session.WaitForLog("ready ", 1);
  ASSERT_EQ(ready.size(), 1u);
  std::vector<std::string> screen = session.Screen();
  // The fixed screen: the kanji pushed off column 80 starts row 3.
  EXPECT_EQ(screen[1], std::string(79, 'x'));
  EXPECT_EQ(screen[2], "\xe6\xbc\xa2\xe5\xad\x97");  // 漢字
  // Rows 1 to 4; the line step may have begun writing row 5 already.
  EXPECT_TRUE(session.Shows({screen.begin(), screen.begin() + 4}));
  std::vector<std::string> coloured = session.Capture("-e");
  ASSERT_GE(coloured.size(), 4u);
  EXPECT_NE(coloured[3].find("\x1b[31mred"), std::string::npos) << coloured[3];
  EXPECT_NE(coloured[3].find("\x1b[7m", coloured[3].find("red")),
            std::string::npos)
      << coloured[3];

  // Line input: typing, Left, BS, kanji, Home, Delete, End, Esc, Return.
  session.SendText("zz");
  std::vector<std::string> typed = screen;
  typed[4] = "? zz";
  EXPECT_TRUE(session.Shows(typed));
  session.SendKey("Escape");
  typed[4] = "?";
  EXPECT_TRUE(session.Shows(typed));
  session.SendText("abc");
  for (const char* key : {"Left", "BSpace"}) {
    session.SendKey(key);
  }
  session.SendText("\xe6\x97\xa5\xe6\x9c\xac");  // 日本
  for (const char* key : {"Home", "DC", "End"}) {
    session.SendKey(key);
  }
  session.SendText("x");
  session.SendKey("Enter");
  std::vector<std::string> lines = session.WaitForLog("L ", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "93 FA 96 7B 63 78 7 1");  // 日本cx, cursor at 7, 1
  screen = session.Screen();
  EXPECT_EQ(screen[4],
            "? \xe6\x97\xa5\xe6\x9c\xac"
            "cx");
  EXPECT_EQ(screen[5],
            "=\xe6\x97\xa5\xe6\x9c\xac"
            "cx");
  EXPECT_TRUE(session.Shows(screen));
  EXPECT_EQ(session.Display("#{cursor_y} #{cursor_x}"), "6 0");
  ASSERT_TRUE(session.Ended());
  EXPECT_EQ(session.Status(), "0");
}

TEST_F(TerminalConsoleTmux, AWindowShowsTheRowsThatHoldTheCursor) {
  struct Case {
    int width, height;
    int top;  // model rows above the window
  };
  // After 30 lines the cursor stands in row 25: a window of fewer rows shows
  // the bottom of the screen, a larger one the screen at its top left.
  const Case cases[] = {{80, 24, 1}, {60, 20, 5}, {100, 30, 0}, {80, 25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ProbeSession session("scroll keys", c.width, c.height);
    ASSERT_EQ(session.WaitForLog("dump", 2).size(), 2u);
    std::vector<std::string> screen = session.Screen();
    EXPECT_EQ(screen[0], "line 7");
    EXPECT_EQ(screen[23], "line 30");
    EXPECT_TRUE(session.Shows(screen, c.width, c.height, c.top));
    EXPECT_EQ(session.Display("#{cursor_y} #{cursor_x} #{cursor_flag}"),
              std::to_string(24 - c.top) + " 0 1");
    if (c.height > 25) {
      std::vector<std::string> shown = session.Capture();
      shown.resize(c.height);
      for (int row = 25; row < c.height; ++row) {
        EXPECT_EQ(shown[row], "") << "row " << row + 1;
      }
    }
    session.SendText("q");
    ASSERT_TRUE(session.Ended());
  }
}

TEST_F(TerminalConsoleTmux, AResizeRedrawsAroundTheCursorMidLine) {
  ProbeSession session("line", 80, 25);
  ASSERT_EQ(session.WaitForLog("ready ", 1).size(), 1u);
  std::vector<std::string> screen = session.Screen();
  session.SendText(std::string(70, 'x'));
  screen[4] = "? " + std::string(70, 'x');
  ASSERT_TRUE(session.Shows(screen));

  // 60 columns: the cursor in column 73 brings columns 21 to 80 into view.
  session.tmux().Resize(60, 20);
  EXPECT_TRUE(session.Shows(
      {"", std::string(59, 'x'), "", "", std::string(52, 'x'), ""}, 60, 20));
  EXPECT_EQ(session.Display("#{cursor_y} #{cursor_x}"), "4 52");
  // Typing on at the left end of the line scrolls back to the left.
  session.SendKey("Home");
  EXPECT_TRUE(session.Shows({screen.begin(), screen.begin() + 5}, 60, 20));
  EXPECT_EQ(session.Display("#{cursor_y} #{cursor_x}"), "4 2");

  // Back to 80 x 24: the whole width, from the top.
  session.tmux().Resize(80, 24);
  session.SendKey("End");
  EXPECT_TRUE(session.Shows(screen, 80, 24));
  EXPECT_EQ(session.Display("#{cursor_y} #{cursor_x}"), "4 72");
  session.SendKey("Enter");
  std::vector<std::string> lines = session.WaitForLog("L ", 1);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(session.Ended());
  EXPECT_EQ(session.Status(), "0");
}

TEST_F(TerminalConsoleTmux, EveryEndRestoresTheTerminal) {
  struct Case {
    const char* name;
    const char* steps;
    const char* end;  // a key to send, "TERM" for kill -TERM, "" for none
    const char* status;
  };
  const Case cases[] = {
      {"normal end", "hide keys", "q", "0"},
      {"std::exit with the console open", "hide exit", "", "0"},
      {"Ctrl-C", "hide keys", "C-c", "130"},
      {"SIGTERM", "hide keys", "TERM", "143"},
      {"SIGHUP", "hide keys", "HUP", "129"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeSession session(c.steps, 80, 25);
    std::vector<std::string> ready = session.WaitForLog("ready ", 1);
    ASSERT_EQ(ready.size(), 1u);
    std::string end = c.end;
    if (end == "TERM" || end == "HUP") {
      std::string pid = ready[0].substr(0, ready[0].find(' '));
      ASSERT_EQ(std::system(("kill -" + end + " " + pid).c_str()), 0);
    } else if (!end.empty()) {
      EXPECT_TRUE(WaitFor([&] {
        return session.Display("#{cursor_flag}") == "0";
      })) << "the cursor was not hidden";
      session.SendKey(end);
    }
    ASSERT_TRUE(session.Ended());
    EXPECT_EQ(session.Status(), c.status);
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
    EXPECT_EQ(session.Display("#{cursor_flag}"), "1");
  }
}

}  // namespace
