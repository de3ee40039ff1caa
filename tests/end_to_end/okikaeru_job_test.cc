// The whole job: the line pass, the backup, the commit and the restore, run
// end to end on real files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

using ::testing::HasSubstr;

// The pairs of a row alternate search and replacement text. Each row runs in a fresh directory, so
// a backup or target left by an earlier row cannot satisfy the checks of a later one.
TEST_F(Okikaeru, RewritesAndKeepsTheBackup) {
  struct Case {
    std::string name;
    std::vector<std::string> pairs;
    std::string before, after;
  };
  // Matches are taken from the left and do not overlap: "aaa" with aa to x takes the first two
  // bytes and leaves "xa". Pairs work one after another on the whole line, so a to b, then b to c
  // turns "a" into "c", while the opposite order finds no b at first and ends at "b".
  const Case cases[] = {
      {"overlaps: leftmost wins",
       {"aa", "x"},
       "aaaa\r\naaa\r\n",
       "xx\r\nxa\r\n"},
      {"replacement not searched", {"a", "aa"}, "aba\r\n", "aabaa\r\n"},
      {"later pair sees earlier result",
       {"a", "b", "b", "c"},
       "a\r\n",
       "c\r\n"},
      {"other order", {"b", "c", "a", "b"}, "a\r\n", "b\r\n"},
      {"empty target", {"a", "b"}, "", ""},
      {"last line without a line end", {"a", "b"}, "xa\r\nya", "xb\r\nyb\r\n"},
      {"a 0x1A that text follows is a byte of its line",
       {"a", "b"},
       "a\r\n\x1A"
       "a\r\n",
       "b\r\n\x1A"
       "b\r\n"},
      {"a 0x1A that only line ends follow ends the text",
       {"a", "b"},
       "a\r\n\x1A\r\n\x1A",
       "b\r\n"},
      {"LF-only lines get CR LF", {"a", "b"}, "a\nc\n", "b\r\nc\r\n"},
      {"everything else stays",
       {"a", "b"},
       "a,\"q\"\t a \rz\r\n\r\n\n",
       "b,\"q\"\t b \rz\r\n\r\n\r\n"},
      {"untouched lines stay as they were",
       {"zz", "y"},
       "a\nb\r\nc",
       "a\r\nb\r\nc\r\n"},
      // ア is 83 41; ソ 表 能 end in 5C: no match starts on a second byte.
      {"A leaves katakana alone",
       {"A", "B"},
       Sjis("アAア\r\n"),
       Sjis("アBア\r\n")},
      {"backslash leaves kanji alone",
       {"\\", "/"},
       Sjis("ソ表能\\\r\n"),
       Sjis("ソ表能/\r\n")},
      {"Japanese pairs",
       {Sjis("猫"), Sjis("犬"), "cat", "dog"},
       Sjis("猫とcatと猫\r\n"),
       Sjis("犬とdogと犬\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Put("t.txt", c.before);
    Put("p.prs", PairFile(c.pairs));
    auto result = Run({"/Fp.prs", "t.txt"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Get("t.txt"), c.after);
    // The backup must hold the target's exact bytes, including the bare LF line ends and the final
    // 0x1A bytes that the rewritten text loses.
    EXPECT_EQ(Get("OKIKAERU.ORG"), c.before);
    EXPECT_FALSE(Has("OKIKAERU.$$$"));
    // Two copies are reported back to back: the backup first, then the commit of the rewritten
    // text.
    EXPECT_THAT(result.output, HasSubstr(kCopied + kCopied));
  }
}

TEST_F(Okikaeru, EmptyReplacementFromTheConsoleDeletes) {
  Put("t.txt", "banana\r\n");
  // The lines are the search text, an empty replacement, the key that accepts the pair, and an
  // empty search that ends the entry. Removing both "an" from "banana" leaves "b" and the last
  // "a".
  auto result = Run({"t.txt"}, "an\n\ny\n\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get("t.txt"), "ba\r\n");
}

TEST_F(Okikaeru, TargetInAnotherDirectory) {
  std::filesystem::create_directory(Path("sub"));
  Put("sub/t.txt", "a\r\n");
  Put("p.prs", PairFile({"a", "b"}));
  // The backslash separates directories here as it does in DOS, so this names sub/t.txt. The
  // backup still belongs in the current directory, not beside the target.
  auto result = Run({"/Fp.prs", "sub\\t.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get("sub/t.txt"), "b\r\n");
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
  EXPECT_FALSE(Has("sub/OKIKAERU.ORG"));
}

TEST_F(Okikaeru, SecondRunReplacesTheBackupAndRestoreBringsItBack) {
  Put("p.prs", PairFile({"a", "b"}));
  Put("one.txt", "a1\r\n");
  Put("two.txt", "a2\r\n");
  ASSERT_EQ(Run({"/Fp.prs", "one.txt"}).status, 0);
  ASSERT_EQ(Run({"/Fp.prs", "two.txt"}).status, 0);
  // There is a single backup, so the second run has overwritten the "a1" text of one.txt.
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a2\r\n");
  // The backup goes back over whichever target is named.
  auto result = Run({"/B", "one.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, kCopied);
  EXPECT_EQ(Get("one.txt"), "a2\r\n");
  // A copy of its own: editing the target later must not change the backup.
  EXPECT_FALSE(
      std::filesystem::equivalent(Path("one.txt"), Path("OKIKAERU.ORG")));
}

TEST_F(Okikaeru, RestoreWithoutBackupIsAFailure) {
  Put("t.txt", "mine\r\n");
  auto result = Run({"/B", "t.txt"});
  // The exit status is the number of the error, here 53 for a file that is not found. The failed
  // copy says so in its own words before the report follows.
  EXPECT_EQ(result.status, 53);
  EXPECT_THAT(result.output,
              HasSubstr("ファイルが見つかりません - OKIKAERU.ORG\n"
                        "        0 個のファイルをコピーしました\n" +
                        ReportOf(53, "T.TXT")));
  EXPECT_EQ(Get("t.txt"), "mine\r\n");
}

TEST_F(Okikaeru, TargetNameOverTheCommandLimit) {
  // The two lengths sit on either side of the limit: 106 bytes still work, 107 do not. The four
  // bytes of ".txt" are part of the count.
  for (std::size_t length : {106u, 107u}) {
    SCOPED_TRACE(length);
    Fresh();
    std::string name(length - 4, 'n');
    name += ".txt";
    Put(name, "a\r\n");
    Put("p.prs", PairFile({"a", "b"}));
    auto result = Run({"/Fp.prs", name});
    if (length == 106) {
      EXPECT_EQ(result.status, 0) << result.output;
      EXPECT_EQ(Get(name), "b\r\n");
    } else {
      // The pass has already run when the name turns out too long, so the rewritten text stays in
      // the work file. No backup was made, and the target keeps its old text.
      EXPECT_EQ(result.status, 5);
      EXPECT_EQ(Get(name), "a\r\n");
      EXPECT_FALSE(Has("OKIKAERU.ORG"));
      EXPECT_EQ(Get("OKIKAERU.$$$"), "b\r\n");
    }
  }
}

TEST_F(Okikaeru, LinesAndResultsOverTheTextLimit) {
  // The limit is 32767 bytes for a line without its line end. It holds for the line as read, so
  // 32768 bytes fail though no pair matches them, and for the result: 20000 times "a" is within
  // it, but doubling to 40000 is not.
  Put("p.prs", PairFile({"a", "aa"}));
  Put("long.txt", std::string(32768, 'x') + "\r\n");
  Put("grows.txt", std::string(20000, 'a') + "\r\n");
  Put("fits.txt", std::string(32767, 'x') + "\r\n");
  EXPECT_EQ(Run({"/Fp.prs", "long.txt"}).status, 5);
  EXPECT_EQ(Run({"/Fp.prs", "grows.txt"}).status, 5);
  EXPECT_EQ(Get("grows.txt"), std::string(20000, 'a') + "\r\n");
  EXPECT_EQ(Run({"/Fp.prs", "fits.txt"}).status, 0);
}

TEST_F(Okikaeru, LinksAtTheWorkFilesAreReplacedNotFollowed) {
  // Both names the program writes to are links to this file. Opening either one for writing
  // without removing the link would destroy the text here.
  Put("victim", "keep\r\n");
  std::filesystem::create_symlink("victim", Path("OKIKAERU.$$$"));
  std::filesystem::create_symlink("victim", Path("OKIKAERU.ORG"));
  Put("t.txt", "a\r\n");
  Put("p.prs", PairFile({"a", "b"}));
  auto result = Run({"/Fp.prs", "t.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get("victim"), "keep\r\n");
  EXPECT_EQ(Get("t.txt"), "b\r\n");
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
  // symlink_status looks at the entry itself. A plain status would follow a link left in place,
  // find the regular file "victim" and pass wrongly.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      std::filesystem::symlink_status(Path("OKIKAERU.ORG"))));
}

TEST_F(Okikaeru, TargetThatIsALinkStaysALink) {
  Put("real.txt", "a\r\n");
  namespace fs = std::filesystem;
  fs::create_symlink("real.txt", Path("t.txt"));
  // Mode 0640 differs from the 0644 a new file gets under the usual umask, so a commit that lost
  // the target's permissions would show.
  fs::permissions(Path("real.txt"), fs::perms::owner_read |
                                        fs::perms::owner_write |
                                        fs::perms::group_read);
  Put("p.prs", PairFile({"a", "b"}));
  auto result = Run({"/Fp.prs", "t.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get("real.txt"), "b\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("t.txt")));
  EXPECT_EQ(
      fs::status(Path("real.txt")).permissions(),
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Okikaeru, NameWithBlanksAndShellCharacters) {
  const std::string name = "a b;$(touch pwned)&.txt";
  Put(name, "a\r\n");
  Put("p.prs", PairFile({"a", "b"}));
  // The double quotes are part of the argument and keep the blanks inside one name. If the name
  // ever reached a shell, the touch in it would create a file.
  auto result = Run({"/Fp.prs", "\"" + name + "\""});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(name), "b\r\n");
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
  // Names are upper-cased on their way through the program, so the file could appear in either
  // spelling.
  EXPECT_FALSE(Has("pwned"));
  EXPECT_FALSE(Has("PWNED"));
}

using FullDiskJob = OkikaeruOnTinyDisk;

// The inode number of a file, or 0 where it cannot be read. Two missing files would thus compare
// equal, so check the contents as well.
ino_t Inode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(FullDiskJob, FailedBackupLeavesTheTarget) {
  const std::string before(20000, 'a');
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "b"}));
  test_support::WriteFileBytes(disk_ + "/t.txt", before);
  // A second name keeps the backup from taking the target's inode: it must
  // be copied, and there is no room for that.
  std::filesystem::create_hard_link(disk_ + "/t.txt", disk_ + "/other");
  // With pages of 4 KiB the target takes 20 KiB, the pairs 4 and this filler 12. The rewritten
  // text takes another 20, which leaves 8 of the 64 KiB, too few for a copy of the target.
  test_support::WriteFileBytes(disk_ + "/filler", std::string(12 * 1024, 'f'));
  auto result = RunOnDisk({"/Fp.prs", "t.txt"});
  EXPECT_EQ(result.status, 61) << result.output;
  EXPECT_THAT(result.output, HasSubstr("0 個のファイルをコピーしました\n" +
                                       ReportOf(61, "T.TXT")));
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/t.txt"), before);
  // The target has no line end, but the rewritten text gets one, which makes it 20002 bytes. It
  // stays in the work file so that the finished pass is not lost.
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/OKIKAERU.$$$"),
            std::string(20000, 'b') + "\r\n");
  EXPECT_FALSE(test_support::FileExists(disk_ + "/OKIKAERU.ORG"));
}

// The disk is as full as in the test before, but the target has no second name. Its own inode can
// become the backup, which takes no new space.
TEST_F(FullDiskJob, BackupOfATargetWithOneNameNeedsNoRoom) {
  const std::string before(20000, 'a');
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "b"}));
  test_support::WriteFileBytes(disk_ + "/t.txt", before);
  test_support::WriteFileBytes(disk_ + "/filler", std::string(12 * 1024, 'f'));
  // Read before the run, because afterwards the name t.txt belongs to the rewritten text.
  const ino_t old_inode = Inode(disk_ + "/t.txt");
  auto result = RunOnDisk({"/Fp.prs", "t.txt"});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/t.txt"),
            std::string(20000, 'b') + "\r\n");
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/OKIKAERU.ORG"), before);
  EXPECT_EQ(Inode(disk_ + "/OKIKAERU.ORG"), old_inode);
  EXPECT_FALSE(test_support::FileExists(disk_ + "/OKIKAERU.$$$"));
}

TEST_F(FullDiskJob, FailedCommitKeepsTheRewrittenText) {
  // The target alone on the full disk: the backup goes to the current
  // directory, the commit must write beside the target.
  const std::string before(20000, 'a');
  test_support::WriteFileBytes(disk_ + "/t.txt", before);
  // Only the target and this filler are on the small disk: 20 and 36 KiB leave 8 of 64. The pairs,
  // the work file and the backup are in the current directory, which has room.
  test_support::WriteFileBytes(disk_ + "/filler", std::string(36 * 1024, 'f'));
  Put("p.prs", PairFile({"a", "b"}));
  auto result = Run({"/Fp.prs", "disk\\t.txt"});
  EXPECT_EQ(result.status, 61) << result.output;
  EXPECT_THAT(result.output,
              HasSubstr(kCopied +
                        "ディスクが一杯です\n"
                        "        0 個のファイルをコピーしました\n" +
                        ReportOf(61, "DISK\\T.TXT")));
  // The old text must survive a commit that runs out of space, so the new text may not be written
  // straight over it.
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/t.txt"), before);
  EXPECT_EQ(Get("OKIKAERU.ORG"), before);
  EXPECT_EQ(Get("OKIKAERU.$$$"), std::string(20000, 'b') + "\r\n");
}

// One mebibyte holds the target of 600000 bytes, but not the rewritten text of the same size
// beside it: together they need 1200000 of 1048576 bytes.
class FullDiskDuringThePass : public OkikaeruOnSmallDisk {
 protected:
  void SetUp() override { MountDisk("1m"); }
};

// A target of many stretches, read and rewritten on every core there is:
// the disk fills while they are written.
TEST_F(FullDiskDuringThePass, EndsWith61AndLeavesTheTarget) {
  std::string before;
  for (int n = 0; n < 600; ++n) {
    before += std::string(998, 'a') + "\r\n";
  }
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "b"}));
  test_support::WriteFileBytes(disk_ + "/t.txt", before);
  auto result = RunOnDisk({"/Fp.prs", "t.txt"});
  EXPECT_EQ(result.status, 61) << result.output;
  EXPECT_THAT(result.output, HasSubstr(ReportOf(61, "T.TXT")));
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/t.txt"), before);
  // The pass failed, so the job must not have gone on to the backup.
  EXPECT_FALSE(test_support::FileExists(disk_ + "/OKIKAERU.ORG"));
}

}  // namespace
}  // namespace okikaeru_test
