// What a run promises when it meets another run, a pipe, a file that is
// already its own backup, a full disk or a kill: nothing lost, and no
// failure reported as success. Run end to end on real files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/posix/run_program.h"
#include "tests/end_to_end/okikaeru_fixture.h"

namespace okikaeru_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class Reliability : public Okikaeru {
 protected:
  // Starts the program in the test's directory and returns while it still runs, so that a test can
  // have two runs alive at once or answer one as it goes. The caller collects the result with
  // Finish().
  std::unique_ptr<test_support::RunningProgram> Start(
      const std::vector<std::string>& args) {
    std::vector<std::string> argv = {OKIKAERU_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<test_support::RunningProgram>(argv, dir_->path());
  }
};

TEST_F(Reliability, SecondRunInTheDirectoryEndsAtOnceWith70) {
  Put("a.txt", "a\r\n");
  Put("b.txt", "b\r\n");
  Put("p.prs", PairFile({"b", "c"}));
  // The first run waits at the console, holding the directory.
  auto first = Start({"a.txt"});
  // The prompt proves that the first run has the directory. Without this wait the second could get
  // there first and succeed.
  ASSERT_TRUE(first->WaitForOutput("検索するのは、:? "));
  // The second run names another target and is refused all the same: the hold is on the directory,
  // where runs share the backup and the temporary file.
  auto second = Run({"/Fp.prs", "b.txt"});
  EXPECT_EQ(second.status, 70);
  EXPECT_THAT(second.output, HasSubstr(ReportOf(70, "B.TXT")));
  EXPECT_EQ(Get("b.txt"), "b\r\n");
  EXPECT_EQ(test_support::EntryNames(dir_->path()),
            (std::vector<std::string>{"a.txt", "b.txt", "p.prs"}));

  // The pair "a" to "z", the key that keeps it, and the empty search text that ends the entry.
  first->Send("a\nz\ny\n\n");
  auto ended = first->Finish();
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(Get("a.txt"), "z\r\n");
  // Once the first run has ended, the directory is free again.
  EXPECT_EQ(Run({"/Fp.prs", "b.txt"}).status, 0);
  EXPECT_EQ(Get("b.txt"), "c\r\n");
}

TEST_F(Reliability, RunsStartedTogetherNeverMixTheirTexts) {
  int both_done = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Fresh();
    const std::string a_old = "alpha-" + std::to_string(round) + "\r\n";
    const std::string b_old = "bravo-" + std::to_string(round) + "\r\n";
    // Index 5 is the hyphen in both "alpha-" and "bravo-", so "alpha-7" becomes "alpha+7", just as
    // the pair file has it.
    auto renamed = [](std::string text) {
      text[5] = '+';
      return text;
    };
    Put("A.TXT", a_old);
    Put("B.TXT", b_old);
    Put("p.prs", PairFile({"-", "+"}));
    auto a = Start({"/Fp.prs", "A.TXT"});
    auto b = Start({"/Fp.prs", "B.TXT"});
    auto a_end = a->Finish();
    auto b_end = b->Finish();
    for (const auto* end : {&a_end, &b_end}) {
      // Timing decides whether the runs overlap, so each may finish or be refused, but a refused
      // one must leave its target as it was.
      EXPECT_THAT(end->status, ::testing::AnyOf(0, 70)) << end->output;
    }
    EXPECT_EQ(Get("A.TXT"), a_end.status == 0 ? renamed(a_old) : a_old);
    EXPECT_EQ(Get("B.TXT"), b_end.status == 0 ? renamed(b_old) : b_old);
    // At least one run has to succeed, and the backup must be the whole old text of a run that
    // did.
    EXPECT_TRUE((a_end.status == 0 && Get("OKIKAERU.ORG") == a_old) ||
                (b_end.status == 0 && Get("OKIKAERU.ORG") == b_old));
    EXPECT_EQ(
        test_support::EntryNames(dir_->path()),
        (std::vector<std::string>{"A.TXT", "B.TXT", "OKIKAERU.ORG", "p.prs"}));
    // Recorded and not asserted, since how often both get through depends on scheduling.
    both_done += a_end.status == 0 && b_end.status == 0;
  }
  RecordProperty("rounds_both_completed", both_done);
}

