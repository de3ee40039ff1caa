// A rewrite and a restore keep the target the file it is: its other names,
// access list, extended attributes and owner; two runs on one file from two
// directories never both write it; a work file is never taken for the
// target; and the mark of an interrupted in-place write is settled by the
// next run that meets it. Run end to end on real files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/posix/file_attributes.h"
#include "tests/support/posix/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the built program as a child process on real files, then compares exit status, file
// contents, link identity and metadata with what stood before. SameFile lays down the pair file
// p.prs, which turns a into b, and can run the program from a subdirectory or as another user.
// Marked replaces that setup with a failed in-place write, so its tests begin with a torn target
// and a mark that a further run has to settle. The last test reaches the same state through a full
// disk instead of an injected error. A snapshot of the target's attributes is taken after all of
// its chown and chmod calls and before the first run.
constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;

// What a rewrite must leave alone. Times and inode number are not among the fields, so a change in
// those passes; the defaulted comparison takes in any field added here.
struct Attributes {
  fs::perms mode;
  uid_t owner;
  gid_t group;
  std::map<std::string, std::string> extended;
  bool operator==(const Attributes&) const = default;
};

// Both stat and fs::status follow symbolic links, so a link's name yields the mode and owner of
// the file it leads to.
Attributes AttributesOf(const std::string& path) {
  struct stat st = {};
  stat(path.c_str(), &st);
  return {fs::status(path).permissions(), st.st_uid, st.st_gid,
          test_support::Attributes(path)};
}

class SameFile : public Okikaeru {
 protected:
  // Tests that loop over cases call this again by hand after Fresh(), so that each case has its
  // pair file.
  void SetUp() override { Put("p.prs", PairFile({"a", "b"})); }

  // `dir` is relative to the fixture's directory and becomes the working directory. The run looks
  // for its pair file there and leaves its OKIKAERU.* files there, which is why targets one level
  // up are passed as "..\\t.txt".
  test_support::ProgramResult RunIn(const std::string& dir,
                                    const std::vector<std::string>& args,
                                    const std::string& input = "") {
    std::vector<std::string> argv = {OKIKAERU_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, input, Path(dir));
  }

  // The program where an unprivileged user may run it, and that user's run.
  void MakeRunnable() {
    // The other user needs to enter this directory and also to create the backup and the temporary
    // file in it.
    fs::permissions(dir_->path(), fs::perms::all);
    fs::copy_file(OKIKAERU_PATH, Path("okikaeru"));
    fs::permissions(Path("okikaeru"), fs::perms(0755));
  }
  // Call MakeRunnable first, and only where CanDropPrivileges holds. --clear-groups drops the
  // supplementary groups, which could otherwise still grant access. setpriv executes the program
  // in its own place, so the status returned is the program's.
  test_support::ProgramResult RunAs(uid_t user,
                                    const std::vector<std::string>& args) {
    std::vector<std::string> argv = {
        "/usr/bin/setpriv", "--reuid=" + std::to_string(user),
        "--regid=" + std::to_string(user), "--clear-groups", Path("okikaeru")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, "", dir_->path());
  }
  bool CanDropPrivileges() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
  }
};

TEST_F(SameFile, EveryNameSeesTheRewriteAndTheRestore) {
  Put("H1.TXT", "a1\r\na2\r\n");
  // The second name is what exposes a replacement by rename: H1.TXT would then be a new file,
  // while H2.TXT kept the old text.
  fs::create_hard_link(Path("H1.TXT"), Path("H2.TXT"));
  auto rewrite = Run({"/Fp.prs", "H1.TXT"});
  EXPECT_EQ(rewrite.status, 0) << rewrite.output;
  EXPECT_EQ(Get("H1.TXT"), "b1\r\nb2\r\n");
  EXPECT_TRUE(fs::equivalent(Path("H1.TXT"), Path("H2.TXT")));
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a1\r\na2\r\n");
  // The backup has to be a copy. As one more link to the target, it would change along with it
  // during an in-place write.
  EXPECT_EQ(fs::hard_link_count(Path("OKIKAERU.ORG")), 1u);
  EXPECT_FALSE(Has("OKIKAERU.$$$"));
  EXPECT_FALSE(Has("OKIKAERU.MRK"));

  // The restore goes by the other name, though the backup was made under H1.TXT.
  auto restore = Run({"/B", "H2.TXT"});
  EXPECT_EQ(restore.status, 0) << restore.output;
  EXPECT_TRUE(fs::equivalent(Path("H1.TXT"), Path("H2.TXT")));
  EXPECT_EQ(Get("H1.TXT"), "a1\r\na2\r\n");
}

