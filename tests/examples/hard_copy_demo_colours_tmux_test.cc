// The hard copy example's coloured words on a real terminal: each in the
// colour it names, read back with the pane's escape sequences.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ShellQuote;

TEST(HardCopyDemoInTerminal, ShowsEachColourWordInItsColour) {
  if (!test_support::TmuxInstalled()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test_support::TempDir dir;
  test_support::WriteFileBytes(
      dir.File("run.sh"), ShellQuote(HARD_COPY_DEMO_PATH) + " --terminal " +
                              ShellQuote(dir.File("out")) +
                              "\nexec sleep 600\n");
  test_support::TmuxSession tmux(dir.File("tmux"), dir.File("run.sh"), 80, 25);
  ASSERT_TRUE(tmux.started());
  std::string pane;
  ASSERT_TRUE(test_support::WaitFor([&] {
    pane = tmux.Tmux("capture-pane -p -e");
    return pane.find("ｴﾗｰ ﾃﾞｽ｡OK?") != std::string::npos;
  })) << pane;
  // Foreground colours as SGR numbers them: 31 red, 32 green, 34 blue.
  struct Case {
    const char* word;
    const char* sgr;
  };
  const Case cases[] = {
      {"赤", "\x1b[31m"},
      {"緑", "\x1b[32m"},
      {"青", "\x1b[34m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_NE(pane.find(std::string(c.sgr) + c.word), std::string::npos)
        << pane;
  }
}

}  // namespace