TEST_F(Reliability, CopyBetweenTwoNamesOfOneFileIsComplete) {
  // A run killed after its backup took the target's data leaves the backup
  // a second name of the target; later runs must not jam on it.
  Put("t.txt", "a\r\n");
  Put("p.prs", PairFile({"a", "b"}));
  fs::create_hard_link(Path("t.txt"), Path("OKIKAERU.ORG"));
  // Here the restore's source and target are the same file, so emptying the target before reading
  // the source would lose the text.
  auto restore = Run({"/B", "t.txt"});
  EXPECT_EQ(restore.status, 0) << restore.output;
  EXPECT_EQ(Get("t.txt"), "a\r\n");

  auto rewrite = Run({"/Fp.prs", "t.txt"});
  EXPECT_EQ(rewrite.status, 0) << rewrite.output;
  EXPECT_EQ(Get("t.txt"), "b\r\n");
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
  // After the rewrite the names must lead to separate files, or a change to the target would
  // change its backup as well.
  EXPECT_FALSE(fs::equivalent(Path("t.txt"), Path("OKIKAERU.ORG")));
  EXPECT_FALSE(Has("OKIKAERU.$$$"));
}

TEST_F(Reliability, BackupNamedAsTheTargetIsStillRefused) {
  // One name, not two: the commit would replace the only old text.
  Put("OKIKAERU.ORG", "a\r\n");
  Put("p.prs", PairFile({"a", "b"}));
  // The name is given in lower case and must still be recognized as the backup's.
  auto result = Run({"/Fp.prs", "okikaeru.org"});
  EXPECT_EQ(result.status, 64) << result.output;
  EXPECT_EQ(Get("OKIKAERU.ORG"), "a\r\n");
}

// Opening a pipe for reading normally waits for a writer, and none comes here, so a run that did
// so would hang and not end with 75. The report names the target even when another file is the
// pipe.
TEST_F(Reliability, NotARegularFileIsRefusedAtOnceWith75) {
  struct Case {
    const char* label;
    const char* fifo;  // made a pipe; nothing ever writes it
    std::vector<std::string> args;
    std::string report_name;
    std::string input = "";
  };
  const Case cases[] = {
      {"target", "t.txt", {"/Fp.prs", "t.txt"}, "T.TXT"},
      {"pair file", "p.prs", {"/Fp.prs", "t.txt"}, "T.TXT"},
      {"backup at the restore", "OKIKAERU.ORG", {"/B", "t.txt"}, "T.TXT"},
      {"backup at the commit", "OKIKAERU.ORG", {"/Fp.prs", "t.txt"}, "T.TXT"},
      {"temporary file", "OKIKAERU.$$$", {"/Fp.prs", "t.txt"}, "T.TXT"},
      {"saved pairs", "OKIKAERU.PRS", {"t.txt"}, "T.TXT", "a\nb\ny\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("t.txt", "a\r\n");
    Put("p.prs", PairFile({"a", "b"}));
    // mkfifo fails on a name that exists, so the regular file goes first. Removing a name that is
    // not there is no error.
    fs::remove(Path(c.fifo));
    ASSERT_EQ(mkfifo(Path(c.fifo).c_str(), 0644), 0);
    auto run = Start(c.args);
    run->Send(c.input);
    auto result = run->Finish(20);
    EXPECT_EQ(result.status, 75) << result.output;
    EXPECT_THAT(result.output, HasSubstr(ReportOf(75, c.report_name)));
    // Reading the target back when it is the pipe would block the test itself.
    if (std::string(c.fifo) != "t.txt") {
      EXPECT_EQ(Get("t.txt"), "a\r\n");
    }
    EXPECT_TRUE(fs::is_fifo(Path(c.fifo)));
  }
}

TEST_F(Reliability, DeviceSocketAndDirectoryAsTargetAre75) {
  Put("p.prs", PairFile({"a", "b"}));
  // Reading /dev/zero never reaches an end, so the refusal has to come before any attempt to read
  // the target whole.
  fs::create_symlink("/dev/zero", Path("zero.txt"));
  fs::create_directory(Path("dir.txt"));
  const std::string socket_path = Path("sock.txt");
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating zero: copy() adds none, and the one in place
  // comes from the zeroed address.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding is what creates the socket's entry in the directory; nothing needs to connect to it.
  ASSERT_EQ(
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"zero.txt", "dir.txt", "sock.txt"}) {
    SCOPED_TRACE(name);
    auto run = Start({"/Fp.prs", name});
    auto result = run->Finish(20);
    EXPECT_EQ(result.status, 75) << result.output;
    EXPECT_FALSE(Has("OKIKAERU.$$$"));
  }
  close(listener);
}

