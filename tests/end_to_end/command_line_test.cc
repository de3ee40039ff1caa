// What a user reads on standard error when a run cannot do what was asked:
// a command line refused before anything is done, and the line beside the
// error report, under an English and a Japanese locale.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

using ::testing::HasSubstr;

const char kJapanese[] = "ja_JP.UTF-8";

// The tests under the Japanese locale need it made (tools/install-deps.sh
// does as root).
bool JapaneseLocaleInstalled() {
  const bool installed = std::setlocale(LC_ALL, kJapanese) != nullptr;
  // setlocale changed the whole test process, so the plain locale is put back; the programs under
  // test get theirs by name.
  std::setlocale(LC_ALL, "C");
  return installed;
}

// Closes a refusal for want of a file or for an unknown option; where several files are named,
// kOncePerFile stands in its place.
const std::string kUsage =
    "okikaeru: usage: okikaeru [/Fpairs | /B] FILE   (okikaeru --help tells "
    "more)\n";
const std::string kUsageJa =
    "okikaeru: 使い方: okikaeru [/F組ファイル | /B] ファイル   (詳しくは "
    "okikaeru --help)\n";
// Follows when no file was found but some words were read as switches, as /tmp/x/doc.txt is: it
// splits at its slashes into /TMP, /X and /DOC.TXT.
const std::string kHint =
    "okikaeru: a word that begins with / or - is a switch: write a path with "
    "backslashes, as 'sub\\doc.txt' or '\\tmp\\x\\doc.txt'\n";
const std::string kHintJa =
    "okikaeru: / か - で始まる語はスイッチです。パスは 'sub\\doc.txt' や "
    "'\\tmp\\x\\doc.txt' のように \\ で区切ってください\n";
const std::string kOncePerFile =
    "okikaeru: the backup OKIKAERU.ORG keeps one file, so run once per file, "
    "e.g.: for f in *.txt; do okikaeru /Fpairs \"$f\"; done\n";
const std::string kOncePerFileJa =
    "okikaeru: バックアップ OKIKAERU.ORG は 1 ファイル分なので、1 回に 1 "
    "ファイルずつ実行してください。例: for f in *.txt; do okikaeru /Fpairs "
    "\"$f\"; done\n";

// One command line and the whole text expected on standard error, compared exactly, so the order
// of the hint and usage lines counts too.
struct Refusal {
  std::vector<std::string> args;
  std::string english;   // standard error under C.UTF-8
  std::string japanese;  // and under ja_JP.UTF-8
};

// Words come back upper-cased, save an unknown long option, which is repeated as typed. Several
// files are listed wherever they stand, even past the third word; the limit of three words is told
// only in the last row, where the three are switches and a single name follows. In the row with /F
// alone, the switch has no name attached, so PAIRS counts as a file.
const Refusal kRefusals[] = {
    {{},
     "okikaeru: no file to rewrite\n" + kUsage,
     "okikaeru: 書き換えるファイルがありません\n" + kUsageJa},
    {{"/tmp/x/doc.txt"},
     "okikaeru: no file to rewrite; read as switches: /TMP /X /DOC.TXT\n" +
         kHint + kUsage,
     "okikaeru: 書き換えるファイルがありません。スイッチと読んだ語: /TMP /X "
     "/DOC.TXT\n" +
         kHintJa + kUsageJa},
    {{"-dash.txt"},
     "okikaeru: no file to rewrite; read as switches: -DASH.TXT\n" + kHint +
         kUsage,
     "okikaeru: 書き換えるファイルがありません。スイッチと読んだ語: "
     "-DASH.TXT\n" +
         kHintJa + kUsageJa},
    {{"/B"},
     "okikaeru: no file to rewrite; read as switches: /B\n" + kHint + kUsage,
     "okikaeru: 書き換えるファイルがありません。スイッチと読んだ語: /B\n" +
         kHintJa + kUsageJa},
    {{"--dry-rnu", "a.txt"},
     "okikaeru: unknown option: --dry-rnu\n" + kUsage,
     "okikaeru: 不明なオプションです: --dry-rnu\n" + kUsageJa},
    {{"a.txt", "b.txt"},
     "okikaeru: more than one file to rewrite: A.TXT B.TXT\n" + kOncePerFile,
     "okikaeru: ファイルが複数あります: A.TXT B.TXT\n" + kOncePerFileJa},
    {{"x", "y", "z", "a.txt"},
     "okikaeru: more than one file to rewrite: X Y Z A.TXT\n" + kOncePerFile,
     "okikaeru: ファイルが複数あります: X Y Z A.TXT\n" + kOncePerFileJa},
    {{"/Fpairs", "/B", "/X", "a.txt", "b.txt"},
     "okikaeru: more than one file to rewrite: A.TXT B.TXT\n" + kOncePerFile,
     "okikaeru: ファイルが複数あります: A.TXT B.TXT\n" + kOncePerFileJa},
    {{"/F", "pairs", "a.txt"},
     "okikaeru: more than one file to rewrite: PAIRS A.TXT\n"
     "okikaeru: the pair file's name goes right after the letter F: /Fpairs, "
     "not /F pairs\n" +
         kOncePerFile,
     "okikaeru: ファイルが複数あります: PAIRS A.TXT\n"
     "okikaeru: 組ファイルの名前は F のすぐ後に続けて書きます: /F pairs "
     "ではなく /Fpairs\n" +
         kOncePerFileJa},
    {{"/B", "/X", "/Y", "a.txt"},
     "okikaeru: no file to rewrite; read as switches: /B /X /Y\n" + kHint +
         "okikaeru: only the first three words are read; after them: A.TXT\n" +
         kUsage,
     "okikaeru: 書き換えるファイルがありません。スイッチと読んだ語: /B /X "
     "/Y\n" +
         kHintJa +
         "okikaeru: 読むのは最初の 3 語までです。その後の語: A.TXT\n" +
         kUsageJa},
};

