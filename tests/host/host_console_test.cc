// Where the host console writes when standard output is kept for data.

#include "host/host_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace host {
namespace {

// Under the test runner standard input is no terminal: a stream console.
TEST(OpenHostConsole, KeepsStandardOutputForDataWhenAsked) {
  if (isatty(STDIN_FILENO)) {
    GTEST_SKIP() << "standard input is a terminal here";
  }
  for (bool output_is_data : {false, true}) {
    SCOPED_TRACE(output_is_data);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
      std::unique_ptr<pc98::ConsoleDevice> console =
          OpenHostConsole(output_is_data);
      console->WriteText("dialogue");
      console->WriteLineEnd();
      console->Flush();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output_is_data ? err : out, "dialogue\n");
    EXPECT_EQ(output_is_data ? out : err, "");
  }
}

}  // namespace
}  // namespace host
