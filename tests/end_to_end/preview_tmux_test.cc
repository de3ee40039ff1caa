// --dry-run on a real terminal (tmux) with standard output sent to a file:
// the dialogue is on the terminal, the file holds the diff and the counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ShellQuote;
using test_support::WaitFor;

// Looks again until the text appears or WaitFor gives up. Rows are searched one at a time, so a
// text wrapped over two rows is not found.
bool PaneHas(const test_support::TmuxSession& tmux, const std::string& text) {
  return WaitFor([&] {
    for (const std::string& row : tmux.Capture()) {
      if (row.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  });
}

TEST(PreviewInTmux, TheDialogueIsOnTheTerminalWhileOutputGoesToAFile) {
  if (!test_support::TmuxInstalled()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test_support::TempDir dir;
  test_support::WriteFileBytes(dir.File("doc.txt"), "a cat\r\n");
  // Only standard output is redirected, which leaves the dialogue on the pane. The status is
  // written under another name and then moved, so once "status" exists it is complete. The final
  // sleep keeps the pane open after the program ends.
  const std::string script = "cd " + ShellQuote(dir.path()) + "\n" +
                             ShellQuote(OKIKAERU_PATH) +
                             " --dry-run doc.txt > change.diff\n"
                             "echo $? > status.tmp\nmv status.tmp status\n"
                             "exec sleep 600\n";
  test_support::WriteFileBytes(dir.File("run.sh"), script);
  test_support::TmuxSession tmux(dir.File("tmux"), dir.File("run.sh"), 80, 24);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(PaneHas(tmux, "検索するのは、:"));
  tmux.SendText("cat");
  tmux.SendKey("Enter");
  ASSERT_TRUE(PaneHas(tmux, "置換後は"));
  tmux.SendText("dog");
  tmux.SendKey("Enter");
  ASSERT_TRUE(PaneHas(tmux, "<cat> を <dog>"));
  tmux.SendText("y");
  // The first prompt is still on the pane, so looking for the text alone would succeed at once.
  // Two prompts mean that the pair was kept and the next question is waiting for its answer.
  ASSERT_TRUE(WaitFor([&] {
    std::vector<std::string> rows = tmux.Capture();
    int prompts = 0;
    for (const std::string& row : rows) {
      prompts += row.find("検索するのは、:") != std::string::npos;
    }
    return prompts == 2;
  }));
  tmux.SendKey("Enter");  // an empty search text ends the entry
  ASSERT_TRUE(
      WaitFor([&] { return test_support::FileExists(dir.File("status")); }));
  // A preview that found something to change ends with 1.
  EXPECT_EQ(test_support::ReadFileBytes(dir.File("status")), "1\n");
  EXPECT_EQ(test_support::ReadFileBytes(dir.File("change.diff")),
            "--- doc.txt\n+++ doc.txt (rewritten)\n@@ -1 +1 @@\n-a cat\r\n"
            "+a dog\r\npair 1: \"cat\" -> \"dog\": 1 replaced\n");
  EXPECT_EQ(test_support::ReadFileBytes(dir.File("doc.txt")), "a cat\r\n");
  // Pairs typed in a preview are not saved.
  EXPECT_FALSE(test_support::FileExists(dir.File("OKIKAERU.PRS")));
}

}  // namespace