TEST_F(Reliability, FailedLineLeavesEveryLineBeforeItWritten) {
  struct Case {
    const char* label;
    std::string target;
    std::string kept;  // OKIKAERU.$$$ afterwards
  };
  // 32767 characters, which still fit; replacing "a" with "bb" makes 32768, one too many.
  const std::string grows_over = std::string(32766, 'x') + "a";
  std::string many;  // more than one block of lines before the failing one
  for (int i = 0; i < 40000; ++i) {
    many += "line a " + std::to_string(i) + "\r\n";
  }
  std::string many_done = many;
  // The search resumes after the two bytes just written. Each line holds a single "a", so "line a
  // 7" becomes "line bb 7".
  for (std::size_t at = many_done.find('a'); at != std::string::npos;
       at = many_done.find('a', at + 2)) {
    many_done.replace(at, 1, "bb");
  }
  const Case cases[] = {
      {"result over the limit", "first a\r\n" + grows_over + "\r\nlast a\r\n",
       "first bb\r\n"},
      {"line over the limit",
       "a\r\nc\r\n" + std::string(32768, 'x') + "\r\na\r\n", "bb\r\nc\r\n"},
      {"LF line ends", "first a\n" + grows_over + "\n", "first bb\r\n"},
      {"after whole blocks", many + grows_over + "\r\n", many_done},
      {"last line without a line end", "a\r\n" + std::string(40000, 'x'),
       "bb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    Put("t.txt", c.target);
    Put("p.prs", PairFile({"a", "bb"}));
    auto result = Run({"/Fp.prs", "t.txt"});
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(Get("t.txt"), c.target);
    const std::string kept = Get("OKIKAERU.$$$");
    // The sizes are compared first and only 200 bytes are printed, because a mismatch in the large
    // case would otherwise flood the log.
    EXPECT_EQ(kept.size(), c.kept.size());
    EXPECT_TRUE(kept == c.kept) << kept.substr(0, 200);
    // The backup is made at the commit, which a failed run does not reach.
    EXPECT_FALSE(Has("OKIKAERU.ORG"));
  }
}

using RestoreOnAFullDisk = OkikaeruOnTinyDisk;

TEST_F(RestoreOnAFullDisk, FailedRestoreRaises61AndLeavesTheTarget) {
  test_support::WriteFileBytes(disk_ + "/t.txt", "mine\r\n");
  // The filler takes up so much of the small disk that the 20000 bytes of the backup no longer fit
  // beside it.
  test_support::WriteFileBytes(disk_ + "/filler", std::string(56 * 1024, 'f'));
  Put("OKIKAERU.ORG", std::string(20000, 'o'));
  auto result = Run({"/B", "disk\\t.txt"});
  EXPECT_EQ(result.status, 61) << result.output;
  EXPECT_THAT(result.output,
              HasSubstr("ディスクが一杯です\n"
                        "        0 個のファイルをコピーしました\n" +
                        ReportOf(61, "DISK\\T.TXT")));
  EXPECT_EQ(test_support::ReadFileBytes(disk_ + "/t.txt"), "mine\r\n");
  // No partly copied file may stay behind on the disk.
  EXPECT_EQ(test_support::EntryNames(disk_),
            (std::vector<std::string>{"filler", "t.txt"}));
}

}  // namespace
}  // namespace okikaeru_test
