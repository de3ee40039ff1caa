// The dir_list example in a real terminal: run in a tmux pane in a directory
// with long, Japanese and hidden names, its screen read back with
// capture-pane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/posix/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ShellQuote;

TEST(DirListInTerminal, ShowsNamesAsMsDosWould) {
  if (!test_support::TmuxInstalled()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  // The script and the socket stay out of the directory that is listed.
  test_support::TempDir dir;
  test_support::TempDir work;
  std::filesystem::create_directory(work.File("My Documents"));
  test_support::WriteFileBytes(work.File("readme.txt"), "hello");
  test_support::WriteFileBytes(work.File("日本語のファイル名.txt"), "abc");
  test_support::WriteFileBytes(work.File("表.txt"), "1234");
  test_support::WriteFileBytes(work.File(".bashrc"), "");
  test_support::WriteFileBytes(
      dir.File("run.sh"),
      "cd " + ShellQuote(work.path()) + "\nPATH=/usr/bin:/bin\nexport PATH\n" +
          ShellQuote(DIR_LIST_PATH) + "\necho \"exit $?\"\nexec sleep 600\n");

  std::vector<std::string> rows;
  {
    test_support::TmuxSession tmux(dir.File("tmux"), dir.File("run.sh"), 80,
                                   25);
    ASSERT_TRUE(tmux.started());
    test_support::WaitFor([&] {
      rows = tmux.Capture();
      return std::find(rows.begin(), rows.end(), "exit 0") != rows.end();
    });
  }

  auto shown = [&](const std::string& start) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
      return row.rfind(start, 0) == 0;
    });
  };
  ASSERT_TRUE(shown("exit 0"));
  EXPECT_TRUE(shown(".              <DIR>"));
  EXPECT_TRUE(shown("..             <DIR>"));
  EXPECT_TRUE(shown("README   TXT          5  "));
  EXPECT_TRUE(shown("日本語~1 TXT          3  "));
  EXPECT_TRUE(shown("表       TXT          4  "));
  EXPECT_TRUE(shown("BASHRC~1              0  "));
  EXPECT_TRUE(shown("MYDOCU~1       <DIR>"));
  EXPECT_TRUE(shown("         7 file(s)"));
  // The attributes end each entry's row: the hidden file and a directory
  // are told from the plain files.
  auto ends = [&](const std::string& start, const std::string& end) {
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
      return row.rfind(start, 0) == 0 && row.size() >= end.size() &&
             row.compare(row.size() - end.size(), end.size(), end) == 0;
    });
  };
  EXPECT_TRUE(ends("BASHRC~1 ", "  -H--A"));
  EXPECT_TRUE(ends("README   TXT", "  ----A"));
  EXPECT_TRUE(ends("MYDOCU~1 ", "  ---D-"));
}

}  // namespace