// One failing run. The number is both the exit status and the ERR in the line.
struct Failure {
  const char* label;
  std::vector<std::string> args;
  int number;
  std::string filename;  // the report's "Filename=" line
  std::string english;   // the line on standard error under C.UTF-8
  std::string japanese;  // and under ja_JP.UTF-8
};

// The pair file is named where it is the file that failed; the report's
// own line keeps the target.
const Failure kFailures[] = {
    {"missing pair file",
     {"/Fnope.prs", "t.txt"},
     53,
     "T.TXT",
     "NOPE.PRS: file not found (ERR=53)",
     "NOPE.PRS: ファイルが見つかりません(ERR=53)"},
    {"pair file in a missing directory",
     {"/Fnodir\\p.prs", "t.txt"},
     76,
     "T.TXT",
     "NODIR\\P.PRS: directory not found (ERR=76)",
     "NODIR\\P.PRS: パス名が見つかりません(ERR=76)"},
    {"spaces after the pair file's last line end",
     {"/Fspaces.prs", "t.txt"},
     62,
     "T.TXT",
     "SPACES.PRS: input past end of file (ERR=62)",
     "SPACES.PRS: ファイルの終わりに達しました(ERR=62)"},
    {"missing target",
     {"/Fp.prs", "none.txt"},
     53,
     "NONE.TXT",
     "NONE.TXT: file not found (ERR=53)",
     "NONE.TXT: ファイルが見つかりません(ERR=53)"},
    {"target that is a directory",
     {"/Fp.prs", "sub"},
     75,
     "SUB",
     "SUB: access denied (ERR=75)",
     "SUB: パス名が不適切です(ERR=75)"},
    {"line too long for a text",
     {"/Fp.prs", "long.txt"},
     5,
     "LONG.TXT",
     "LONG.TXT: argument out of range (ERR=5)",
     "LONG.TXT: 引数が許される範囲ではありません(ERR=5)"},
};

// Runs each table in one language; the pointer to member picks the column, so both languages go
// through the same steps.
class Said : public Okikaeru {
 protected:
  // Refused with 2, and nothing read, written or shown on the console.
  void ExpectRefusals(const std::string& locale,
                      std::string Refusal::*expected);
  // The report on the console and its line on standard error.
  void ExpectFailures(const std::string& locale,
                      std::string Failure::*expected);
};

void Said::ExpectRefusals(const std::string& locale,
                          std::string Refusal::*expected) {
  for (const Refusal& c : kRefusals) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Fresh();
    // Three files to begin with; the count at the end relies on this number to show that nothing
    // was added.
    Put("a.txt", "a\r\n");
    Put("pairs", PairFile({"a", "X"}));
    Put("OKIKAERU.ORG", "old\r\n");
    // The typed input would answer a run that went on to ask for pairs, so a command line wrongly
    // accepted would show itself by a changed file or by console output.
    auto result = RunApart(c.args, "a\nb\ny\n\n", locale);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.error, c.*expected);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(Get("a.txt"), "a\r\n");
    EXPECT_EQ(Get("OKIKAERU.ORG"), "old\r\n");
    EXPECT_EQ(test_support::EntryNames(dir_->path()).size(), 3u);
  }
}

TEST_F(Said, RefusedCommandLinesSayWhyInEnglish) {
  ExpectRefusals("C.UTF-8", &Refusal::english);
}

