// Real system faults and bad input, end to end: a full disk at each file the
// utility writes, a read-only disk, an unprivileged user refused, and input
// made to break it. Each ends in a clear error or the rules' result, never
// a crash, a hang or a lost byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pass_reference.h"
#include "tests/support/posix/run_program.h"
#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
using ::testing::HasSubstr;

using FullPassDisk = OkikaeruOnTinyDisk;

// The run starts in the small disk's root, so OKIKAERU.$$$ fills that disk while the target lies
// one directory up. The old text has 50,890 bytes in 4,000 lines, and each line's single "a"
// becomes "bb", so the new text needs 54,890. The space left beside the filler must be less than
// that, or the run would succeed and nothing would be tested.
TEST_F(FullPassDisk, TemporaryFileFullKeepsAllThatFitsAndTheTarget) {
  // The target is elsewhere; the temporary file fills the small disk.
  std::string before;
  for (int i = 0; i < 4000; ++i) {
    before += "line a " + std::to_string(i) + "\r\n";
  }
  Put("t.txt", before);
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "bb"}));
  test_support::WriteFileBytes(disk_ + "/filler", std::string(40 << 10, 'f'));
  auto result = RunOnDisk({"/Fp.prs", "..\\t.txt"});
  EXPECT_EQ(result.status, 61) << result.output;
  EXPECT_THAT(result.output, HasSubstr(ReportOf(61, "..\\T.TXT")));
  EXPECT_EQ(Get("t.txt"), before);
  const std::string kept = ReadFileBytes(disk_ + "/OKIKAERU.$$$");
  const std::string whole =
      test_support::ReferencePassResult(before, {"a"}, {"bb"}).written;
  // Both bounds matter: an empty file would pass the prefix check below, and a whole one would
  // mean that the disk never filled.
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), whole.size());
  // Compared as a bool so that a failure does not print tens of thousands of bytes.
  EXPECT_TRUE(whole.compare(0, kept.size(), kept) == 0);
  // A run that fails on the temporary file must not have made a backup yet.
  EXPECT_FALSE(test_support::FileExists(disk_ + "/OKIKAERU.ORG"));
}

// The disk is mounted writable, because the test has to place its files before it turns the mount
// read-only.
class ReadOnlyDisk : public OkikaeruOnSmallDisk {
 protected:
  void SetUp() override { MountDisk("1m"); }
};

// The cases share one set of files without a reset, since nothing on a read-only mount can change
// between runs. OKIKAERU.ORG has to exist beforehand so that "/B" has something to restore and
// fails on the write. The report names the target in each case.
TEST_F(ReadOnlyDisk, EveryWayOfWritingGives70) {
  test_support::WriteFileBytes(disk_ + "/t.txt", "a\r\n");
  test_support::WriteFileBytes(disk_ + "/p.prs", PairFile({"a", "b"}));
  test_support::WriteFileBytes(disk_ + "/OKIKAERU.ORG", "old\r\n");
  ASSERT_TRUE(mount_->MakeReadOnly());
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
  };
  const Case cases[] = {
      {"pairs from a file", {"/Fp.prs", "t.txt"}, ""},
      {"pairs typed in", {"t.txt"}, "a\nb\ny\n\n"},
      {"restore", {"/B", "t.txt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = RunOnDisk(c.args, c.input);
    EXPECT_EQ(result.status, 70) << result.output;
    EXPECT_THAT(result.output, HasSubstr(ReportOf(70, "T.TXT")));
    EXPECT_EQ(ReadFileBytes(disk_ + "/t.txt"), "a\r\n");
  }
}

// Runs as the unprivileged user "nobody" (setpriv), since root passes every
// permission check. Skipped unless we are root.
class Unprivileged : public Okikaeru {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so the chown below, which needs root, is not reached
    // without it.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "needs root and setpriv to drop privileges";
    }
    // The user must be able to pass through this directory to reach the program and "work".
    fs::permissions(dir_->path(), fs::perms::all);
    // A copy of the program where the user may run it.
    fs::copy_file(OKIKAERU_PATH, Path("okikaeru"));
    fs::permissions(Path("okikaeru"), fs::perms(0755));
    fs::create_directory(Path("work"));
    // Owning "work" makes the owner bits decide what the user may do there, so a mode such as 0555
    // really refuses new files.
    ASSERT_EQ(chown(Path("work").c_str(), 65534, 65534), 0);
  }

  // A file in the work directory, owned by the user, with `mode`.
  void PutOwned(const std::string& name, const std::string& bytes,
                fs::perms mode) {
    Put("work/" + name, bytes);
    ASSERT_EQ(chown(Path("work/" + name).c_str(), 65534, 65534), 0);
    fs::permissions(Path("work/" + name), mode);
  }

  // The supplementary groups are cleared too, since one inherited from root could still grant
  // access. setpriv then executes the program in its own place, so the status returned is the
  // program's.
  test_support::ProgramResult RunAsUser(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534",
                                     "--regid=65534", "--clear-groups",
                                     Path("okikaeru")};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, "", Path("work"));
  }
};

