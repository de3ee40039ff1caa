// The utility's start: command line, pairs at the console or from a file,
// and the error report, run end to end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The texts below are compared with the output byte for byte. What is typed is not echoed in it,
// so a whole dialogue is simply these strings joined in order.
const std::string kOpening =
    "リターンのみの入力で置換を開始します。\n"
    "置き換えは２０組までです。さてと、はじめましょう。\n";
const std::string kSearchPrompt = "検索するのは、:? \n";
const std::string kReplacementPrompt = "置換後は‥‥　:? \n";
const std::string kConfirm =
    "訂正したい時は‥<N>を‥O.K ならその他のキーを押してね。\n";

// What the console shows once both texts of a pair are entered, just before it waits for the key.
// An empty replacement appears as "<>".
std::string Shown(const std::string& search, const std::string& replacement) {
  return "<" + search + "> を <" + replacement + ">に置換します。\n" + kConfirm;
}

// The contents tell which source was used: X comes from a named pair file, P from OKIKAERU.PRS,
// and "restored" from the backup.
TEST_F(Okikaeru, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string changed;   // the file that must end up changed, or ""
    std::string contents;  // what it must hold
  };
  // A bare /F takes the default pair file, so a name after a blank counts as a target: "/F pairs
  // a.txt" names two and is refused. Of two /F switches the last one counts, and the missing file
  // "nope" is no error. /B wins over a /F that comes after it.
  const Case cases[] = {
      // No file named, or more than one: refused before anything is done.
      {{}, 2, "", ""},
      {{"/B"}, 2, "", ""},
      {{"/Fpairs", "a.txt", "b.txt"}, 2, "", ""},
      {{"/B", "a.txt", "/Fpairs"}, 0, "a.txt", "restored\r\n"},
      {{"/Fpairs", "a.txt"}, 0, "a.txt", "X\r\n"},
      {{"/F", "a.txt"}, 0, "a.txt", "P\r\n"},
      {{"/F", "pairs", "a.txt"}, 2, "", ""},
      {{"-fpairs", "a.txt"}, 0, "a.txt", "X\r\n"},
      {{"-b", "a.txt"}, 0, "a.txt", "restored\r\n"},
      {{"/b", "a.txt"}, 0, "a.txt", "restored\r\n"},
      {{"/Fpairs", "y", "b.txt", "a.txt"}, 2, "", ""},
      {{"/Fnope", "/Fpairs", "a.txt"}, 0, "a.txt", "X\r\n"},
      // The hyphen is a switch character: target MY, pair file ILE.TXT.
      {{"my-file.txt"}, 0, "my", "X\r\n"},
      {{"/S", "/Fpairs", "a.txt"}, 0, "a.txt", "X\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Fresh();
    for (const char* name : {"a.txt", "b.txt", "my"}) {
      Put(name, "a\r\n");
    }
    Put("pairs", PairFile({"a", "X"}));
    Put("ile.txt", PairFile({"a", "X"}));
    Put("OKIKAERU.PRS", PairFile({"a", "P"}));
    Put("OKIKAERU.ORG", "restored\r\n");
    // The two streams are kept apart because a refusal must leave standard output empty and
    // explain itself on standard error.
    auto result = RunApart(c.args);
    EXPECT_EQ(result.status, c.status) << result.output << result.error;
    for (const char* name : {"a.txt", "b.txt", "my"}) {
      // All three candidates are checked, so a run that rewrites the wrong file fails even if the
      // right one changed too.
      EXPECT_EQ(Get(name), name == c.changed ? c.contents : "a\r\n") << name;
    }
    if (c.changed.empty()) {
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(Get("OKIKAERU.ORG"), "restored\r\n");
    }
    // Only a refusal has something to say on standard error.
    EXPECT_EQ(result.error.empty(), c.status == 0) << result.error;
  }
}

