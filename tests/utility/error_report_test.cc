/*
 * Checks how errors are put into words: numbers as printed and as typed, the report on the
 * console, and the message lines for standard error. The Report fixture installs a scripted
 * console and resets the run values, so a test sets TargetName or StepFileName, calls ErrorReport,
 * then compares the transcript or StandardErrorLines. LC_ALL chooses the language of a message, so
 * the tests that compare message text set it first.
 */
#include "utility/error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc98/console.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_console.h"
#include "utility/error_texts.h"
#include "utility/messages.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using test_support::ScopedEnv;

// A number that is not negative has a blank where the minus would stand, so 53 takes four
// characters and -7 takes three.
TEST(NumberText, SignPlaceAndTrailingBlank) {
  EXPECT_EQ(NumberText(53), " 53 ");
  EXPECT_EQ(NumberText(5), " 5 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-7), "-7 ");
}

// A refusal and an overflow are told apart: 1e39 is past the largest float, about 3.4028e38, so it
// is not taken and sets the flag, while abc is not taken and leaves it false.
TEST(ParseNumber, Answers) {
  struct Case {
    std::string answer;
    bool taken;
    bool overflow;
    float value;
  };
  const Case cases[] = {
      {"", true, false, 0},       {"   ", true, false, 0},
      {"12", true, false, 12},    {"  -3.5  ", true, false, -3.5f},
      {"+.5", true, false, 0.5f}, {"1e3", true, false, 1000},
      {"2D2", true, false, 200},  {"7.", true, false, 7},
      {"abc", false, false, 0},   {"12abc", false, false, 0},
      {"1 2", false, false, 0},   {"-", false, false, 0},
      {".", false, false, 0},     {"1e39", false, true, 0},
      {"-1e39", false, true, 0},  {"3.4e38", true, false, 3.4e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // No case expects -1, so an answer taken without storing a value fails.
    float value = -1;
    bool overflow = false;
    EXPECT_EQ(ParseNumber(c.answer, value, overflow), c.taken);
    EXPECT_EQ(overflow, c.overflow);
    if (c.taken) {
      EXPECT_FLOAT_EQ(value, c.value);
    }
  }
}

// The report over a scripted console, with the run values it reads.
class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunValues();
    pc98::InstallConsole(&console_);
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the installed pointer does not outlive
    // console_.
    pc98::InstallConsole(nullptr);
    ResetRunValues();
  }

  test_support::ScriptedConsole console_;
  ScopedEnv lc_all_{"LC_ALL", "C.UTF-8"};
};

TEST_F(Report, WaitsForItsAnswerOnlyWhereAnswersAreTyped) {
  TargetName = "T.TXT";
  // Typed, the report refuses abc, asks again and ends at 12, which uses up both lines. Untyped,
  // it prints the prompt once and reads nothing. The untyped pass must come last, so that its abc
  // is still next in the queue after the loop.
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    console_.TakeTranscript();
    console_.QueueLine("abc");
    console_.QueueLine("12");
    EXPECT_EQ(ErrorReport(53, typed), 53);
    const std::string report = "ERR     = 53 \nFilename=T.TXT\nSTEP    = 0 \n";
    const std::string prompt = std::string(messages::kAcknowledgePrompt) + "? ";
    EXPECT_EQ(console_.TakeTranscript(), typed ? report + prompt + "abc\n" +
                                                     messages::kRetryLine +
                                                     "\n" + prompt + "12\n"
                                               : report + prompt + "\n");
  }
  // The lines left unread are there for whoever reads next.
  EXPECT_EQ(pc98::ReadConsoleLine(), "abc");
}

TEST_F(Report, KeepsItsLineForStandardError) {
  struct Case {
    const char* label;
    const char* target;
    const char* step_file;
    int number;
    const char* line;
  };
  const Case cases[] = {
      {"the target", "T.TXT", "", 53, "T.TXT: file not found (ERR=53)"},
      {"the pair file being read", "T.TXT", "NOPE.PRS", 53,
       "NOPE.PRS: file not found (ERR=53)"},
      {"no target chosen yet", "", "", 5, "argument out of range (ERR=5)"},
      {"a number without a text", "T.TXT", "", 3,
       "T.TXT: undefined error (ERR=3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The case before leaves a line in StandardErrorLines, so this reset must empty that too.
    ResetRunValues();
    TargetName = c.target;
    StepFileName = c.step_file;
    ErrorReport(c.number);
    EXPECT_EQ(StandardErrorLines, std::vector<shiftjis::Text>{c.line});
    StandardErrorLines.clear();
    LastResortReport(c.number);
    EXPECT_EQ(StandardErrorLines, std::vector<shiftjis::Text>{c.line});
  }
}

TEST(ErrorMessage, EveryNumberOfTheTableInBothLanguages) {
  for (const auto& entry : messages::kErrorTexts) {
    SCOPED_TRACE(entry.number);
    const std::string tail = "(ERR=" + std::to_string(entry.number) + ")";
    {
      ScopedEnv lc_all("LC_ALL", "ja_JP.UTF-8");
      EXPECT_EQ(ErrorMessage(entry.number), entry.text);
    }
    ScopedEnv lc_all("LC_ALL", "C.UTF-8");
    const std::string english = ErrorMessage(entry.number);
    EXPECT_TRUE(english.ends_with(tail)) << english;
    // At least five bytes must stand before the number, so a bare (ERR=53) fails.
    EXPECT_GT(english.size(), tail.size() + 4) << english;
    EXPECT_FALSE(english.starts_with("undefined")) << english;
    for (unsigned char byte : english) {
      EXPECT_LT(byte, 0x80) << english;
    }
  }
  ScopedEnv lc_all("LC_ALL", "ja_JP.UTF-8");
  // 未定義のエラーが発生しました(ERR=200)
  EXPECT_EQ(
      ErrorMessage(200),
      "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81["
      "\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD(ERR=200)");
}

}  // namespace
}  // namespace utility
