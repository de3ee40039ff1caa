// The whole dialogue on a real terminal, as a user meets it: the built
// okikaeru in a tmux pane of the common sizes, resized while it runs, and on
// terminals that cannot place the cursor.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ShellQuote;
using test_support::WaitFor;
using ::testing::HasSubstr;
using ::testing::Not;

const char kSearchPrompt[] = "検索するのは、:";
// Terminals give "‥" one column and the screen two, so only the prompt's
// start is looked for on the pane.
const char kReplacementPrompt[] = "置換後は";
const char kConfirm[] = "訂正したい時は";

// okikaeru on doc.txt (or the words `args`) in a pane of its own; it
// starts when Go() is called, so that what it writes can be recorded from
// its first byte.
class Dialogue {
 public:
  Dialogue(int width, int height, const std::string& term_setting,
           const std::string& args = "doc.txt") {
    test_support::WriteFileBytes(dir_.File("doc.txt"),
                                 "a b c d e f g\r\nab\r\n");
    std::string script = "cd " + ShellQuote(dir_.path()) + "\n" + term_setting +
                         "\nwhile [ ! -e go ]; do sleep 0.02; done\n" +
                         ShellQuote(OKIKAERU_PATH) + " " + args +
                         "\necho $? > status.tmp\n" +
                         "mv status.tmp status\nexec sleep 600\n";
    test_support::WriteFileBytes(dir_.File("run.sh"), script);
    tmux_ = std::make_unique<test_support::TmuxSession>(
        dir_.File("tmux"), dir_.File("run.sh"), width, height);
    EXPECT_TRUE(tmux_->started());
  }

  void Go() {
    tmux_->RecordOutput(dir_.File("output"));
    test_support::WriteFileBytes(dir_.File("go"), "");
  }
  const test_support::TmuxSession& tmux() const { return *tmux_; }