TEST_F(Okikaeru, IgnoredSwitchStillEntersPairsAtTheConsole) {
  Put("a.txt", "a\r\n");
  // The input is empty, so the entry ends at its first search prompt. That counts as having no
  // pairs, not as an error: the status is 0 and nothing is saved.
  auto result = Run({"a.txt", "/X"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kOpening + kSearchPrompt);
  EXPECT_FALSE(Has("OKIKAERU.PRS"));
  EXPECT_EQ(Get("a.txt"), "a\r\n");
}

TEST_F(Okikaeru, PairFiles) {
  struct Case {
    std::string name;
    std::string pair_file;
    std::string target_after;  // of a target holding "abc\r\n"
    int status = 0;            // 2 where the file gives no pair
  };
  // The first row gives the pair a to b, and its third line has no partner and is dropped: "abc"
  // becomes "bbc". Line ends and commas both separate texts, so "a,x,c,y" is two pairs. A blank
  // replacement ends the list, so c to y counts but b to z is not reached, giving "aby". Quotes
  // keep blanks and commas: b becomes " ," and the result is "a ,c".
  const Case cases[] = {
      {"hand-made, three lines", "a\r\nb\r\nc\r\n", "bbc\r\n"},
      {"two lines, no terminator", "a\r\nb\r\n", "bbc\r\n"},
      {"fields on one line", "a,x,c,y\r\n", "xby\r\n"},
      {"empty", "", "abc\r\n", 2},
      {"blank first line", "   \r\na\r\nb\r\n", "abc\r\n", 2},
      {"blank replacement ends the list", "c\r\ny\r\na\r\n  \r\nb\r\nz\r\n",
       "aby\r\n"},
      {"quoted blanks and comma", "\"b\"\r\n\" ,\"\r\n", "a ,c\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Put("t.txt", "abc\r\n");
    Put("p.prs", c.pair_file);
    auto result = Run({"/Fp.prs", "t.txt"});
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_EQ(Get("t.txt"), c.target_after);
    // rfind from position 0 tests only the start of the output: the line naming the pair file
    // comes first, even where the file then gives no pair.
    EXPECT_EQ(result.output.rfind("P.PRSに依って変更します。”\n", 0), 0u)
        << result.output;
  }
}

// The status is the error number: 53 for a missing file, 76 for a missing directory, 62 for a pair
// file that breaks off in blanks. The report names the target, even when the pair file is at
// fault.
TEST_F(Okikaeru, ErrorReports) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int number;
    std::string filename;
  };
  const Case cases[] = {
      {"missing pair file", {"/Fnope.prs", "t.txt"}, 53, "T.TXT"},
      {"missing directory", {"/Fnodir\\p.prs", "t.txt"}, 76, "T.TXT"},
      {"spaces after the last line end",
       {"/Fspaces.prs", "t.txt"},
       62,
       "T.TXT"},
      {"missing target", {"/Fp.prs", "none.txt"}, 53, "NONE.TXT"},
      {"target in a missing directory",
       {"/Fp.prs", "nodir\\t.txt"},
       76,
       "NODIR\\T.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Put("t.txt", "abc\r\n");
    Put("p.prs", PairFile({"a", "b"}));
    // Three blanks without a line end follow a complete pair. The same pair without them is
    // accepted, as in PairFiles.
    Put("spaces.prs", "a\r\nb\r\n   ");
    auto result = Run(c.args);
    EXPECT_EQ(result.status, c.number);
    EXPECT_THAT(result.output, HasSubstr("に依って変更します。”\n" +
                                         ReportOf(c.number, c.filename)));
    EXPECT_EQ(Get("t.txt"), "abc\r\n");
    // Rows with a good pair file but no target get as far as opening the target, and they too must
    // leave no work file behind.
    EXPECT_FALSE(Has("OKIKAERU.$$$"));
  }
}

// In a terminal the report waits for its answer (okikaeru_tmux_test.cc);
// a script's input holds lines meant for later commands and is left alone.
TEST_F(Okikaeru, AScriptsInputIsNeverReadForTheAcknowledgement) {
  Put("t.txt", "x");
  auto result = RunApart({"/Fnope", "t.txt"}, "abc\n1e99\n 12 \nabc\n");
  EXPECT_EQ(result.status, 53);
  EXPECT_TRUE(result.output.ends_with("に依って変更します。”\n" +
                                      ReportOf(53, "T.TXT")))
      << result.output;
  // Standard error names the file that is really missing, while the report on standard output
  // names the target.
  EXPECT_EQ(result.error, "okikaeru: NOPE: file not found (ERR=53)\n");
}

// Cancelled pairs leave no trace in the saved file. The blank replacement of "a,b" is taken as
// empty, so three empty lines end the saved file: the replacement itself and the two that close
// the list. ﾐ shares a key with N on a Japanese keyboard, so it cancels as well.
TEST_F(Okikaeru, ConsoleEntryWithCancelsSavesThePairs) {
  Put("doc.txt", Sjis("猫とcat\r\n"));
  // Cancelled with n, N and ﾐ, then accepted with y.
  auto result = Run({"doc.txt"},
                    "猫\n犬\nn\n猫\n犬\nN\n猫\n犬\nﾐ\n猫\n犬\ny\n"
                    "\"a,b\"\n  \ny\n\n");
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string cancelled = "今のはキャンセル！したよ。\n";
  // A cancelled pair is entered again from its search text, so each round repeats both prompts.
  std::string pair = kSearchPrompt + kReplacementPrompt + Shown("猫", "犬");
  EXPECT_EQ(result.output.rfind(kOpening + pair + cancelled + pair + cancelled +
                                    pair + cancelled + pair + kSearchPrompt +
                                    kReplacementPrompt + Shown("a,b", "") +
                                    kSearchPrompt,
                                0),
            0u)
      << result.output;
  // Japanese typed in UTF-8 is saved in Shift JIS; the comma is quoted.
  EXPECT_EQ(Get("OKIKAERU.PRS"), Sjis("猫\r\n犬\r\n\"a,b\"\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(Get("doc.txt"), Sjis("犬とcat\r\n"));
  EXPECT_EQ(Get("OKIKAERU.ORG"), Sjis("猫とcat\r\n"));
}

// End of input closes the list like an empty search text. Pairs already accepted are saved and
// applied; the one still being entered is dropped.
TEST_F(Okikaeru, EndOfInputDropsThePairItCutsShort) {
  const std::string old_pairs = PairFile({"x", "y"});
  const std::string kept = PairFile({"cat", "dog"});
  struct Case {
    const char* label;
    std::string input;
    bool shown;               // the pair cut short was shown back first
    std::string pairs_after;  // OKIKAERU.PRS afterwards
    std::string target_after;
  };
  // The first pair turns cat into dog. The b to x begun after it must not count, or "a dog b"
  // would end in x. Only a text whose line end has arrived is taken, but the key needs none: "y"
  // as the very last byte still accepts its pair.
  const Case cases[] = {
      {"at the replacement prompt", "cat\ndog\ny\nb\n", false, kept,
       "a dog b\r\n"},
      {"in a replacement without its line end", "cat\ndog\ny\nb\nx", false,
       kept, "a dog b\r\n"},
      {"at the key", "cat\ndog\ny\nb\nx\n", true, kept, "a dog b\r\n"},
      {"in a search text without its line end", "cat\ndog\ny\nb", false, kept,
       "a dog b\r\n"},
      {"a key without its line end still keeps its pair", "cat\ndog\ny", false,
       kept, "a dog b\r\n"},
      {"before any pair is kept", "b\nx\n", true, old_pairs, "a cat b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("doc.txt", "a cat b\r\n");
    // An older list is in place, so the last row can show that it is left alone when no new pair
    // was accepted, and the other rows that it is replaced.
    Put("OKIKAERU.PRS", old_pairs);
    auto result = Run({"doc.txt"}, c.input);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Get("OKIKAERU.PRS"), c.pairs_after);
    EXPECT_EQ(Get("doc.txt"), c.target_after);
    // The prompts do not contain "<b>"; it appears only when the pair is shown back for
    // confirmation.
    EXPECT_EQ(result.output.find("<b>") != std::string::npos, c.shown)
        << result.output;
  }
}

TEST_F(Okikaeru, RefusedCommaIsAskedAgain) {
  Put("doc.txt", "a,b\r\n");
  // Without quotes the comma splits the line into two texts, which the prompt refuses. With quotes
  // the line is one text.
  auto result = Run({"doc.txt"}, "a,b\n\"a,b\"\nc\ny\n\n");
  EXPECT_EQ(result.status, 0);
  // Asked once more, and the answer given then is the one kept.
  EXPECT_EQ(result.output,
            kOpening + "検索するのは、:? \n再入力してください\n" +
                kSearchPrompt + kReplacementPrompt + Shown("a,b", "c") +
                kSearchPrompt + kCopied + kCopied);
  // The quotes are written back, since the comma would otherwise split the text when the file is
  // read.
  EXPECT_EQ(Get("OKIKAERU.PRS"), "\"a,b\"\r\nc\r\n\r\n\r\n");
  EXPECT_EQ(Get("doc.txt"), "c\r\n");
}

TEST_F(Okikaeru, NoPairAtTheConsoleTouchesNothing) {
  // End of input, an empty line and a line of blanks all count as an empty search text and end the
  // entry.
  for (const std::string input : {"", "\n", "   \n"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    Fresh();
    Put("doc.txt", "a\r\n");
    auto result = Run({"doc.txt"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kOpening + kSearchPrompt);
    EXPECT_FALSE(Has("OKIKAERU.PRS"));
    EXPECT_FALSE(Has("OKIKAERU.$$$"));
  }
}

TEST_F(Okikaeru, TwentyPairsEndTheEntry) {
  // Texts that begin alike, as typed pairs often do; two cancelled pairs
  // that do not count toward the twenty; a twenty-first never asked for.
  std::string line, expected, input = "x\nnever\nn\ny\nnever\nN\n";
  // Twenty-one pairs are typed for a limit of twenty. The last, s20 to r20, stays unread, so s20
  // remains in the expected text.
  for (int i = 0; i < 21; ++i) {
    // Two digits each, so that no search text is the beginning of another: s1 would also match in
    // s10.
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    line += (i > 0 ? " s" : "s") + number;
    expected += (i > 0 ? " " : "") + (i < 20 ? "r" + number : "s" + number);
    input += "s" + number + "\nr" + number + "\ny\n";
  }
  Put("doc.txt", line + "\r\n");
  auto result = Run({"doc.txt"}, input);
  EXPECT_EQ(result.status, 0) << result.output;
  std::string saved = Get("OKIKAERU.PRS");
  int lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos;
       at = saved.find("\r\n", at + 2)) {
    ++lines;
  }
  // Twenty pairs of two lines each, and the two empty lines that end the list.
  EXPECT_EQ(lines, 42);
  EXPECT_TRUE(saved.starts_with("s00\r\nr00\r\n"));
  EXPECT_TRUE(saved.ends_with("s19\r\nr19\r\n\r\n\r\n"));
  EXPECT_EQ(result.output.find("s20"), std::string::npos);
  EXPECT_EQ(Get("doc.txt"), expected + "\r\n");
}

TEST_F(Okikaeru, SavedPairsReadBackAsTyped) {
  Put("doc.txt", "a b, c\r\n");
  // The quotes keep the leading blank of " b" and the comma of "x,". In "a b, c" the match is
  // replaced and the old comma stays, which gives "ax,, c".
  auto first = Run({"doc.txt"}, "\" b\"\n\"x,\"\ny\n\n");
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(Get("doc.txt"), "ax,, c\r\n");
  // The old text must be put back first. The rewritten one has no " b" left and would pass the
  // last check even if no pair were read.
  Put("doc.txt", "a b, c\r\n");
  auto second = Run({"/F", "doc.txt"});
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Get("doc.txt"), "ax,, c\r\n");
}

TEST_F(Okikaeru, NamesInJapaneseAndInAnyCase) {
  Put("文書.txt", Sjis("吾輩は猫である\r\n"));
  Put("p.prs", Sjis("猫\r\n犬\r\n"));
  auto result = Run({"/Fp.prs", "文書.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get("文書.txt"), Sjis("吾輩は犬である\r\n"));

  Put("lower.txt", "a\r\n");
  // The name is found whatever its case, and the commit keeps the spelling on disk rather than
  // adding a second file.
  result = Run({"/Fp.prs", "LOWER.TXT"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(Has("lower.txt"));
  EXPECT_FALSE(Has("LOWER.TXT"));
}

TEST_F(Okikaeru, NeverWritesThroughALinkAtThePairFile) {
  Put("victim", "keep\r\n");
  // Saving the pairs must replace this link. Writing through it would overwrite "victim".
  std::filesystem::create_symlink("victim", Path("OKIKAERU.PRS"));
  Put("doc.txt", "a\r\n");
  auto result = Run({"doc.txt"}, "a\nb\ny\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(Get("victim"), "keep\r\n");
  EXPECT_EQ(Get("OKIKAERU.PRS"), "a\r\nb\r\n\r\n\r\n");
}

// Every occurrence of `search` in `text` replaced, from the start.
std::string Replaced(std::string text, const std::string& search,
                     const std::string& replacement) {
  // The position moves past each replacement, so inserted text is not searched again. The search
  // text must not be empty, or the loop would not end.
  for (std::size_t at = 0; (at = text.find(search, at)) != std::string::npos;
       at += replacement.size()) {
    text.replace(at, search.size(), replacement);
  }
  return text;
}

std::string Repeated(const std::string& text, std::size_t count) {
  std::string repeated;
  repeated.reserve(text.size() * count);
  // The count is tested before it is lowered, so 0 gives an empty string.
  while (count-- > 0) {
    repeated += text;
  }
  return repeated;
}

TEST_F(Okikaeru, CtrlZEndsTheTargetOnlyWhereNoTextFollowsIt) {
  const std::string cat = Sjis("猫");
  const std::string dog = Sjis("犬");
  // Several megabytes, so that the pass reads stretches on several threads;
  // a Ctrl-Z inside a line now and then.
  std::string large;
  for (int n = 0; large.size() < (std::size_t{6} << 20); ++n) {
    large += cat + " line " + std::to_string(n) +
             (n % 5000 == 17 ? "\x1A" : "") + cat + "\r\n";
  }
  struct Case {
    std::string name;
    std::string target;
    std::string target_after;
  };
  // In the last row the first of the 3 MiB of LF ends the line that holds the Ctrl-Z. The others
  // are empty lines that each become CR LF, hence the count less one, and the final dog gets a
  // line end of its own.
  const Case cases[] = {
      {"text after a Ctrl-Z is kept and rewritten",
       cat + " a\r\n\x1A" + cat + " after\r\n",
       dog + " a\r\n\x1A" + dog + " after\r\n"},
      {"a Ctrl-Z at the very end ends the text", cat + "\x1A", dog + "\r\n"},
      {"Ctrl-Z bytes after the last line end the text", cat + "\r\n\x1A\x1A",
       dog + "\r\n"},
      {"line ends and Ctrl-Z after the text end it", cat + "\r\n\x1A\r\n\x1A\n",
       dog + "\r\n"},
      {"several megabytes with Ctrl-Z in their lines", large + "\x1A\r\n",
       Replaced(large, cat, dog)},
      {"several megabytes of line ends after a Ctrl-Z, then text",
       cat + "\x1A" + std::string(std::size_t{3} << 20, '\n') + cat,
       dog + "\x1A\r\n" + Repeated("\r\n", (std::size_t{3} << 20) - 1) + dog +
           "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Put("t.txt", c.target);
    // The pair file still ends at its first Ctrl-Z: what follows it, which
    // would replace every Ctrl-Z of the target, is no pair.
    Put("p.prs", cat + "\r\n" + dog + "\r\n\x1A\r\nZ\r\n");
    auto result = Run({"/Fp.prs", "t.txt"});
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string after = Get("t.txt");
    EXPECT_EQ(after.size(), c.target_after.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes on a failure. Only short
    // texts are shown.
    EXPECT_TRUE(after == c.target_after)
        << (after.size() < 100 ? testing::PrintToString(after) : "");
    EXPECT_TRUE(Get("OKIKAERU.ORG") == c.target);
  }
}

class FullDisk : public OkikaeruOnSmallDisk {
 protected:
  void SetUp() override { MountDisk("16k"); }
};

TEST_F(FullDisk, SavingPairsGives61) {
  // With pages of 4 KiB this takes three of the disk's four and doc.txt the last, so there is no
  // room for the saved pairs.
  test_support::WriteFileBytes(disk_ + "/filler", std::string(12 * 1024, 'f'));
  test_support::WriteFileBytes(disk_ + "/doc.txt", "a\r\n");
  std::string input;
  std::string long_text(1000, 'z');
  // Ten pairs of two texts of 1000 bytes make about 20 KB, more than the whole disk. End of input
  // after the last key closes the list, and saving starts.
  for (int i = 0; i < 10; ++i) {
    input += long_text + "\n" + long_text + "\ny\n";
  }
  auto result = RunOnDisk({"doc.txt"}, input);
  EXPECT_EQ(result.status, 61);
  EXPECT_THAT(result.output, HasSubstr(ReportOf(61, "DOC.TXT")));
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/doc.txt"), "a\r\n");
}

}  // namespace
}  // namespace okikaeru_test
