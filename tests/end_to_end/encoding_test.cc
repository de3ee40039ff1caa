// Pair files and targets that are not Shift JIS, and pair files that give
// no pair: refused with a word on standard error and exit status 2 before
// anything is written, unless --any-encoding says to go on; and real
// Shift JIS text never refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"
#include "tests/support/man_pages_ja.h"

namespace okikaeru_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The line of the output that holds `text`, from there to its end.
std::string LineFrom(const std::string& output, const std::string& text) {
  const std::size_t at = output.find(text);
  if (at == std::string::npos) {
    return "";
  }
  return output.substr(at, output.find('\n', at) - at);
}

const std::string kTarget = Sjis("置換の前の行\r\nabc\r\n");

class Refusals : public Okikaeru {
 protected:
  // The built okikaeru under a Japanese locale.
  test_support::ProgramResult RunJapanese(const std::vector<std::string>& args,
                                          const std::string& input = "") {
    std::vector<std::string> argv = {test_support::FindProgram("env"),
                                     "LANG=ja_JP.UTF-8", OKIKAERU_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, input, dir_->path());
  }

  // Runs the command line a message suggests, in the test's directory.
  void RunSuggested(const std::string& output, const std::string& lead) {
    const std::string line = LineFrom(output, lead);
    ASSERT_FALSE(line.empty()) << output;
    const auto done = test_support::RunProgram(
        {test_support::FindProgram("bash"), "-c", line}, "", dir_->path());
    ASSERT_EQ(done.status, 0) << line << "\n" << done.output;
  }

  // A run with pair file `pairs` on a fresh doc.txt, which must refuse it
  // with `message` and write nothing.
  test_support::ProgramResult RefusedPairFile(const std::string& pairs,
                                              bool japanese,
                                              const std::string& message) {
    Fresh();
    Put("doc.txt", kTarget);
    Put("p.prs", pairs);
    auto result = japanese ? RunJapanese({"/Fp.prs", "doc.txt"})
                           : Run({"/Fp.prs", "doc.txt"});
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_THAT(result.output, HasSubstr(message + "\n"));
    ExpectNothingWritten("doc.txt", kTarget);
    return result;
  }

  // Nothing written but what the run is allowed to write.
  void ExpectNothingWritten(const std::string& target,
                            const std::string& before) {
    // Compared whole: a failure need not show a megabyte's difference.
    EXPECT_TRUE(Get(target) == before) << target << " changed";
    EXPECT_FALSE(Has("OKIKAERU.ORG"));
    EXPECT_FALSE(Has("OKIKAERU.$$$"));
  }
};