TEST_F(SameFile, AccessListAndAttributesAreKeptExactly) {
  struct Case {
    const char* label;
    uid_t user;  // who runs it; 0 is root
  };
  const Case cases[] = {{"by root", 0}, {"by its owner", kNobody}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    SetUp();
    if (c.user != 0) {
      // Leaves out just this case; the one before it has already been checked.
      if (!CanDropPrivileges()) {
        continue;
      }
      MakeRunnable();
    }
    Put("t.txt", "a\r\n");
    // The mode is set before the access list, because a later chmod would change the list's mask
    // through the group bits. The 6 below grants read and write.
    fs::permissions(Path("t.txt"), fs::perms(0640));
    if (!test_support::GiveNamedUserAccess(Path("t.txt"), kDaemon, 6) ||
        !test_support::SetAttribute(Path("t.txt"), "user.note", "kept")) {
      GTEST_SKIP() << "no access lists or user attributes here";
    }
    // The user needs to own both files: mode 0640 would otherwise shut them out of t.txt, since
    // the list names only kDaemon.
    if (c.user != 0) {
      ASSERT_EQ(chown(Path("t.txt").c_str(), c.user, c.user), 0);
      ASSERT_EQ(chown(Path("p.prs").c_str(), c.user, c.user), 0);
    }
    const Attributes before = AttributesOf(Path("t.txt"));
    // The access list shows up as an extended attribute beside user.note, hence two. Without this
    // check, two empty maps would compare equal and prove nothing.
    ASSERT_EQ(before.extended.size(), 2u);
    auto run = [&](const std::vector<std::string>& args) {
      return c.user == 0 ? Run(args) : RunAs(c.user, args);
    };
    auto rewrite = run({"/Fp.prs", "t.txt"});
    EXPECT_EQ(rewrite.status, 0) << rewrite.output;
    EXPECT_EQ(Get("t.txt"), "b\r\n");
    EXPECT_TRUE(AttributesOf(Path("t.txt")) == before);
    auto restore = run({"/B", "t.txt"});
    EXPECT_EQ(restore.status, 0) << restore.output;
    EXPECT_EQ(Get("t.txt"), "a\r\n");
    EXPECT_TRUE(AttributesOf(Path("t.txt")) == before);
  }
}

TEST_F(SameFile, AnotherUsersFileKeepsItsOwner) {
  if (!CanDropPrivileges()) {
    GTEST_SKIP() << "needs root and setpriv to drop privileges";
  }
  MakeRunnable();
  Put("t.txt", "a\r\n");
  ASSERT_EQ(chown(Path("t.txt").c_str(), kDaemon, kDaemon), 0);
  // Lets kNobody write to a file that kDaemon owns. An unprivileged user cannot give a file away,
  // so a new file put in the target's place would belong to kNobody and fail the comparison below.
  fs::permissions(Path("t.txt"), fs::perms(0666));
  const Attributes before = AttributesOf(Path("t.txt"));
  auto rewrite = RunAs(kNobody, {"/Fp.prs", "t.txt"});
  EXPECT_EQ(rewrite.status, 0) << rewrite.output;
  EXPECT_EQ(Get("t.txt"), "b\r\n");
  EXPECT_TRUE(AttributesOf(Path("t.txt")) == before);
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
  auto restore = RunAs(kNobody, {"/B", "t.txt"});
  EXPECT_EQ(restore.status, 0) << restore.output;
  EXPECT_EQ(Get("t.txt"), "a\r\n");
  EXPECT_TRUE(AttributesOf(Path("t.txt")) == before);
}

