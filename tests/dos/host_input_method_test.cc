// The fcitx5 path with a stand-in fcitx5-remote on PATH that records its
// arguments and where its standard streams lead.

#include "dos/host_input_method.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "toolbox/device_exists.h"
#include "toolbox/set_input_method.h"

namespace {

using test_support::ReadFileBytes;

class HostInputMethodTest : public ::testing::Test {
 protected:
  HostInputMethodTest() { dos::ResetHostInputMethodForTest(); }
  ~HostInputMethodTest() override {
    dos::ResetHostInputMethodForTest();
    dos::CloseAllFiles();
  }

  // A stand-in that logs "arguments|stdin|stdout|stderr" and runs `rest`.
  void StandIn(const std::string& rest) {
    const std::string script = bin_.File("fcitx5-remote");
    // Inside $(...) the shell's $$ is still the script's own process id, so readlink names the
    // script's streams and not the pipe of the substitution.
    test_support::WriteFileBytes(
        script,
        "#!/bin/sh\n"
        "printf '%s|%s|%s|%s\\n' \"$*\" \"$(readlink /proc/$$/fd/0)\""
        " \"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\""
        " >> '" +
            Log() + "'\n" + rest + "\n");
    chmod(script.c_str(), 0755);
  }
  std::string Log() const { return log_dir_.File("calls"); }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    if (!test_support::FileExists(Log())) {
      return calls;
    }
    std::istringstream lines(ReadFileBytes(Log()));
    for (std::string line; std::getline(lines, line);) {
      calls.push_back(line);
    }
    return calls;
  }

  test_support::TempDir bin_;
  const test_support::ScopedEnv path_{"PATH", bin_.path() + ":/usr/bin:/bin"};
  test_support::TempDir log_dir_;
};

// The stream part of a logged call; a call without arguments logs exactly this.
const std::string kNull = "|/dev/null|/dev/null|/dev/null";

TEST_F(HostInputMethodTest, RunningInputMethodIsSwitchedOnAndOff) {
  StandIn("exit 0");
  ASSERT_TRUE(dos::InstallHostInputMethod());
  EXPECT_EQ(toolbox::DeviceExists("MS$KANJI"), -1);
  EXPECT_EQ(toolbox::DeviceExists("ATOKF%%%"), 0);
  // Five states make three calls: on and ON give -o, OFF gives -c, while "ON " with its blank and
  // kana start nothing. The first logged call, without arguments, is the question asked by
  // InstallHostInputMethod.
  for (const char* state : {"on", "OFF", "ON ", "kana", "ON"}) {
    std::string s = state;
    toolbox::SetInputMethod(s);
  }
  EXPECT_EQ(Calls(), (std::vector<std::string>{"" + kNull, "-o" + kNull,
                                               "-c" + kNull, "-o" + kNull}));
}

TEST_F(HostInputMethodTest, AskedOncePerRun) {
  StandIn("exit 0");
  ASSERT_TRUE(dos::InstallHostInputMethod());
  StandIn("exit 1");
  EXPECT_TRUE(dos::InstallHostInputMethod());
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(HostInputMethodTest, EveryFailureMeansAbsent) {
  const char* failures[] = {
      "exit 1",         // no input method runs
      "kill -ABRT $$",  // no session bus
  };
  for (const char* failure : failures) {
    SCOPED_TRACE(failure);
    dos::ResetHostInputMethodForTest();
    std::remove(Log().c_str());
    StandIn(failure);
    EXPECT_FALSE(dos::InstallHostInputMethod());
    EXPECT_EQ(toolbox::DeviceExists("MS$KANJI"), 0);
    std::string state = "on";
    toolbox::SetInputMethod(state);
    EXPECT_EQ(Calls(), std::vector<std::string>{"" + kNull});
  }
}

TEST_F(HostInputMethodTest, NoSuchProgramMeansAbsent) {
  EXPECT_FALSE(dos::InstallHostInputMethod());
  EXPECT_EQ(toolbox::DeviceExists("MS$KANJI"), 0);
}

TEST_F(HostInputMethodTest, HungRemoteIsEndedAndMeansAbsent) {
  // exec keeps the process id, so the one written to the file is that of the sleep.
  StandIn("echo $$ > '" + log_dir_.File("pid") + "'\nexec sleep 60");
  EXPECT_FALSE(dos::InstallHostInputMethod());
  // Ended and reaped.
  const pid_t pid = std::stoi(ReadFileBytes(log_dir_.File("pid")));
  // Signal 0 only asks whether the process exists; one ended but not reaped would still be found.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
