// --help and --version: answered before the console starts, so nothing is
// cleared, read or written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST_F(Okikaeru, HelpIsPrintedInTheLocalesCodesetAndTouchesNothing) {
  for (const char* word : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(word);
    Fresh();
    Put("a.txt", "a\r\n");
    Put("OKIKAERU.ORG", "old\r\n");
    auto result = Run({word, "/B", "a.txt"});
    EXPECT_EQ(result.status, 0);
    // The three command lines, the pair file, the files and the status, in
    // both languages; UTF-8 here, as the locale asks.
    for (const char* part :
         {"okikaeru TARGET", "okikaeru /FPAIRS TARGET", "okikaeru /B TARGET",
          "okikaeru --version", "CR LF", "two empty lines", "OKIKAERU.ORG",
          "OKIKAERU.PRS", "OKIKAERU.$$$", "Exit status", "組ファイル",
          "終了ステータス", "検索・置換"}) {
      EXPECT_THAT(result.output, HasSubstr(part));
    }
    EXPECT_THAT(result.output, Not(HasSubstr("\x1b")));  // no screen clear
    EXPECT_EQ(Utf8(Sjis(result.output)), result.output);
    EXPECT_EQ(Get("a.txt"), "a\r\n");
    EXPECT_EQ(test_support::EntryNames(dir_->path()).size(), 2u);
  }
}

TEST_F(Okikaeru, VersionIsTheProjectsOwn) {
  auto result = Run({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "okikaeru " OKIKAERU_VERSION "\n");
}

TEST_F(Okikaeru, AnswerThatCannotBeWrittenIsAFailure) {
  for (const char* word : {"--help", "--version"}) {
    SCOPED_TRACE(word);
    std::string command = std::string("'") + OKIKAERU_PATH + "' " + word +
                          " >/dev/full 2>/dev/null; echo $? > '" +
                          Path("status") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Get("status"), "1\n");
  }
}

TEST_F(Okikaeru, HelpAnywhereAmongTheWordsIsAskedForAndNothingIsDone) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/F", "--help"},
        std::vector<std::string>{"/Fpairs", "a.txt", "--help"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    Fresh();
    Put("a.txt", "a\r\n");
    Put("pairs", PairFile({"a", "X"}));
    auto result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_THAT(result.output, HasSubstr("Usage"));
    EXPECT_EQ(Get("a.txt"), "a\r\n");
    EXPECT_FALSE(Has("OKIKAERU.ORG"));
  }
}

TEST_F(Okikaeru, UpperCasedHelpWordsAreNoRequests) {
  // -H is a switch that is ignored, and --HELP no option of ours.
  for (const char* word : {"--HELP", "-H"}) {
    SCOPED_TRACE(word);
    Fresh();
    auto result = Run({word});
    EXPECT_THAT(result.output, Not(HasSubstr("Usage")));
  }
}

}  // namespace
}  // namespace okikaeru_test