TEST_F(SameFile, ASecondRunOnTheTargetFromAnotherDirectoryEndsWith70) {
  fs::create_directory(Path("one"));
  fs::create_directory(Path("two"));
  fs::copy_file(Path("p.prs"), Path("two/p.prs"));
  Put("t.txt", "a c\r\n");
  // The first run waits at the console, holding the target.
  std::unique_ptr<test_support::RunningProgram> first =
      std::make_unique<test_support::RunningProgram>(
          std::vector<std::string>{OKIKAERU_PATH, "..\\t.txt"}, Path("one"));
  // Until the prompt appears, the first run may not hold the target yet, and the second could get
  // it instead.
  ASSERT_TRUE(first->WaitForOutput("検索するのは、:? "));
  auto second = RunIn("two", {"/Fp.prs", "..\\t.txt"});
  EXPECT_EQ(second.status, 70) << second.output;
  // The refused run leaves no backup, temporary file or mark in its own directory.
  EXPECT_EQ(test_support::EntryNames(Path("two")),
            (std::vector<std::string>{"p.prs"}));
  // These lines replace c with d. The result "a d" also shows that the second run's pair, a to b,
  // was never applied.
  first->Send("c\nd\ny\n\n");
  auto ended = first->Finish();
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(Get("t.txt"), "a d\r\n");
}

TEST_F(SameFile, RunsStartedTogetherFromTwoDirectoriesLoseNoChange) {
  fs::create_directory(Path("one"));
  fs::create_directory(Path("two"));
  Put("one/p.prs", PairFile({"a", "b"}));
  Put("two/p.prs", PairFile({"c", "d"}));
  // Whether the two runs overlap depends on scheduling, so one round would prove little. The round
  // number in the text keeps a leftover from an earlier round from passing.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Put("t.txt", "a c " + std::to_string(round) + "\r\n");
    std::vector<std::string> args = {OKIKAERU_PATH, "/Fp.prs", "..\\t.txt"};
    test_support::RunningProgram one(args, Path("one"));
    test_support::RunningProgram two(args, Path("two"));
    auto one_end = one.Finish();
    auto two_end = two.Finish();
    EXPECT_THAT(one_end.status, ::testing::AnyOf(0, 70));
    EXPECT_THAT(two_end.status, ::testing::AnyOf(0, 70));
    // The expected text follows from the two statuses. In round 3, 0 and 70 give "b c 3", and 0
    // and 0 give "b d 3"; a lost change would show as "a d 3" with both at 0.
    EXPECT_EQ(Get("t.txt"), std::string(one_end.status == 0 ? "b" : "a") +
                                (two_end.status == 0 ? " d " : " c ") +
                                std::to_string(round) + "\r\n");
  }
}

TEST_F(SameFile, AWorkFileAsTheTargetIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    const char* link;  // a symbolic link made to OKIKAERU.$$$ first
  };
  // The names vary in letter case, path and link, so a plain comparison of spelling would not
  // catch them all.
  const Case cases[] = {
      {"the temporary file", {"/Fp.prs", "OKIKAERU.$$$"}, "", nullptr},
      {"the backup", {"/Fp.prs", "okikaeru.org"}, "", nullptr},
      {"the backup, restored", {"/B", "OKIKAERU.ORG"}, "", nullptr},
      {"the pair file, typed pairs", {"OKIKAERU.PRS"}, "a\nb\ny\n\n", nullptr},
      {"through ..", {"/Fp.prs", "sub\\..\\OKIKAERU.$$$"}, "", nullptr},
      {"through a link", {"/Fp.prs", "LINK.TXT"}, "", "LINK.TXT"},
      {"the mark", {"/Fp.prs", "OKIKAERU.MRK"}, "", nullptr},
  };
  const std::string text = "a\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    SetUp();
    fs::create_directory(Path("sub"));
    // All four exist beforehand with text the pair a to b would change, so a write, a removal or a
    // new file shows up below.
    for (const char* name :
         {"OKIKAERU.$$$", "OKIKAERU.ORG", "OKIKAERU.PRS", "OKIKAERU.MRK"}) {
      Put(name, text);
    }
    if (c.link != nullptr) {
      fs::create_symlink("OKIKAERU.$$$", Path(c.link));
    }
    const std::vector<std::string> names = test_support::EntryNames(Path(""));
    auto result = Run(c.args, c.input);
    EXPECT_EQ(result.status, 64) << result.output;
    EXPECT_EQ(test_support::EntryNames(Path("")), names);
    for (const char* name :
         {"OKIKAERU.$$$", "OKIKAERU.ORG", "OKIKAERU.PRS", "OKIKAERU.MRK"}) {
      EXPECT_EQ(Get(name), text) << name;
    }
  }
  // The pair file read with /F is no work file of the run: it is rewritten.
  Fresh();
  SetUp();
  // With typed pairs, this same name was refused above with 64. Here the pairs come from p.prs.
  Put("OKIKAERU.PRS", "a\r\n");
  EXPECT_EQ(Run({"/Fp.prs", "OKIKAERU.PRS"}).status, 0);
  EXPECT_EQ(Get("OKIKAERU.PRS"), "b\r\n");
}

