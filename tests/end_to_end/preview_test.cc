// --dry-run end to end: the diff that the built program prints, applied
// with patch, gives what a real run writes; nothing is written; standard
// output holds the diff and the counts alone, in the locale's codeset.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"
#include "tests/support/posix/run_program.h"

namespace okikaeru_test {
namespace {

// The status is the exit code of the shell that ran the program, which is the program's own once
// the cd before it has succeeded. It is -1 when the shell did not exit normally, so no expected
// status can match by chance.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The built program in `dir` under `locale`, through sh so that standard
// error is kept apart; its input, output and error files lie in `aside`.
Outcome RunIn(const std::string& dir, const test_support::TempDir& aside,
              const std::string& locale, const std::string& args,
              const std::string& input = "") {
  test_support::WriteFileBytes(aside.File("in"), input);
  // The paths stand in single quotes and so must hold none themselves, while args is left bare for
  // the shell to split: "--dry-run /FP.PRS T.TXT" arrives as three words. LC_ALL outranks every
  // other locale variable, so the caller's environment cannot change the codeset. The redirections
  // are opened after the cd, so aside needs absolute paths.
  const std::string command = "cd '" + dir + "' && LANG= LC_ALL=" + locale +
                              " '" OKIKAERU_PATH "' " + args + " <'" +
                              aside.File("in") + "' >'" + aside.File("out") +
                              "' 2>'" + aside.File("err") + "'";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = test_support::ReadFileBytes(aside.File("out"));
  outcome.err = test_support::ReadFileBytes(aside.File("err"));
  return outcome;
}

// Every entry of the directory with its bytes.
std::string Listing(const std::string& dir) {
  // Taken before and after a run and compared, this shows a file added, removed, renamed or
  // changed in content. A file rewritten with the same bytes goes unnoticed.
  std::string listing;
  for (const std::string& name : test_support::EntryNames(dir)) {
    listing +=
        name + "=" + test_support::ReadFileBytes(dir + "/" + name) + "\n";
  }
  return listing;
}

// Whether `locale -a` names it, as it spells codesets ("ja_JP.utf8").
bool HasLocale(const std::string& name) {
  // Both sides are brought to one spelling: "ja_JP.UTF-8" becomes "ja_jp.utf8" here, tr drops the
  // hyphens from the list, and grep ignores case. The -x makes it match a whole line, so a longer
  // locale name that merely contains this one does not count.
  std::string spelled;
  for (char c : name) {
    if (c != '-') {
      spelled += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  const std::string command =
      "locale -a 2>/dev/null | tr -d - | grep -qix '" + spelled + "'";
  return std::system(command.c_str()) == 0;
}

// The diff and the count lines of a preview's output.
struct Preview {
  std::string diff;
  std::vector<std::string> counts;
};

// Sorts the output line by line. A line that starts with count_word is a count and loses its line
// end; any other belongs to the diff and keeps its bytes, since patch needs them exact. Diff lines
// cannot be mistaken for counts, as they start with "-", "+", " " or "@". The word depends on the
// locale, so the caller gives it.
Preview Split(const std::string& out, const std::string& count_word) {
  Preview preview;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string line = out.substr(at, end - at);
    // With the start position 0, rfind can match only at the line's beginning, which makes this a
    // prefix test.
    if (line.rfind(count_word, 0) == 0) {
      preview.counts.push_back(line.substr(0, line.size() - 1));
    } else {
      EXPECT_TRUE(preview.counts.empty()) << "diff after the counts: " << line;
      preview.diff += line;
    }
    at = end;
  }
  return preview;
}

// The program runs in the fixture's dir_, while the files that the tests make for themselves go to
// aside_. A listing of dir_ around a preview therefore shows only what the program did.
class Dry : public Okikaeru {
 protected:
  // The preview in the test's directory, the real run on a copy elsewhere;
  // the diff applied to another copy must give the real run's result.
  // Gives the preview's count lines.
  std::vector<std::string> ExpectPatchGivesResult(
      const std::string& target, const std::vector<std::string>& pair_texts,
      int expected_status) {
    // Texts that hold a CR are typed, since a pair file cannot hold one.
    std::string typed;
    // Each pair becomes search text, replacement and the "y" that keeps it: {"a\rb", "+"} gives
    // "a\rb\n+\ny\n". The texts must come in twos; an odd last one would be dropped.
    for (std::size_t k = 0; k + 1 < pair_texts.size(); k += 2) {
      typed += pair_texts[k] + "\n" + pair_texts[k + 1] + "\ny\n";
    }
    // An empty search text ends the entry.
    typed += "\n";
    // The typed answers are on standard input in either case, but with /F the program takes its
    // pairs from the file.
    const std::string args =
        typed.find('\r') != std::string::npos ? "T.TXT" : "/FP.PRS T.TXT";
    Put("T.TXT", target);
    Put("P.PRS", PairFile(pair_texts));
    // Listed only after both files are put, so that any later difference is the preview's doing.
    const std::string before = Listing(dir_->path());
    const Outcome dry =
        RunIn(dir_->path(), aside_, "C.UTF-8", "--dry-run " + args, typed);
    EXPECT_EQ(dry.status, expected_status) << dry.err;
    EXPECT_EQ(Listing(dir_->path()), before) << "a preview wrote";

    test_support::TempDir real;
    test_support::WriteFileBytes(real.File("T.TXT"), target);
    test_support::WriteFileBytes(real.File("P.PRS"), PairFile(pair_texts));
    // The real run ends with 0 whether or not it changed anything. Only the preview tells the two
    // apart, with 1 for a difference and 0 for none, as diff does.
    EXPECT_EQ(RunIn(real.path(), aside_, "C.UTF-8", args, typed).status, 0);
    const std::string result = test_support::ReadFileBytes(real.File("T.TXT"));

    const Preview preview = Split(dry.out, "pair ");
    // Without a difference the preview prints nothing at all, not even counts of zero, so the list
    // returned here is empty.
    if (expected_status == 0) {
      EXPECT_EQ(dry.out, "");
      EXPECT_EQ(result, target);
      return preview.counts;
    }
    // What precedes the first "@@" is the whole header. It names the target on both sides and
    // carries no time stamps.
    EXPECT_EQ(preview.diff.substr(0, preview.diff.find("@@")),
              "--- T.TXT\n+++ T.TXT (rewritten)\n");
    // In the UTF-8 locale the diff is UTF-8.
    test_support::WriteFileBytes(aside_.File("copy"), Utf8(target));
    test_support::WriteFileBytes(aside_.File("diff"), preview.diff);
    // The file to patch is named outright, so the names in the diff's header play no part. Without
    // --binary, patch might treat the CR of a CR LF line end as something to strip.
    const std::string patch = "patch -s --binary '" + aside_.File("copy") +
                              "' <'" + aside_.File("diff") + "'";
    EXPECT_EQ(std::system(patch.c_str()), 0) << preview.diff;
    // That patch succeeded is not enough, since it may place a hunk with some leeway; the bytes
    // must be the real run's.
    EXPECT_EQ(test_support::ReadFileBytes(aside_.File("copy")), Utf8(result))
        << preview.diff;
    return preview.counts;
  }

  // The body of `diff -u` (its header left out) of two texts.
  std::string DiffU(const std::string& a, const std::string& b) {
    test_support::WriteFileBytes(aside_.File("a"), a);
    test_support::WriteFileBytes(aside_.File("b"), b);
    // diff's first two lines hold file names and times, so tail starts at the third. The
    // pipeline's status is tail's, which keeps diff's 1 for differing texts from failing the check
    // below.
    const std::string command = "diff -u '" + aside_.File("a") + "' '" +
                                aside_.File("b") + "' | tail -n +3 >'" +
                                aside_.File("d") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return test_support::ReadFileBytes(aside_.File("d"));
  }

  test_support::TempDir aside_;
};

std::string Numbered(int from, int to, const std::string& end = "\r\n") {
  std::string lines;
  for (int n = from; n <= to; ++n) {
    lines += "line " + std::to_string(n) + end;
  }
  return lines;
}

TEST_F(Dry, DiffAppliedWithPatchGivesTheRealRunsResult) {
  struct Case {
    const char* what;
    std::string target;
    std::vector<std::string> pairs;
    int status;
  };
  // Hunks carry three lines of context on each side, so changes 6 lines apart share one hunk (3 +
  // 3) and changes 7 apart leave a line between two. The LF case matches no pair and still ends
  // with 1, because every line end becomes CR LF. The literal with the Ctrl-Z is split in two
  // since "cd" would otherwise be read as more hex digits.
  const Case kCases[] = {
      {"first line", "cat\r\n" + Numbered(1, 9), {"cat", "dog"}, 1},
      {"last line without its line end",
       Numbered(1, 9) + "cat",
       {"cat", "dog"},
       1},
      {"LF lines all get CR LF", "a\nb\nc\n", {"zz", "y"}, 1},
      {"hunks merge across 6 lines",
       "x\r\n" + Numbered(1, 6) + "x\r\n",
       {"x", "yy"},
       1},
      {"hunks apart across 7",
       "x\r\n" + Numbered(1, 7) + "x\r\n" + Numbered(8, 20),
       {"x", "y"},
       1},
      {"a lone CR stays in its line", "a\rb\r\nc\r\n", {"b", "d"}, 1},
      {"a replacement with a CR",
       Numbered(1, 12) + "a-b\r\n" + Numbered(13, 20),
       {"-", "x\ry"},
       1},
      {"a search with a CR", "a\rb\r\n" + Numbered(1, 8), {"a\rb", "+"}, 1},
      {"text after a Ctrl-Z",
       "ab\x1A"
       "cd\r\nab\r\n",
       {"a", "x"},
       1},
      {"an MS-DOS end", "ab\r\n" + Numbered(1, 3) + "\x1A", {"a", "x"}, 1},
      {"no change", Numbered(1, 5), {"cat", "dog"}, 0},
      {"empty target", "", {"cat", "dog"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ExpectPatchGivesResult(c.target, c.pairs, c.status);
  }
}

// Where each line is changed or kept, the diff is diff -u's line for line.
TEST_F(Dry, HunksAreDiffUs) {
  // In turn: a gap of 6 that joins two hunks; a gap of 7 that keeps them apart, with a last line
  // lacking its line end; and a change on the last line with only two lines of context before it.
  const std::string targets[] = {
      "x\r\n" + Numbered(1, 6) + "x\r\n" + Numbered(7, 9),
      "x\r\n" + Numbered(1, 7) + "x\r\n" + Numbered(8, 20) + "x",
      Numbered(1, 2) + "x\r\n",
  };
  for (const std::string& target : targets) {
    Fresh();
    Put("T.TXT", target);
    Put("P.PRS", PairFile({"x", "y"}));
    const Outcome dry =
        RunIn(dir_->path(), aside_, "C.UTF-8", "--dry-run /FP.PRS T.TXT");
    std::string result;
    for (char byte : target) {
      result += byte == 'x' ? 'y' : byte;
    }
    // A run ends the last line with CR LF even if the target did not, so the second target's final
    // "x" must become "y\r\n" here too.
    if (result.back() != '\n') {
      result += "\r\n";
    }
    const Preview preview = Split(dry.out, "pair ");
    EXPECT_EQ(preview.diff.substr(preview.diff.find("@@")),
              DiffU(target, result));
  }
}

TEST_F(Dry, CountsArePerPairInTheRulesReading) {
  struct Case {
    const char* what;
    std::string target;
    std::vector<std::string> pairs;
    std::vector<std::string> counts;
  };
  // Many lines, so that the pass runs on several threads.
  std::string many;
  for (int n = 0; n < 40000; ++n) {
    many += "red cat and blue dog " + std::to_string(n) + "\r\n";
  }
  // Each pair works on what the earlier ones left: "ab" becomes "bb" after pair 1, so pair 2
  // counts 2. Matches do not overlap: "aaaaa" holds "aa" at 0 and 2, and one "a" remains. In Shift
  // JIS "ア" is 0x83 0x41 and its second byte equals "A", yet only the two real letters count. A
  // pair that matched nothing is still listed, with 0, and a CR in a text is shown as \r.
  const Case kCases[] = {
      {"a chain",
       "ab\r\n",
       {"a", "b", "b", "c"},
       {"pair 1: \"a\" -> \"b\": 1 replaced",
        "pair 2: \"b\" -> \"c\": 2 replaced"}},
      {"overlapping",
       "aaaaa\r\n",
       {"aa", "x"},
       {"pair 1: \"aa\" -> \"x\": 2 replaced"}},
      {"a character's second byte is not a start",
       Sjis("アA") + "A\r\n",
       {"A", "b"},
       {"pair 1: \"A\" -> \"b\": 2 replaced"}},
      {"pairs sharing a reading, on threads",
       many,
       {"red", "green", "blue", "pink", "cat", "owl", "zebra", "x", "pink",
        "teal"},
       {"pair 1: \"red\" -> \"green\": 40000 replaced",
        "pair 2: \"blue\" -> \"pink\": 40000 replaced",
        "pair 3: \"cat\" -> \"owl\": 40000 replaced",
        "pair 4: \"zebra\" -> \"x\": 0 replaced",
        "pair 5: \"pink\" -> \"teal\": 40000 replaced"}},
      {"a replacement with a CR",
       "a-b-c\r\n",
       {"-", "x\ry"},
       {"pair 1: \"-\" -> \"x\\ry\": 2 replaced"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Fresh();
    EXPECT_EQ(ExpectPatchGivesResult(c.target, c.pairs, 1), c.counts);
  }
}

TEST_F(Dry, TypedPairsAreNotSavedAndTheDialogueGoesToStandardError) {
  // Without saved pairs no OKIKAERU.PRS may appear; with them the old pair must survive. The
  // listing catches both.
  for (bool saved_before : {false, true}) {
    SCOPED_TRACE(saved_before);
    Fresh();
    Put("T.TXT", "a cat\r\n");
    if (saved_before) {
      Put("OKIKAERU.PRS", PairFile({"old", "pair"}));
    }
    const std::string before = Listing(dir_->path());
    const Outcome dry = RunIn(dir_->path(), aside_, "C.UTF-8",
                              "--dry-run T.TXT", "cat\ndog\ny\n\n");
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(Listing(dir_->path()), before);
    EXPECT_EQ(dry.out,
              "--- T.TXT\n+++ T.TXT (rewritten)\n@@ -1 +1 @@\n-a cat\r\n"
              "+a dog\r\npair 1: \"cat\" -> \"dog\": 1 replaced\n");
    // The dialogue has to be on standard error, or its prompts would end up inside a diff sent to
    // a file.
    EXPECT_NE(dry.err.find("検索するのは、:"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("<cat> を <dog>"), std::string::npos) << dry.err;
  }
}

TEST_F(Dry, VerboseRunShowsTheCountsAfterTheCommit) {
  Put("T.TXT", "a cat, a cat\r\n");
  // The order matters for the counts: "a" is found twice only because "cat" is already "dog" by
  // then. In the untouched line it would be found four times.
  Put("P.PRS", PairFile({"cat", "dog", "a", "the"}));
  const Outcome run =
      RunIn(dir_->path(), aside_, "C.UTF-8", "--verbose /FP.PRS T.TXT");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Get("T.TXT"), "the dog, the dog\r\n");
  const std::string counts =
      "pair 1: \"cat\" -> \"dog\": 2 replaced\n"
      "pair 2: \"a\" -> \"the\": 2 replaced\n";
  // Keeps the subtraction below from wrapping around when the output is shorter than the counts.
  // Only the tail is compared, as other output may come first.
  ASSERT_GE(run.out.size(), counts.size());
  EXPECT_EQ(run.out.substr(run.out.size() - counts.size()), counts) << run.out;
}

// The diff in the locale's codeset: applied to the texts converted to it,
// it gives the real run's result converted so.
TEST_F(Dry, DiffIsInTheLocalesCodeset) {
  const std::string target =
      Sjis("一行目\r\n猫がいる\r\n三行目\r\n") + "\x83\r\n";  // a lone lead
  const std::vector<std::string> pairs = {Sjis("猫"), Sjis("犬")};
  struct Case {
    std::string locale;
    std::string count_word;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    std::string (*to_locale)(const std::string&);
  };
  const Case kCases[] = {
      {"C.UTF-8", "pair ", [](const std::string& s) { return Utf8(s); }},
      {"ja_JP.UTF-8", "ペア ", [](const std::string& s) { return Utf8(s); }},
      {"ja_JP.SJIS", Sjis("ペア "), [](const std::string& s) { return s; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    if (!HasLocale(c.locale)) {
      std::cout << "[ SKIPPED ] the locale " << c.locale
                << " is not installed here\n";
      // Goes on to the next locale; GTEST_SKIP would leave the test and drop the remaining ones.
      continue;
    }
    Fresh();
    Put("T.TXT", target);
    Put("P.PRS", PairFile(pairs));
    const Outcome dry =
        RunIn(dir_->path(), aside_, c.locale, "--dry-run /FP.PRS T.TXT");
    EXPECT_EQ(dry.status, 1) << dry.err;
    const Preview preview = Split(dry.out, c.count_word);
    ASSERT_EQ(preview.counts.size(), 1u) << dry.out;
    // Only the part with the texts and the number is looked for, since the words around it change
    // with the language.
    EXPECT_NE(preview.counts[0].find(c.to_locale(Sjis("\"猫\" -> \"犬\": 1"))),
              std::string::npos)
        << preview.counts[0];
    // The lone lead byte has no form in UTF-8: shown as "?" on both sides.
    std::string old_text =
        c.to_locale(Sjis("一行目\r\n猫がいる\r\n三行目\r\n"));
    std::string new_text =
        c.to_locale(Sjis("一行目\r\n犬がいる\r\n三行目\r\n"));
    const std::string lone = c.locale == "ja_JP.SJIS" ? "\x83" : "?";
    old_text += lone + "\r\n";
    new_text += lone + "\r\n";
    test_support::WriteFileBytes(aside_.File("copy"), old_text);
    test_support::WriteFileBytes(aside_.File("diff"), preview.diff);
    const std::string patch = "patch -s --binary '" + aside_.File("copy") +
                              "' <'" + aside_.File("diff") + "'";
    EXPECT_EQ(std::system(patch.c_str()), 0) << preview.diff;
    EXPECT_EQ(test_support::ReadFileBytes(aside_.File("copy")), new_text);
  }
}

}  // namespace
}  // namespace okikaeru_test

namespace okikaeru_test {
namespace {

// A restore previewed writes nothing either: the diff of the target
// against the backup it would be given.
TEST_F(Dry, RestoreIsShownAndNotMade) {
  Put("T.TXT", "new\r\nsame\r\n");
  Put("OKIKAERU.ORG", "old\r\nsame\r\n");
  const std::string before = Listing(dir_->path());
  const Outcome dry =
      RunIn(dir_->path(), aside_, "C.UTF-8", "--dry-run /B T.TXT");
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_EQ(Listing(dir_->path()), before);
  // The target is the "-" side and the backup the "+" side, the direction in which a restore would
  // change the file. The exact match also shows that no count lines follow, as a restore has no
  // pairs.
  EXPECT_EQ(dry.out,
            "--- T.TXT\n+++ T.TXT (rewritten)\n@@ -1,2 +1,2 @@\n-new\r\n"
            "+old\r\n same\r\n");
}

}  // namespace
}  // namespace okikaeru_test
