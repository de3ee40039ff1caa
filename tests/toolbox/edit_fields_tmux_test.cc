// The line-editor example in a real terminal: it runs in a tmux pane, real
// keys are typed with send-keys (a kanji as UTF-8 text), and the pane is read
// back with capture-pane.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ShellQuote;

class ExampleSession {
 public:
  ExampleSession() {
    // The shell stays after the example, so its last screen can be read.
    test_support::WriteFileBytes(dir_.File("run.sh"),
                                 "cd " + ShellQuote(dir_.path()) +
                                     "\nPATH=/usr/bin:/bin\nexport PATH\n" +
                                     ShellQuote(EDIT_FIELDS_PATH) +
                                     "\necho \"exit $?\"\nexec sleep 600\n");
    tmux_ = std::make_unique<test_support::TmuxSession>(
        dir_.File("tmux"), dir_.File("run.sh"), 80, 25);
  }

  bool started() const { return tmux_->started(); }
  void Keys(const std::string& names) const { tmux_->SendKey(names); }
  void Text(const std::string& utf8) const { tmux_->SendText(utf8); }

  // The pane's rows without trailing blanks.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows = tmux_->Capture();
    rows.resize(25);
    return rows;
  }
  std::string Cursor() const {
    return tmux_->Display("#{cursor_x} #{cursor_y}");
  }

  // Waits until row `row` (from 1) reads `text` and, when given, the cursor
  // stands at `cursor` ("x y", from 0).
  bool Shows(int row, const std::string& text,
             const std::string& cursor = "") const {
    std::string shown;
    std::string at;
    if (test_support::WaitFor([&] {
          shown = Rows()[row - 1];
          at = Cursor();
          return shown == text && (cursor.empty() || at == cursor);
        })) {
      return true;
    }
    ADD_FAILURE() << "row " << row << " shows \"" << shown << "\", cursor "
                  << at << "; expected \"" << text << "\" " << cursor;
    return false;
  }

 private:
  test_support::TempDir dir_;
  std::unique_ptr<test_support::TmuxSession> tmux_;
};

TEST(EditFieldsTmux, EditsBothFieldsWithRealKeys) {
  if (!test_support::TmuxInstalled()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  ExampleSession session;
  ASSERT_TRUE(session.started());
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