// A rewrite of a target with two names, failed at the very end of its
// in-place write (strace fails the truncation), leaves its mark; the target
// is then torn by hand as a kill or a power cut could leave it.
class Marked : public SameFile {
 protected:
  // Hides SameFile's setup, so p.prs stands in the two subdirectories and not at the top. Their
  // pairs differ, a to b and x to y, so the final text tells which run changed what.
  void SetUp() override {
    const std::string strace = test_support::FindProgram("strace");
    if (strace.empty()) {
      GTEST_SKIP() << "strace is not installed";
    }
    fs::create_directory(Path("work"));
    fs::create_directory(Path("elsewhere"));
    Put("work/p.prs", PairFile({"a", "b"}));
    Put("elsewhere/p.prs", PairFile({"x", "y"}));
    Put("t.txt", "a1\r\nxa\r\n");
    fs::create_hard_link(Path("t.txt"), Path("other"));
    // The injected error makes ftruncate fail without being carried out. The trace goes to
    // /dev/null, to keep it out of the program's output.
    std::vector<std::string> argv = {
        strace,        "-qq",
        "-o",          "/dev/null",
        "-e",          "trace=ftruncate",
        "-e",          "inject=ftruncate:error=EIO",
        OKIKAERU_PATH, "/Fp.prs",
        "..\\t.txt"};
    auto failed = test_support::RunProgram(argv, "", Path("work"));
    ASSERT_EQ(failed.status, 57) << failed.output;
    ASSERT_TRUE(Has("work/OKIKAERU.MRK"));
    // The first five of the new text's eight bytes, "b1\r\nxb\r\n", so the target matches neither
    // the old text nor the new. Writing in place keeps both names on the one file.
    test_support::OverwriteInPlace(Path("t.txt"), "b1\r\nx");
  }

  // LeakSanitizer does not work in a traced process. As a member, this is in place before SetUp
  // starts strace and lasts until the test ends.
  test_support::NoLeakCheckUnderTracer no_leak_check_;
};