TEST_F(Refusals, PairFileInAnotherEncoding) {
  struct Case {
    std::string label;
    std::string pairs;    // the pair file's bytes
    std::string from;     // what iconv is told it is
    bool japanese;        // under a Japanese locale
    std::string message;  // on standard error
  };
  test_support::Recoder euc("EUC-JP", "UTF-8");
  const std::string pairs = "置換,ちかん\r\nabc,xyz\r\n\r\n\r\n";
  const Case cases[] = {
      {"UTF-8", pairs, "UTF-8", false,
       "okikaeru: p.prs: looks like UTF-8, not Shift JIS (--any-encoding "
       "reads it as it is); convert it with: iconv -f UTF-8 -t CP932 p.prs > "
       "p.sjis.prs"},
      {"EUC-JP", *euc(pairs), "EUC-JP", false,
       "okikaeru: p.prs: looks like EUC-JP, not Shift JIS (--any-encoding "
       "reads it as it is); convert it with: iconv -f EUC-JP -t CP932 p.prs "
       "> p.sjis.prs"},
      {"UTF-8, Japanese", pairs, "UTF-8", true,
       "okikaeru: p.prs: Shift JIS ではなく UTF-8 のようです（そのまま読むには "
       "--any-encoding）。変換するには: iconv -f UTF-8 -t CP932 p.prs > "
       "p.sjis.prs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = RefusedPairFile(c.pairs, c.japanese, c.message);
    // The suggested conversion makes a pair file that works.
    RunSuggested(result.output, "iconv ");
    EXPECT_EQ(Get("p.sjis.prs"), Sjis(pairs));
    const auto again = Run({"/Fp.sjis.prs", "doc.txt"});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(Get("doc.txt"), Sjis("ちかんの前の行\r\nxyz\r\n"));
  }
}

TEST_F(Refusals, TargetInAnotherEncodingAfterThePass) {
  struct Case {
    std::string label;
    std::string target;
    std::string from;
  };
  test_support::Recoder euc("EUC-JP", "UTF-8");
  const std::string text =
      "置換の前の行、そしてその次の行はありません\r\nabc\r\n";
  std::string long_text;
  // Long enough to be read in stretches on several threads.
  std::string ascii;
  while (long_text.size() < 1024 * 1024) {
    long_text += text;
    ascii += "abc, plain ASCII lines\r\n";
  }
  const Case cases[] = {
      {"UTF-8", text, "UTF-8"},
      {"EUC-JP", *euc(text), "EUC-JP"},
      {"UTF-8, several stretches", long_text, "UTF-8"},
      {"EUC-JP, several stretches", *euc(long_text), "EUC-JP"},
      // What tells is in the last stretch, or in the first.
      {"UTF-8 at the end", ascii + "日本語\r\n", "UTF-8"},
      {"EUC-JP at the start", *euc("ありません\r\n") + ascii, "EUC-JP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("Doc.txt", c.target);
    Put("OKIKAERU.PRS", "old pairs\r\n");
    // The pair typed in is saved when the entry ends, before the pass.
    const auto result = Run({"doc.txt"}, "abc\nxyz\ny\n\n");
    EXPECT_EQ(result.status, 2) << result.output.substr(0, 2000);
    EXPECT_THAT(result.output, HasSubstr("okikaeru: Doc.txt: looks like " +
                                         c.from + ", not Shift JIS"));
    EXPECT_THAT(result.output,
                HasSubstr("; convert it with: iconv -f " + c.from +
                          " -t CP932 Doc.txt > Doc.sjis.txt\n"));
    ExpectNothingWritten("Doc.txt", c.target);
    EXPECT_EQ(Get("OKIKAERU.PRS"), PairFile({"abc", "xyz"}));
  }
}

TEST_F(Refusals, AnyEncodingGoesOn) {
  const std::string pairs = "置換,ちかん\r\nabc,xyz\r\n\r\n\r\n";
  const std::string target = "置換の前の行\r\nabc\r\n";
  struct Case {
    std::string label;
    std::string pairs;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"pair file", pairs, {"/Fp.prs", "--any-encoding", "doc.txt"}},
      {"target",
       PairFile({"abc", "xyz"}),
       {"--any-encoding", "/Fp.prs", "doc.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("doc.txt", target);
    Put("p.prs", c.pairs);
    const auto result = Run(c.args);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, Not(HasSubstr("okikaeru:")));
    // The bytes read as Shift JIS: the ASCII pair applies.
    EXPECT_THAT(Get("doc.txt"), HasSubstr("\r\nxyz\r\n"));
    EXPECT_EQ(Get("OKIKAERU.ORG"), target);
  }
}

TEST_F(Refusals, PairFileWithNoPairSaysWhy) {
  struct Case {
    std::string label;
    std::string pairs;
    bool japanese;
    std::string message;
  };
  const Case cases[] = {
      {"LF line ends", "abc\nxyz\n\n\n", false,
       "okikaeru: p.prs: no pair read: its lines end in LF alone, and a pair "
       "file's lines end in CR LF; convert it with: sed 's/\\r*$/\\r/' p.prs "
       "> p.crlf.prs"},
      {"LF line ends, Japanese", "abc\nxyz\n\n\n", true,
       "okikaeru: p.prs: 組を読めませんでした。行末が LF だけです。組ファイルの"
       "行末は CR LF です。変換するには: sed 's/\\r*$/\\r/' p.prs > "
       "p.crlf.prs"},
      {"empty", "", false,
       "okikaeru: p.prs: no pair read: the file holds no text"},
      {"empty, Japanese", "\x1A", true,
       "okikaeru: p.prs: "
       "組を読めませんでした。ファイルに何も書かれていません。"},
      {"blank first line", "  \r\nabc\r\nxyz\r\n", false,
       "okikaeru: p.prs: no pair read: the first search text is empty, and an "
       "empty text ends the pairs"},
      {"blank first line, Japanese", "\r\n", true,
       "okikaeru: p.prs: "
       "組を読めませんでした。最初の検索文字列が空です。空の文字列"
       "で組は終わります。"},
      {"no replacement", "abc\r\n", false,
       "okikaeru: p.prs: no pair read: the first search text has no "
       "replacement, and an empty text ends the pairs"},
      {"empty replacement, Japanese", "abc\r\n\r\nabc\r\nxyz\r\n", true,
       "okikaeru: p.prs: "
       "組を読めませんでした。最初の検索文字列に置換後の文字列が"
       "ありません。空の文字列で組は終わります。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RefusedPairFile(c.pairs, c.japanese, c.message);
  }
  // The suggested conversion makes a pair file that works.
  Fresh();
  Put("doc.txt", kTarget);
  Put("p.prs", "abc\nxyz\n\n\n");
  const auto result = Run({"/Fp.prs", "doc.txt"});
  RunSuggested(result.output, "sed ");
  EXPECT_EQ(Get("p.crlf.prs"), PairFile({"abc", "xyz"}));
}

// The Japanese manual pages of manpages-ja, in CP932 (the pages that hold
// a character CP932 lacks left out).
std::vector<std::string> ManPagesJaInCp932() {
  std::vector<std::string> pages;
  test_support::Recoder to_sjis("CP932", "UTF-8");
  for (const std::string& page : test_support::ManPagesJa()) {
    if (std::optional<std::string> sjis = to_sjis(page)) {
      pages.push_back(*sjis);
    }
  }
  return pages;
}

TEST_F(Refusals, ShiftJisTextIsNotRefused) {
  // The benchmark's sample text, in stretches on several threads.
  const auto made = test_support::RunProgram(
      {OKIKAERU_MAKE_SAMPLE, dir_->path(), "8"}, "", dir_->path());
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string sample = Get("sample.txt");
  auto result = Run({"/Fpairs20.prs", "sample.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, Not(HasSubstr("okikaeru:")));
  EXPECT_TRUE(Get("OKIKAERU.ORG") == sample);
  EXPECT_TRUE(Get("sample.txt") != sample);

  std::vector<std::string> pages = ManPagesJaInCp932();
  if (pages.empty()) {
    GTEST_SKIP() << "manpages-ja is not installed (tools/install-deps.sh)";
  }
  std::string all;
  for (const std::string& page : pages) {
    all += page;
  }
  Fresh();
  Put("p.prs", PairFile({Sjis("名前"), Sjis("なまえ")}));
  Put("all.txt", all);
  result = Run({"/Fp.prs", "all.txt"});
  EXPECT_EQ(result.status, 0) << result.output.substr(0, 2000);
  EXPECT_TRUE(Get("OKIKAERU.ORG") == all);
  // And some on their own, each short enough to be read in order on one
  // thread.
  for (std::size_t k = 0; k < pages.size(); k += 50) {
    Put("page.txt", pages[k]);
    result = Run({"/Fp.prs", "page.txt"});
    EXPECT_EQ(result.status, 0) << result.output.substr(0, 2000);
  }
}

}  // namespace
}  // namespace okikaeru_test
