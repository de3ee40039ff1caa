// The dir_list example in a real terminal: run in a detached tmux session
// in a directory with long, Japanese and hidden names, its screen read back
// with capture-pane. The wait is bounded and polls the pane, so the speed of
// the machine does not matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

TEST(DirListInTerminal, ShowsNamesAsMsDosWould) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test_support::TempDir dir;
  test_support::TempDir work;
  std::filesystem::create_directory(work.File("My Documents"));
  test_support::WriteFileBytes(work.File("readme.txt"), "hello");
  test_support::WriteFileBytes(work.File("日本語のファイル名.txt"), "abc");
  test_support::WriteFileBytes(work.File("表.txt"), "1234");
  test_support::WriteFileBytes(work.File(".bashrc"), "");

  const std::string socket = dir.File("tmux");
  const std::string command =
      Quote(DIR_LIST_PATH) + "; echo \"exit $?\"; exec sleep 600";
  std::system(("cd " + Quote(work.path()) +
               " && env PATH=/usr/bin:/bin LC_ALL=C.UTF-8 LANG=C.UTF-8 "
               "TERM=xterm tmux -u -S " +
               Quote(socket) + " -f /dev/null new-session -d -x 80 -y 25 " +
               Quote("sh -c " + Quote(command)) + " >/dev/null 2>&1")
                  .c_str());
  std::vector<std::string> rows;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    rows.clear();
    std::istringstream in(
        Output("tmux -S " + Quote(socket) + " capture-pane -p"));
    for (std::string line; std::getline(in, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
    if (std::find(rows.begin(), rows.end(), "exit 0") != rows.end() ||
        std::chrono::steady_clock::now() > deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::system(
      ("tmux -S " + Quote(socket) + " kill-server >/dev/null 2>&1").c_str());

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
}

}  // namespace
