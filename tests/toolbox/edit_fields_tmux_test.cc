// The line-editor example in a real terminal: it runs in a detached tmux
// session, real keys are typed with send-keys (a kanji as UTF-8 text), and
// the pane is read back with capture-pane. Every wait is bounded and polls
// what the pane shows, so the speed of the machine does not matter.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string Run(const std::string& command) {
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

class ExampleSession {
 public:
  ExampleSession() : socket_(dir_.File("tmux")) {
    // The shell stays after the example, so its last screen can be read.
    const std::string command =
        Quote(EDIT_FIELDS_PATH) + "; echo \"exit $?\"; exec sleep 600";
    std::system(("cd " + Quote(dir_.path()) +
                 " && env PATH=/usr/bin:/bin LC_ALL=C.UTF-8 LANG=C.UTF-8 "
                 "TERM=xterm tmux -u -S " +
                 Quote(socket_) + " -f /dev/null new-session -d -x 80 -y 25 " +
                 Quote("sh -c " + Quote(command)) + " >/dev/null 2>&1")
                    .c_str());
  }
  ~ExampleSession() {
    std::system(
        ("tmux -S " + Quote(socket_) + " kill-server >/dev/null 2>&1").c_str());
  }

  std::string Tmux(const std::string& arguments) const {
    return Run("tmux -S " + Quote(socket_) + " " + arguments);
  }
  void Keys(const std::string& names) const { Tmux("send-keys " + names); }
  void Text(const std::string& utf8) const {
    Tmux("send-keys -l " + Quote(utf8));
  }

  // The pane's rows without trailing blanks.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    std::istringstream in(Tmux("capture-pane -p"));
    for (std::string line; std::getline(in, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
    rows.resize(25);
    return rows;
  }
  std::string Cursor() const {
    std::string xy = Tmux("display -p '#{cursor_x} #{cursor_y}'");
    return xy.substr(0, xy.find('\n'));
  }

  // Waits until row `row` (from 1) reads `text` and, when given, the cursor
  // stands at `cursor` ("x y", from 0).
  bool Shows(int row, const std::string& text,
             const std::string& cursor = "") const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const std::string shown = Rows()[row - 1];
      const std::string at = Cursor();
      if (shown == text && (cursor.empty() || at == cursor)) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "row " << row << " shows \"" << shown << "\", cursor "
                      << at << "; expected \"" << text << "\" " << cursor;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  test_support::TempDir dir_;
  std::string socket_;
};

TEST(EditFieldsTmux, EditsBothFieldsWithRealKeys) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed";
  }
  ExampleSession session;
  ASSERT_TRUE(session.Shows(3, "Half-width:  abc", "13 2"));

  // Half-width field, starting as "abc".
  session.Keys("End x");
  ASSERT_TRUE(session.Shows(3, "Half-width:  abcx", "17 2"));
  session.Keys("BSpace BSpace Home");
  ASSERT_TRUE(session.Shows(3, "Half-width:  ab", "13 2"));
  session.Keys("IC Z DC");  // overwrite a, then delete b
  ASSERT_TRUE(session.Shows(3, "Half-width:  Z", "14 2"));
  session.Text("Ａ");  // full-width, comes out half-width
  ASSERT_TRUE(session.Shows(3, "Half-width:  ZA", "15 2"));
  session.Text("漢");  // not half-width: dropped
  session.Keys("Left");
  ASSERT_TRUE(session.Shows(3, "Half-width:  ZA", "14 2"));

  // Full-width field: kanji as typed, a half-width letter made full-width.
  session.Keys("Down");
  ASSERT_TRUE(session.Shows(5, "Full-width:", "13 4"));
  session.Text("漢字");
  session.Keys("a");
  ASSERT_TRUE(session.Shows(5, "Full-width:  漢字ａ", "19 4"));
  session.Keys("Left Left");
  ASSERT_TRUE(session.Shows(5, "Full-width:  漢字ａ", "15 4"));
  session.Keys("BSpace");
  ASSERT_TRUE(session.Shows(5, "Full-width:  字ａ", "13 4"));
  session.Keys("End");
  ASSERT_TRUE(session.Shows(5, "Full-width:  字ａ", "17 4"));

  session.Keys("Up");
  ASSERT_TRUE(session.Shows(3, "Half-width:  ZA", "13 2"));
  session.Keys("Escape");
  ASSERT_TRUE(session.Shows(8, "Ended with Esc"));
  EXPECT_EQ(session.Rows()[8], "Half-width: [ZA]");
  EXPECT_EQ(session.Rows()[9], "Full-width: [字ａ]");
  EXPECT_EQ(session.Rows()[10], "exit 0");
}

}  // namespace
