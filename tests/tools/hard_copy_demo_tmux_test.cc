// The example on a real terminal: shown in a tmux pane, printed at a key
// typed with send-keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/posix/run_program.h"
#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FileExists;
using test_support::ReadFileBytes;
using test_support::ShellQuote;
using test_support::WaitFor;

class HardCopyDemoTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::TmuxInstalled()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }

  test_support::TempDir dir_;
};

TEST_F(HardCopyDemoTmux, PrintsWhatTheTerminalShows) {
  // The exit status is written under another name and then renamed, so the test can't see the
  // status file before its content is there. The closing sleep keeps the pane alive after the
  // program has ended.
  const std::string script = ShellQuote(HARD_COPY_DEMO_PATH) + " --terminal " +
                             ShellQuote(dir_.File("shown")) + "\necho $? > " +
                             ShellQuote(dir_.File("status.tmp")) + "\nmv " +
                             ShellQuote(dir_.File("status.tmp")) + " " +
                             ShellQuote(dir_.File("status")) +
                             "\nexec sleep 600\n";
  test_support::WriteFileBytes(dir_.File("run.sh"), script);
  test_support::TmuxSession tmux(dir_.File("tmux"), dir_.File("run.sh"), 80,
                                 25);
  ASSERT_TRUE(tmux.started());

  std::string pane;
  // The pane may be captured while it is half drawn, so both texts are waited for. The last
  // capture stays in `pane` for the checks and the failure message.
  const bool shown = WaitFor([&] {
    pane = tmux.Tmux("capture-pane -p");
    return pane.find("画面ハードコピーの見本") != std::string::npos &&
           pane.find("ｴﾗｰ ﾃﾞｽ｡OK?") != std::string::npos;
  });
  ASSERT_TRUE(shown) << pane;
  EXPECT_NE(pane.find("春はあけぼの。"), std::string::npos);
  EXPECT_NE(pane.find("円記号：\\1,980"), std::string::npos);
  EXPECT_FALSE(FileExists(dir_.File("shown/hardcopy.prn")))
      << "printed before the key";

  tmux.SendKey("Enter");
  // The status appears only after the program has exited, so the files it printed are complete
  // from here on.
  ASSERT_TRUE(WaitFor([&] { return FileExists(dir_.File("status")); }));
  EXPECT_EQ(ReadFileBytes(dir_.File("status")), "0\n");

  // The same screen made without a terminal prints the same bytes.
  test_support::ProgramResult unseen = test_support::RunProgram(
      {HARD_COPY_DEMO_PATH, dir_.File("unseen")}, "", dir_.path());
  ASSERT_EQ(unseen.status, 0) << unseen.output;
  const std::string printed = ReadFileBytes(dir_.File("shown/hardcopy.prn"));
  // The total covers two pages, one of each size.
  EXPECT_EQ(printed.size(), 2u * 33'285u);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't dump the binary streams into the log.
  EXPECT_TRUE(printed == ReadFileBytes(dir_.File("unseen/hardcopy.prn")));
  EXPECT_TRUE(FileExists(dir_.File("shown/hardcopy.png")));
}

}  // namespace