TEST_F(Marked, ARunInTheWorkDirectoryFinishesItWhateverItsTarget) {
  Put("work/u.txt", "a\r\n");
  auto run = RunIn("work", {"/Fp.prs", "u.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("中断されたコピーを終えました"));
  EXPECT_EQ(Get("t.txt"), "b1\r\nxb\r\n");
  EXPECT_EQ(Get("other"), "b1\r\nxb\r\n");
  EXPECT_EQ(Get("work/u.txt"), "b\r\n");
  EXPECT_FALSE(Has("work/OKIKAERU.MRK"));
  // Nothing of the interrupted write may stay behind on the target as an extended attribute
  // either.
  EXPECT_EQ(test_support::Attributes(Path("t.txt")).size(), 0u);
}

TEST_F(Marked, ARunOnTheTargetFromAnotherDirectoryFinishesItFirst) {
  auto run = RunIn("elsewhere", {"/Fp.prs", "..\\t.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("中断されたコピーを終えました"));
  // Finished, then rewritten by this run's own pairs: nothing torn read.
  EXPECT_EQ(Get("elsewhere/OKIKAERU.ORG"), "b1\r\nxb\r\n");
  // The b's come from the interrupted run's pairs and the y from this run's: "xa" became "xb",
  // then "yb".
  EXPECT_EQ(Get("t.txt"), "b1\r\nyb\r\n");
  EXPECT_FALSE(Has("work/OKIKAERU.MRK"));
  EXPECT_EQ(test_support::Attributes(Path("t.txt")).size(), 0u);
}

TEST_F(Marked, ARestoreInTheWorkDirectoryReplacesTheTornTargetWhole) {
  auto run = RunIn("work", {"/B", "..\\t.txt"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Get("t.txt"), "a1\r\nxa\r\n");
  EXPECT_EQ(Get("other"), "a1\r\nxa\r\n");
  EXPECT_FALSE(Has("work/OKIKAERU.MRK"));
}

TEST_F(Marked, AMarkWhoseSourceIsGoneStopsTheRunWith70) {
  // Takes away the complete new text, without which the copy cannot be finished. The run must then
  // leave the torn target, the mark and the good backup as they are.
  fs::remove(Path("work/OKIKAERU.$$$"));
  auto run = RunIn("work", {"/Fp.prs", "..\\t.txt"});
  EXPECT_EQ(run.status, 70) << run.output;
  EXPECT_EQ(Get("t.txt"), "b1\r\nx");
  EXPECT_TRUE(Has("work/OKIKAERU.MRK"));
  EXPECT_EQ(Get("work/OKIKAERU.ORG"), "a1\r\nxa\r\n");
}

TEST_F(OkikaeruOnSmallDisk, AFullDiskTearingAnInPlaceWriteLeavesAMarkNotALie) {
  MountDisk("1200k");
  // A skip raised inside a helper returns from that helper alone, so the test has to leave by
  // itself.
  if (IsSkipped()) {
    return;
  }
  std::string old_text;
  std::string new_text;
  // Each line grows from 12 to 22 bytes, so the old text is 240,000 bytes and the new 440,000.
  for (int n = 0; n < 20000; ++n) {
    old_text += "aaaaaaaaaa\r\n";
    new_text += "bbbbbbbbbbbbbbbbbbbb\r\n";
  }
  Put("disk/t.txt", old_text);
  fs::create_hard_link(Path("disk/t.txt"), Path("disk/other"));
  // Target, backup, new text and filler take 1,051,072 of the disk's 1,228,800 bytes. About
  // 177,000 remain, too few for the 200,000 by which the target grows; the filler's 131,072 make
  // the difference.
  Put("disk/p.prs", PairFile({"a", "bb"}));
  // Room for the new text and the backup, not for the target's growth.
  Put("disk/filler", std::string(128 << 10, 'f'));
  auto full = RunOnDisk({"/Fp.prs", "t.txt"});
  EXPECT_EQ(full.status, 61) << full.output;
  const std::string torn = Get("disk/t.txt");
  // EXPECT_TRUE on a comparison, here and below, keeps a failure from printing hundreds of
  // kilobytes.
  ASSERT_TRUE(torn != old_text && torn != new_text) << "not torn";
  ASSERT_TRUE(Has("disk/OKIKAERU.MRK"));
  EXPECT_TRUE(Get("disk/OKIKAERU.ORG") == old_text);
  EXPECT_TRUE(Get("disk/OKIKAERU.$$$") == new_text);

  // Still no room: the torn text is never read as the target's.
  auto again = RunOnDisk({"/Fp.prs", "t.txt"});
  EXPECT_EQ(again.status, 61) << again.output;
  EXPECT_TRUE(Has("disk/OKIKAERU.MRK"));
  // Had the second run taken the torn text as its input, the backup would now hold that instead.
  EXPECT_TRUE(Get("disk/OKIKAERU.ORG") == old_text);

  // With room again, any run there finishes it first.
  fs::remove(Path("disk/filler"));
  Put("disk/u.txt", "a\r\n");
  auto finished = RunOnDisk({"/Fp.prs", "u.txt"});
  EXPECT_EQ(finished.status, 0) << finished.output;
  EXPECT_THAT(finished.output, HasSubstr("中断されたコピーを終えました"));
  EXPECT_TRUE(Get("disk/t.txt") == new_text);
  EXPECT_TRUE(fs::equivalent(Path("disk/t.txt"), Path("disk/other")));
  EXPECT_FALSE(Has("disk/OKIKAERU.MRK"));
}

}  // namespace
}  // namespace okikaeru_test
