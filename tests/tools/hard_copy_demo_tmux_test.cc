// The example on a real terminal: shown in a detached tmux session, printed
// at a key typed with send-keys. Every wait is bounded and polls what can be
// seen, so the speed of the machine does not matter.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/posix/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FileExists;
using test_support::ReadFileBytes;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string RunShell(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      output.append(buffer, n);
    }
    pclose(pipe);
  }
  return output;
}

bool WaitFor(const std::function<bool()>& ready) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class HardCopyDemoTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  ~HardCopyDemoTmux() override {
    std::system(
        ("tmux -S " + Quote(socket_) + " kill-server >/dev/null 2>&1").c_str());
  }

  std::string Tmux(const std::string& arguments) {
    return RunShell("tmux -S " + Quote(socket_) + " " + arguments);
  }

  test_support::TempDir dir_;
  std::string socket_ = dir_.File("tmux");
};

TEST_F(HardCopyDemoTmux, PrintsWhatTheTerminalShows) {
  const std::string script = Quote(HARD_COPY_DEMO_PATH) + " --terminal " +
                             Quote(dir_.File("shown")) + "\necho $? > " +
                             Quote(dir_.File("status.tmp")) + "\nmv " +
                             Quote(dir_.File("status.tmp")) + " " +
                             Quote(dir_.File("status")) + "\nexec sleep 600\n";
  test_support::WriteFileBytes(dir_.File("run.sh"), script);
  std::system(("env LC_ALL=C.UTF-8 LANG=C.UTF-8 TERM=xterm tmux -u -S " +
               Quote(socket_) + " -f /dev/null new-session -d -x 80 -y 25 " +
               Quote("sh " + Quote(dir_.File("run.sh"))) + " >/dev/null 2>&1")
                  .c_str());

  std::string pane;
  const bool shown = WaitFor([&] {
    pane = Tmux("capture-pane -p");
    return pane.find("画面ハードコピーの見本") != std::string::npos &&
           pane.find("ｴﾗｰ ﾃﾞｽ｡OK?") != std::string::npos;
  });
  ASSERT_TRUE(shown) << pane;
  EXPECT_NE(pane.find("春はあけぼの。"), std::string::npos);
  EXPECT_NE(pane.find("円記号：\\1,980"), std::string::npos);
  EXPECT_FALSE(FileExists(dir_.File("shown/hardcopy.prn")))
      << "printed before the key";

  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitFor([&] { return FileExists(dir_.File("status")); }));
  EXPECT_EQ(ReadFileBytes(dir_.File("status")), "0\n");

  // The same screen made without a terminal prints the same bytes.
  test_support::ProgramResult unseen = test_support::RunProgram(
      {HARD_COPY_DEMO_PATH, dir_.File("unseen")}, "", dir_.path());
  ASSERT_EQ(unseen.status, 0) << unseen.output;
  const std::string printed = ReadFileBytes(dir_.File("shown/hardcopy.prn"));
  EXPECT_EQ(printed.size(), 2u * 33'285u);
  EXPECT_TRUE(printed == ReadFileBytes(dir_.File("unseen/hardcopy.prn")));
  EXPECT_TRUE(FileExists(dir_.File("shown/hardcopy.png")));
}

}  // namespace