// Each case takes away one permission and leaves the others usable, so the 75 can be traced to it.
// Mode 0200 lets the owner write but not read, 0444 the reverse. The report names T.TXT even where
// the backup or the directory is what refuses.
TEST_F(Unprivileged, RefusalsGive75AndTouchNothing) {
  const auto rw = fs::perms(0644);
  const auto ro = fs::perms(0444);
  struct Case {
    const char* label;
    fs::perms target_mode;
    fs::perms backup_mode;  // of an existing OKIKAERU.ORG
    fs::perms dir_mode;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"target unreadable",
       fs::perms(0200),
       rw,
       fs::perms(0755),
       {"/Fp.prs", "t.txt"}},
      {"target read-only", ro, rw, fs::perms(0755), {"/Fp.prs", "t.txt"}},
      {"backup read-only", rw, ro, fs::perms(0755), {"/Fp.prs", "t.txt"}},
      {"directory not writable", rw, rw, fs::perms(0555), {"/Fp.prs", "t.txt"}},
      {"restore onto a read-only target",
       ro,
       rw,
       fs::perms(0755),
       {"/B", "t.txt"}},
  };
  // The files are rebuilt for every case, because one case replaces the backup and the modes
  // differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::permissions(Path("work"), fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(Path("work"))) {
      fs::remove(entry.path());
    }
    PutOwned("p.prs", PairFile({"a", "b"}), rw);
    PutOwned("OKIKAERU.ORG", "old\r\n", c.backup_mode);
    PutOwned("t.txt", "a\r\n", c.target_mode);
    ASSERT_EQ(chmod(Path("work").c_str(), static_cast<mode_t>(c.dir_mode)), 0);
    auto result = RunAsUser(c.args);
    EXPECT_EQ(result.status, 75) << result.output;
    EXPECT_THAT(result.output, HasSubstr(ReportOf(75, "T.TXT")));
    fs::permissions(Path("work"), fs::perms(0755));
    fs::permissions(Path("work/t.txt"), fs::perms(0644));
    EXPECT_EQ(Get("work/t.txt"), "a\r\n");
    // A read-only target can still be read, so its bytes have already replaced the old backup when
    // the write is refused; elsewhere "old" survives. The label is made a std::string because
    // comparing two char pointers would compare addresses.
    EXPECT_EQ(Get("work/OKIKAERU.ORG"),
              std::string(c.label) == "target read-only" ? "a\r\n" : "old\r\n");
  }
}