  // The pane's row that holds the cursor, or "(off the pane)".
  std::string CursorLine() const {
    std::vector<std::string> rows = tmux_->Capture();
    int y = std::atoi(tmux_->Display("#{cursor_y}").c_str());
    int height = std::atoi(tmux_->Display("#{pane_height}").c_str());
    if (y < 0 || y >= height) {
      return "(off the pane)";
    }
    rows.resize(static_cast<std::size_t>(height));
    return rows[static_cast<std::size_t>(y)];
  }
  // Waits until a row of the pane holds `text`.
  bool Shown(const std::string& text) const {
    bool found = WaitFor([&] {
      for (const std::string& row : tmux_->Capture()) {
        if (row.find(text) != std::string::npos) {
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(found) << "not on the pane: " << text;
    return found;
  }
  // Waits until the cursor's row holds `text` and the cursor is shown.
  bool CursorAt(const std::string& text) const {
    bool found = WaitFor([&] {
      return CursorLine().find(text) != std::string::npos &&
             tmux_->Display("#{cursor_flag}") == "1";
    });
    EXPECT_TRUE(found) << "the cursor's row: " << CursorLine();
    return found;
  }
  // A pair typed in and kept; false when the dialogue did not go on. On a
  // stream console a key is a line, so it takes Return after it.
  bool EnterPair(const std::string& search, const std::string& replacement,
                 bool stream = false) {
    if (!CursorAt(kSearchPrompt)) {
      return false;
    }
    tmux_->SendText(search);
    tmux_->SendKey("Enter");
    if (!CursorAt(kReplacementPrompt)) {
      return false;
    }
    tmux_->SendText(replacement);
    tmux_->SendKey("Enter");
    // The pair is shown back, then any key keeps it.
    if (!WaitFor([&] {
          std::vector<std::string> rows = tmux_->Capture();
          for (const std::string& row : rows) {
            if (row.find("<" + search + "> を <" + replacement + ">") !=
                std::string::npos) {
              return true;
            }
          }
          return false;
        })) {
      ADD_FAILURE() << "the pair " << search << " was not shown back";
      return false;
    }
    tmux_->SendText("y");
    if (stream) {
      tmux_->SendKey("Enter");
    }
    return true;
  }
  bool Ended() const {
    return WaitFor(
        [&] { return test_support::FileExists(dir_.File("status")); });
  }
  std::string Status() const {
    return test_support::TrimRight(test_support::Lines(
        test_support::ReadFileBytes(dir_.File("status")))[0]);
  }
  std::string File(const std::string& name) const {
    return test_support::ReadFileBytes(dir_.File(name));
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  void Put(const std::string& name, const std::string& bytes) const {
    test_support::WriteFileBytes(dir_.File(name), bytes);
  }
  // Waits until okikaeru no longer runs: it holds its directory locked for
  // as long as it does.
  bool ProgramEnded() const {
    return WaitFor([&] {
      int fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (fd >= 0) {
        close(fd);
      }
      return free;
    });
  }

 private:
  test_support::TempDir dir_;
  std::unique_ptr<test_support::TmuxSession> tmux_;
};

class OkikaeruInTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::TmuxInstalled()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

// Six pairs take the dialogue past row 25, so the screen scrolls; the
// prompt and the cursor must stay in view however small the window is.
TEST_F(OkikaeruInTmux, TheWholeDialogueStaysInView) {
  struct Case {
    int width, height;
    int resize_width, resize_height;  // after the third pair; 0: none
  };
  const Case cases[] = {
      {80, 24, 0, 0},
      {60, 20, 0, 0},
      {80, 24, 60, 20},
      {60, 20, 100, 30},
  };
  const char* pairs[][2] = {{"a", "A"}, {"b", "B"}, {"c", "C"},
                            {"d", "D"}, {"e", "E"}, {"f", "F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " to " << c.resize_width
                 << "x" << c.resize_height);
    Dialogue dialogue(c.width, c.height, "");
    dialogue.Go();
    int entered = 0;
    for (const auto& pair : pairs) {
      if (entered == 3 && c.resize_width != 0) {
        // Mid-dialogue, at the prompt and again halfway through an answer.
        ASSERT_TRUE(dialogue.CursorAt(kSearchPrompt));
        dialogue.tmux().Resize(c.resize_width, c.resize_height);
        ASSERT_TRUE(dialogue.CursorAt(kSearchPrompt));
        dialogue.tmux().SendText("x");
        dialogue.tmux().Resize(c.width, c.height);
        ASSERT_TRUE(dialogue.CursorAt(std::string(kSearchPrompt) + "? x"));
        dialogue.tmux().SendKey("BSpace");
      }
      ASSERT_TRUE(dialogue.EnterPair(pair[0], pair[1]));
      ++entered;
    }
    ASSERT_TRUE(dialogue.CursorAt(kSearchPrompt));
    // The rows above the prompt are the dialogue's last ones, once the
    // window is drawn: a late redraw after a resize may be under way.
    std::vector<std::string> rows;
    int y = 0;
    WaitFor([&] {
      rows = dialogue.tmux().Capture();
      y = std::atoi(dialogue.tmux().Display("#{cursor_y}").c_str());
      return y >= 2 && y < static_cast<int>(rows.size()) &&
             rows[y - 1].find(kConfirm) != std::string::npos &&
             rows[y - 2].find("<f> を <F>") != std::string::npos;
    });
    ASSERT_GE(y, 2);
    EXPECT_THAT(rows[y - 1], HasSubstr(kConfirm));
    EXPECT_THAT(rows[y - 2], HasSubstr("<f> を <F>"));
    dialogue.tmux().SendKey("Enter");
    ASSERT_TRUE(dialogue.Ended());
    EXPECT_EQ(dialogue.Status(), "0");
    EXPECT_EQ(dialogue.File("doc.txt"), "A B C D E F g\r\nAB\r\n");
  }
}

// The terminal closed while a search text is half typed: the program may
// be ended by the hang-up at any moment, or first read the end of input. The
// pairs file then holds what it held or the confirmed pair, whole; never
// the text cut short.
TEST_F(OkikaeruInTmux, ATerminalClosedMidTypingSavesOnlyTheConfirmedPairs) {
  const std::string old_pairs = "x\r\ny\r\n\r\n\r\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Dialogue dialogue(80, 24, "");
    dialogue.Put("OKIKAERU.PRS", old_pairs);
    dialogue.Go();
    ASSERT_TRUE(dialogue.EnterPair("a", "A"));
    ASSERT_TRUE(dialogue.CursorAt(kSearchPrompt));
    dialogue.tmux().SendText("c");
    ASSERT_TRUE(dialogue.CursorAt(std::string(kSearchPrompt) + "? c"));
    dialogue.tmux().Tmux("kill-session");
    ASSERT_TRUE(dialogue.ProgramEnded());
    const std::string pairs = dialogue.File("OKIKAERU.PRS");
    EXPECT_TRUE(pairs == old_pairs || pairs == "a\r\nA\r\n\r\n\r\n")
        << testing::PrintToString(pairs);
  }
}

// Without cursor addressing the console is a stream: no escape sequence,
// and each answer's line end shown once, by the terminal's own echo.
TEST_F(OkikaeruInTmux, ATerminalThatCannotPlaceTheCursorGetsPlainLines) {
  for (const char* setting : {"export TERM=dumb", "unset TERM"}) {
    SCOPED_TRACE(setting);
    Dialogue dialogue(80, 24, setting);
    dialogue.Go();
    ASSERT_TRUE(dialogue.EnterPair("a", "A", true));
    ASSERT_TRUE(dialogue.CursorAt(kSearchPrompt));
    dialogue.tmux().SendKey("Enter");
    ASSERT_TRUE(dialogue.Ended());
    EXPECT_EQ(dialogue.Status(), "0");
    EXPECT_EQ(dialogue.File("doc.txt"), "A b c d e f g\r\nAb\r\n");
    std::string output = dialogue.File("output");
    EXPECT_THAT(output, Not(HasSubstr("\x1b")));
    EXPECT_THAT(output, HasSubstr(std::string(kSearchPrompt) +
                                  "? a\r\n置換後は‥‥　:? A\r\n<a> を <A>"));
  }
}

// In a terminal the error report waits for its answer and reads it as a
// number, as the rules have it; the line on standard error comes once the
// console has given the terminal back, below the report.
TEST_F(OkikaeruInTmux, TheErrorReportWaitsForItsAnswer) {
  Dialogue dialogue(80, 24, "", "/Fnope doc.txt");
  dialogue.Go();
  const std::string prompt = "ｴﾗｰ ﾃﾞｽ｡OK?";
  ASSERT_TRUE(dialogue.CursorAt(prompt));
  dialogue.tmux().SendText("abc");
  dialogue.tmux().SendKey("Enter");
  ASSERT_TRUE(dialogue.Shown("再入力してください"));
  ASSERT_TRUE(dialogue.CursorAt(prompt));
  dialogue.tmux().SendText("1e99");
  dialogue.tmux().SendKey("Enter");
  ASSERT_TRUE(dialogue.Shown("計算結果がオーバーフローしました(ERR=6)"));
  ASSERT_TRUE(dialogue.CursorAt(prompt));
  EXPECT_FALSE(test_support::FileExists(dialogue.Path("status")));
  dialogue.tmux().SendText(" 12 ");
  dialogue.tmux().SendKey("Enter");
  ASSERT_TRUE(dialogue.Ended());
  EXPECT_EQ(dialogue.Status(), "53");
  const std::vector<std::string> rows = dialogue.tmux().Capture();
  std::size_t report = 0;
  while (report < rows.size() && rows[report] != "ERR     = 53") {
    ++report;
  }
  const std::vector<std::string> expected = {
      "ERR     = 53",
      "Filename=DOC.TXT",
      "STEP    = 0",
      "ｴﾗｰ ﾃﾞｽ｡OK? abc",
      "再入力してください",
      "ｴﾗｰ ﾃﾞｽ｡OK? 1e99",
      "計算結果がオーバーフローしました(ERR=6)",
      "再入力してください",
      "ｴﾗｰ ﾃﾞｽ｡OK?  12",
      "okikaeru: NOPE: file not found (ERR=53)",
  };
  ASSERT_LE(report + expected.size(), rows.size())
      << testing::PrintToString(rows);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[report + i], expected[i]);
  }
}

TEST_F(OkikaeruInTmux,
       LinesWrittenBeforeAFailureAreInTheFileWhileTheReportWaits) {
  Dialogue dialogue(80, 24, "", "/Fp.prs doc.txt");
  dialogue.Put("doc.txt",
               "first a\r\n" + std::string(32766, 'x') + "a\r\nlast a\r\n");
  dialogue.Put("p.prs", "a\r\nbb\r\n\r\n\r\n");
  dialogue.Go();
  ASSERT_TRUE(dialogue.CursorAt("ｴﾗｰ ﾃﾞｽ｡OK?"));
  EXPECT_EQ(dialogue.File("OKIKAERU.$$$"), "first bb\r\n");
  dialogue.tmux().Tmux("kill-session");
  ASSERT_TRUE(dialogue.ProgramEnded());
  EXPECT_EQ(dialogue.File("OKIKAERU.$$$"), "first bb\r\n");
}

// The screen is cleared as the rules have it; the refusal is said after
// the console has given the terminal back, so it stays in view.
TEST_F(OkikaeruInTmux, ACommandLineWithoutAFileSaysSoOnTheClearedScreen) {
  Dialogue dialogue(80, 24, "", "/tmp/x/doc.txt");
  dialogue.Go();
  ASSERT_TRUE(dialogue.Ended());
  EXPECT_EQ(dialogue.Status(), "2");
  EXPECT_TRUE(dialogue.Shown(
      "okikaeru: no file to rewrite; read as switches: /TMP /X /DOC.TXT"));
  EXPECT_TRUE(dialogue.Shown("okikaeru: usage: okikaeru [/Fpairs | /B] FILE"));
  EXPECT_EQ(dialogue.File("doc.txt"), "a b c d e f g\r\nab\r\n");
}

}  // namespace