TEST_F(Said, RefusedCommandLinesSayWhyInJapanese) {
  if (!JapaneseLocaleInstalled()) {
    GTEST_SKIP() << "no " << kJapanese << " locale (tools/install-deps.sh "
                 << "makes it as root)";
  }
  ExpectRefusals(kJapanese, &Refusal::japanese);
}

void Said::ExpectFailures(const std::string& locale,
                          std::string Failure::*expected) {
  for (const Failure& c : kFailures) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("t.txt", "abc\r\n");
    // One line of 32768 bytes before its line end, for the row that ends with ERR=5.
    Put("long.txt", std::string(32768, 'a') + "\r\n");
    Put("p.prs", PairFile({"a", "b"}));
    // Three blanks follow the last line end, with no line end of their own: the row that expects
    // ERR=62.
    Put("spaces.prs", "a\r\nb\r\n   ");
    std::filesystem::create_directory(Path("sub"));
    auto result = RunApart(c.args, "", locale);
    EXPECT_EQ(result.status, c.number);
    // The console may show more than the report, so only the report is looked for; standard error
    // must hold its one line and nothing else.
    EXPECT_THAT(result.output, HasSubstr(ReportOf(c.number, c.filename)));
    EXPECT_EQ(result.error, "okikaeru: " + c.*expected + "\n");
    // t.txt must keep its text in each row, also where another file is the target.
    EXPECT_EQ(Get("t.txt"), "abc\r\n");
  }
}

TEST_F(Said, TheReportsLineOnStandardErrorNamesTheFileInEnglish) {
  ExpectFailures("C.UTF-8", &Failure::english);
}

TEST_F(Said, TheReportsLineOnStandardErrorNamesTheFileInJapanese) {
  if (!JapaneseLocaleInstalled()) {
    GTEST_SKIP() << "no " << kJapanese << " locale (tools/install-deps.sh "
                 << "makes it as root)";
  }
  ExpectFailures(kJapanese, &Failure::japanese);
}

// The loop a user writes for several files: a missing one is reported and
// the loop goes on, its later names still read by the shell.
TEST_F(Okikaeru, AScriptsLoopGoesOnPastAFailure) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    Put(name, "a\r\n");
  }
  Put("p.prs", PairFile({"a", "X"}));
  Put("list", "a.txt\nmissing.txt\nb.txt\nc.txt\n");
  // The program's standard input is left as the loop's own, the list of names. Had a run read from
  // it, names would vanish from the loop; b.txt and c.txt rewritten show that none did. Output is
  // appended so that the four runs share one file each for console text, errors and status.
  Put("loop.sh",
      "export LC_ALL=C.UTF-8\n"
      "while read f; do\n"
      "  '" OKIKAERU_PATH
      "' /Fp.prs \"$f\" >>out 2>>err\n"
      "  echo $? >>status\n"
      "done <list\n");
  const std::string command =
      "cd '" + Path("") + "' && sh loop.sh </dev/null >/dev/null 2>&1";
  // The loop's last command is an echo, so sh ends with 0 even though a run failed; the runs' own
  // results are in the status file.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Get("status"), "0\n53\n0\n0\n");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(Get(name), "X\r\n") << name;
  }
  // The file holds this one line, so the three runs that succeeded wrote nothing to standard
  // error.
  EXPECT_EQ(Get("err"), "okikaeru: MISSING.TXT: file not found (ERR=53)\n");
  EXPECT_THAT(Get("out"), HasSubstr(ReportOf(53, "MISSING.TXT")));
}

// A disk that fills under the temporary file: the user's file is named,
// which the run leaves as it was; the report keeps it too.
class FullDiskForTheText : public OkikaeruOnSmallDisk {
 protected:
  void SetUp() override { MountDisk("64k"); }
};

// The text is 40 lines of 1002 bytes, 40080 in all, and fits the 64k disk. Each a becomes bb, so
// the new text would need 40 times 2002, or 80080 bytes, more than the whole disk.
TEST_F(FullDiskForTheText, TheLineNamesTheTarget) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += std::string(1000, 'a') + "\r\n";
  }
  test_support::WriteFileBytes(disk_ + "/doc.txt", text);
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "bb"}));
  auto result = test_support::RunProgramApart(
      {OKIKAERU_PATH, "/Fp.prs", "doc.txt"}, "", disk_, "C.UTF-8");
  EXPECT_EQ(result.status, 61);
  EXPECT_THAT(result.output, HasSubstr(ReportOf(61, "DOC.TXT")));
  EXPECT_EQ(result.error, "okikaeru: DOC.TXT: disk full (ERR=61)\n");
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/doc.txt"), text);
}

}  // namespace
}  // namespace okikaeru_test