// Cases come in pairs around a limit where there is one: the largest accepted size gives 0, and
// one more gives an error with the target unchanged. The line limit does not count the CR LF, as
// 32,767 bytes plus the line end still pass.
TEST_F(Okikaeru, BadInputEndsInTheRulesResultOrAClearError) {
  struct Case {
    const char* label;
    std::string target;
    std::string pairs;  // the pair file's bytes
    std::vector<std::string> args;
    int status;
    bool rewritten;  // the target as the rules rewrite it, else unchanged
  };
  std::string many_pairs;
  for (int i = 0; i < 16384; ++i) {
    many_pairs += "s" + std::to_string(i) + "\r\nr\r\n";
  }
  // Cuts the last pair off the text, leaving s0 to s16382, which is 16,383 pairs.
  const std::string at_limit_pairs =
      many_pairs.substr(0, many_pairs.rfind("s16383"));
  const std::string binary =
      std::string("a\0b\x81\r\nc\x9f\n\x00\xff a\x1A", 13);
  const Case cases[] = {
      {"NUL bytes and lone lead bytes at line ends",
       binary,
       PairFile({"a", "z"}),
       {"/Fp.prs", "t.txt"},
       0,
       true},
      {"a line of 32,767 bytes",
       std::string(32767, 'a') + "\r\n",
       PairFile({"a", "b"}),
       {"/Fp.prs", "t.txt"},
       0,
       true},
      {"a line of 32,768 bytes",
       std::string(32768, 'a') + "\r\n",
       PairFile({"a", "b"}),
       {"/Fp.prs", "t.txt"},
       5,
       false},
      {"16,383 pairs",
       "s1 s16382\r\n",
       at_limit_pairs,
       {"/Fp.prs", "t.txt"},
       0,
       true},
      {"16,384 pairs", "s1\r\n", many_pairs, {"/Fp.prs", "t.txt"}, 9, false},
      {"a quote that never closes",
       "a\r\n",
       "\"a,b\r\nc\r\n",
       {"/Fp.prs", "t.txt"},
       2,  // no pair: the search text runs to the end
       false},
      {"a command line of 1,000 characters",
       "a\r\n",
       PairFile({"a", "b"}),
       {"/Fp.prs", std::string(1000, 'n')},
       64,
       false},
      // The fourth word is a second file: refused.
      {"a thousand characters of words",
       "a\r\n",
       PairFile({"a", "b"}),
       {"/Fp.prs", "t.txt", "/x" + std::string(500, 'w'),
        std::string(480, 'v')},
       2,
       false},
      {"a thousand characters of words, one file among them",
       "a\r\n",
       PairFile({"a", "b"}),
       {"/Fp.prs", "t.txt", "/x" + std::string(500, 'w'),
        "/" + std::string(480, 'v')},
       0,
       true},
      {"a dangling symbolic link",
       "",
       PairFile({"a", "b"}),
       {"/Fp.prs", "gone.txt"},
       53,
       false},
  };
  // create_symlink throws if the name is taken, so each case needs the directory emptied first.
  // The link is made every time, though only the last case names it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("t.txt", c.target);
    Put("p.prs", c.pairs);
    fs::create_symlink("nowhere", Path("gone.txt"));
    std::vector<std::string> argv = {OKIKAERU_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    test_support::RunningProgram run(argv, dir_->path());
    auto result = run.Finish(60);
    EXPECT_EQ(result.status, c.status) << result.output.substr(0, 400);
    std::string expected = c.target;
    if (c.rewritten) {
      std::vector<std::string> searches, replacements;
      // The reference gets just the two search texts written out in the target, not the whole
      // table.
      if (c.pairs == at_limit_pairs) {
        searches = {"s1", "s16382"};
        replacements = {"r", "r"};
      } else {
        searches = {"a"};
        // PairFile puts "a", CR and LF at 0 to 2, so the replacement starts at index 3: "z" in the
        // binary case, "b" in the others.
        replacements = {c.pairs[0] == 'a' && c.pairs[3] == 'z' ? "z" : "b"};
      }
      expected =
          test_support::ReferencePassResult(c.target, searches, replacements)
              .written;
      // After a successful rewrite the backup must hold the old target byte for byte.
      EXPECT_EQ(Get("OKIKAERU.ORG"), c.target);
    }
    const std::string after = Get("t.txt");
    // The sizes are compared first to give a readable failure; the bytes, up to 32 KiB, are only
    // compared as a bool.
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_TRUE(after == expected);
  }
}

// FF and FE occur nowhere in UTF-8, and C3 and E3 81 are sequences cut short by the newline. The
// run must still finish, save a pair file and back up the target; the new target text is not
// checked.
TEST_F(Okikaeru, InvalidUtf8AtTheConsoleIsNeverACrash) {
  Put("t.txt", "a\r\n");
  auto result = Run({"t.txt"}, "\xff\xfe\n\xc3\n\xe3\x81\ny\n\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(Has("OKIKAERU.PRS"));
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
}

}  // namespace
}  // namespace okikaeru_test
