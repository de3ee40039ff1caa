// The preview's diff where a pair makes one line of the target several:
// only a pass's own pairs can hold an LF, so it is seen here, in process.

#include "utility/preview.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/file_services.h"
#include "pc98/console.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "utility/line_pass.h"
#include "utility/run_values.h"

namespace utility {
namespace {

std::string Numbered(int from, int to) {
  std::string lines;
  for (int n = from; n <= to; ++n) {
    lines += "line " + std::to_string(n) + "\r\n";
  }
  return lines;
}

// What ShowPreview writes for the target and one pair.
std::string PreviewOf(const std::string& target, const std::string& search,
                      const std::string& replacement) {
  test_support::InTempDir dir;
  test_support::ScriptedConsole console;
  pc98::InstallConsole(&console);
  test_support::WriteFileBytes("TARGET", target);
  ResetRunValues();
  TargetName = "TARGET";
  PairTable.SearchTexts = {search};
  PairTable.ReplacementTexts = {replacement};
  LastPair = 0;
  const std::vector<std::uint64_t> counts = RunLinePass().counts;
  testing::internal::CaptureStdout();
  try {
    ShowPreview(counts);
  } catch (...) {
    // The end of the run.
  }
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(test_support::FileExists("OKIKAERU.$$$"));
  return shown;
}

TEST(ShowPreview, ALineMadeSeveralStandsAgainstThemAlone) {
  test_support::ScopedEnv lang("LANG", "C.UTF-8");
  test_support::ScopedEnv all("LC_ALL", std::nullopt);
  struct Case {
    std::string target, search, replacement, expected;
  };
  const Case kCases[] = {
      {Numbered(1, 9) + "a-b-c\r\n" + Numbered(11, 20), "-", "\n",
       "@@ -7,7 +7,9 @@\n line 7\r\n line 8\r\n line 9\r\n-a-b-c\r\n+a\n+b\n"
       "+c\r\n line 11\r\n line 12\r\n line 13\r\n"},
      {"a-b\r\n" + Numbered(2, 4) + "c-d", "-", "\r\n",
       "@@ -1,5 +1,7 @@\n-a-b\r\n+a\r\n+b\r\n line 2\r\n line 3\r\n"
       " line 4\r\n-c-d\n\\ No newline at end of file\n+c\r\n+d\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(PreviewOf(c.target, c.search, c.replacement),
              "--- TARGET\n+++ TARGET (rewritten)\n" + c.expected +
                  "pair 1: \"-\" -> \"" +
                  (c.replacement == "\n" ? "\\n" : "\\r\\n") +
                  "\": 2 replaced\n");
  }
}

}  // namespace
}  // namespace utility
