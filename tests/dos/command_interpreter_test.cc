/*
 * Runs COPY through dos::ExecuteCommand on real files in temporary directories and checks the
 * result number, the Shift JIS console text, and the bytes, modes, inodes and directory entries
 * left behind. A typical test enters a temporary directory, creates its files, registers special
 * names, starts a recording console and only then runs the command. Three name lists steer how
 * COPY treats links and backups: work files, hand-over files and replaced files. They are set
 * through free functions and would outlive a test, so the fixture empties them afterwards. Failure
 * cases also compare what must not have changed.
 */
#include "dos/command_interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "tests/dos/files_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using files_test::Sjis;
using test_support::EntryNames;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// A binary copy: Ctrl-Z, NUL and CR are data here.
const std::string kData("line 1\r\n\x1A\0after\x95\x5C", 17);

// Compared with the whole console output, so the eight leading spaces and the newline count, and
// an extra message fails the test.
const std::string kCopied = Sjis("        1 個のファイルをコピーしました\n");

// A refused COPY prints two lines, the reason and then a count of zero; the caller passes the
// reason in UTF-8 without its newline.
std::string Failed(const std::string& line_utf8) {
  return Sjis(line_utf8 + "\n        0 個のファイルをコピーしました\n");
}

// fs::status follows symbolic links, so a link reports its target's bits.
fs::perms Mode(const std::string& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

// What a plain new file gets here: 0666 less the umask.
fs::perms NewFileMode() {
  { std::ofstream probe("mode-probe"); }
  fs::perms mode = Mode("mode-probe");
  // Tests that compare a whole directory listing run after this, so the probe must not stay
  // behind.
  fs::remove("mode-probe");
  return mode;
}

// Follows symbolic links; 0 means the file could not be examined. Comparing inodes tells a hard
// link from a copy with equal bytes.
ino_t Inode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool HasTemporaryFile(const std::string& dir) {
  // Some cases never create the directory they ask about, such as "Sub"; a missing one holds no
  // temporary file.
  if (!fs::is_directory(dir)) {
    return false;
  }
  for (const std::string& name : EntryNames(dir)) {
    // With a start position of 0, rfind can match only at the front, so this is a prefix test.
    // "OKIKAERU.$$$" does not match: it lacks the dot and the case differs.
    if (name.rfind(".okikaeru", 0) == 0) {
      return true;
    }
  }
  return false;
}

class Copy : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a name registered by one test cannot change how COPY
  // treats the same name in the next.
  void TearDown() override {
    dos::SetWorkFileNames({});
    dos::SetHandOverFileNames({});
    dos::SetReplacedFileNames({});
  }
};

TEST_F(Copy, CopiesEveryByteAndKeepsTheDestinationsMode) {
  struct Case {
    const char* label;
    std::function<void()> setup;
    const char* destination;
    const char* written;  // host name of the file that receives the data
    bool keeps_mode;      // else a new file's mode
  };
  const Case cases[] = {
      {"new file", [] {}, "B.TXT", "B.TXT", false},
      {"existing file, found case-blind",
       [] {
         // These 25 bytes are longer than the 17 of kData, so a copy that overwrote without
         // cutting the file short would leave a visible tail.
         WriteFileBytes("b.txt", "a much longer old content");
         // Mode 0640 differs from the 0644 a new file gets under a umask of 022, so a destination
         // that lost its mode shows up there.
         fs::permissions("b.txt", fs::perms::owner_read |
                                      fs::perms::owner_write |
                                      fs::perms::group_read);
       },
       "B.TXT", "b.txt", true},
      {"into a directory", [] { fs::create_directory("Sub"); }, "SUB",
       "Sub/a.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::InTempDir dir;
    WriteFileBytes("a.txt", kData);
    c.setup();
    // Must be read before COPY runs: afterwards the old mode of an existing destination could no
    // longer be told from a wrongly changed one.
    fs::perms expected_mode = c.keeps_mode ? Mode(c.written) : NewFileMode();
    files_test::RecordingConsole console;
    EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", c.destination}), 0);
    EXPECT_EQ(console.written(), kCopied);
    EXPECT_EQ(ReadFileBytes(c.written), kData);
    EXPECT_EQ(Mode(c.written), expected_mode);
    EXPECT_EQ(ReadFileBytes("a.txt"), kData);
    EXPECT_FALSE(HasTemporaryFile(".") || HasTemporaryFile("Sub"));
  }
}

// Files under /proc report a size of 0, so a copy that relied on the reported length would come
// out empty. Finding a field name in the result shows that the content was really read.
TEST_F(Copy, CopiesAPseudoFileTheKernelCannotCopyItself) {
  test_support::InTempDir dir;
  files_test::RecordingConsole console;
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "/proc/self/status", "S.TXT"}), 0);
  EXPECT_NE(ReadFileBytes("S.TXT").find("VmHWM:"), std::string::npos);
}

// By default COPY writes through a link and leaves the link in place. When the destination is a
// registered work file, the link itself is replaced by a plain file and its target stays
// untouched.
TEST_F(Copy, LinkAtTheDestinationIsFollowedUnlessTheNameIsAWorkFile) {
  struct Case {
    const char* label;
    std::vector<std::string> work_files;  // Shift JIS
    std::function<void()> make_links;     // "sub/target.txt" exists
    std::string destination;              // Shift JIS
    std::string link;                     // host name of the link
    std::string written;                  // where the data must land
  };
  const Case cases[] = {
      {"link followed",
       {},
       [] { fs::create_symlink("sub/target.txt", "link.txt"); },
       "LINK.TXT",
       "link.txt",
       "sub/target.txt"},
      {"chain of links followed",
       {},
       [] {
         // A relative link target is resolved from the link's own directory, so "target.txt" here
         // means sub/target.txt.
         fs::create_symlink("target.txt", "sub/inner");
         fs::create_symlink("sub/inner", "link.txt");
       },
       "LINK.TXT",
       "link.txt",
       "sub/target.txt"},
      {"dangling link followed",
       {},
       [] { fs::create_symlink("sub/new.txt", "link.txt"); },
       "LINK.TXT",
       "link.txt",
       "sub/new.txt"},
      {"work file: link replaced",
       {"OKIKAERU.ORG"},
       [] { fs::create_symlink("sub/target.txt", "okikaeru.org"); },
       "OKIKAERU.ORG",
       "okikaeru.org",
       "okikaeru.org"},
      {"work names compare case-blind",
       {"okikaeru.org"},
       [] { fs::create_symlink("sub/target.txt", "OKIKAERU.ORG"); },
       "OKIKAERU.ORG",
       "OKIKAERU.ORG",
       "OKIKAERU.ORG"},
      // ア is 83 41 and ヂ 83 61: a second byte is no letter.
      {"second bytes are not folded",
       {Sjis("ア.ORG")},
       [] { fs::create_symlink("sub/target.txt", "ヂ.ORG"); },
       Sjis("ヂ.ORG"),
       "ヂ.ORG",
       "sub/target.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::InTempDir dir;
    fs::create_directory("sub");
    WriteFileBytes("sub/target.txt", "old target");
    fs::permissions("sub/target.txt",
                    fs::perms::owner_read | fs::perms::owner_write);
    WriteFileBytes("a.txt", kData);
    c.make_links();
    // Registered before the command because COPY decides by this list whether to follow the link.
    dos::SetWorkFileNames(c.work_files);
    files_test::RecordingConsole console;
    EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", c.destination}), 0);
    EXPECT_EQ(ReadFileBytes(c.written), kData);
    // The row tells which outcome is due: "link.txt" against "sub/target.txt" means followed,
    // while "okikaeru.org" in both fields means the link gave way to a regular file.
    const bool followed = c.written != c.link;
    EXPECT_EQ(fs::is_symlink(c.link), followed);
    // The old bytes must survive in two situations: when a work file replaced the link, and when
    // the dangling link led to sub/new.txt instead.
    EXPECT_EQ(ReadFileBytes("sub/target.txt"),
              c.written == "sub/target.txt" ? kData : "old target");
    if (c.written == "sub/target.txt") {
      EXPECT_EQ(Mode("sub/target.txt"),
                fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_FALSE(HasTemporaryFile(".") || HasTemporaryFile("sub"));
  }
}

// Each row must leave both files and the directory listing exactly as they were. Result 5 is
// shared by several different refusals, so the message is compared as well as the number.
TEST_F(Copy, FailureLeavesTheDestinationAsItWas) {
  struct Case {
    const char* label;
    std::vector<std::string> words;
    std::vector<std::string> work_files;
    int result;
    std::string output;  // UTF-8
  };
  // Begins with the newline that ends the reason, so a row can append it directly. The DEL row
  // goes without it, as an unknown command prints no count of copied files.
  const std::string none = "\n        0 個のファイルをコピーしました\n";
  const Case cases[] = {
      {"source missing",
       {"COPY", "MISSING.TXT", "B.TXT"},
       {},
       53,
       "ファイルが見つかりません - MISSING.TXT" + none},
      {"source directory missing",
       {"COPY", "NODIR\\A.TXT", "B.TXT"},
       {},
       76,
       "パスが見つかりません - NODIR\\A.TXT" + none},
      {"destination directory missing",
       {"COPY", "A.TXT", "NODIR\\B.TXT"},
       {},
       76,
       "パスが見つかりません - NODIR\\B.TXT" + none},
      {"source a directory",
       {"COPY", "SUB", "B.TXT"},
       {},
       75,
       "アクセスが拒否されました" + none},
      {"onto itself",
       {"COPY", "A.TXT", "a.txt"},
       {},
       5,
       "ファイルをそれ自身にコピーすることはできません" + none},
      {"onto itself through a link",
       {"COPY", "A.TXT", "LINKA.TXT"},
       {},
       5,
       "ファイルをそれ自身にコピーすることはできません" + none},
      {"work file onto itself",
       {"COPY", "A.TXT", "A.TXT"},
       {"A.TXT"},
       5,
       "ファイルをそれ自身にコピーすることはできません" + none},
      {"empty name",
       {"COPY", "A.TXT", ""},
       {},
       64,
       "ファイル名が無効です" + none},
      {"one name only",
       {"COPY", "A.TXT"},
       {},
       5,
       "必要なパラメータがありません" + none},
      {"three names",
       {"COPY", "A.TXT", "B.TXT", "C.TXT"},
       {},
       5,
       "パラメータの数が多すぎます" + none},
      {"not a command we carry out",
       {"DEL", "B.TXT"},
       {},
       5,
       "コマンドまたはファイル名が違います\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::InTempDir dir;
    WriteFileBytes("a.txt", kData);
    WriteFileBytes("b.txt", "keep");
    fs::create_directory("sub");
    // Serves the row that copies onto itself through a link: LINKA.TXT is a different name but
    // leads back to a.txt.
    fs::create_symlink("a.txt", "linka.txt");
    dos::SetWorkFileNames(c.work_files);
    files_test::RecordingConsole console;
    EXPECT_EQ(dos::ExecuteCommand(c.words), c.result);
    EXPECT_EQ(console.written(), Sjis(c.output));
    EXPECT_EQ(ReadFileBytes("a.txt"), kData);
    EXPECT_EQ(ReadFileBytes("b.txt"), "keep");
    // The exact listing also proves that no B.TXT in another case, no C.TXT and no temporary file
    // was created.
    EXPECT_EQ(EntryNames("."),
              (std::vector<std::string>{"a.txt", "b.txt", "linka.txt", "sub"}));
  }
}

// Two hard links already hold the same data, so COPY reports success and leaves both names on the
// one inode. This differs from a symbolic link back to the source, which is refused with 5.
TEST_F(Copy, BetweenTwoNamesOfOneFileIsCompleteAlready) {
  test_support::InTempDir dir;
  WriteFileBytes("a.txt", kData);
  fs::create_hard_link("a.txt", "b.txt");
  const ino_t inode = Inode("a.txt");
  files_test::RecordingConsole console;
  for (const char* destination : {"B.TXT", "SUB"}) {
    SCOPED_TRACE(destination);
    // Made only on the second pass, with its own a.txt already linked to the source, so that COPY
    // into the directory meets the same inode again.
    if (std::string(destination) == "SUB") {
      // A directory receives the file under its own name: one file again.
      fs::create_directory("sub");
      fs::create_hard_link("a.txt", "sub/a.txt");
    }
    EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", destination}), 0);
    // Take() has to return just the text since the previous call; otherwise the second pass would
    // see two messages.
    EXPECT_EQ(console.Take(), kCopied);
  }
  // An unchanged inode shows that the names were not separated by writing a new file over one of
  // them.
  EXPECT_EQ(Inode("b.txt"), inode);
  EXPECT_EQ(Inode("sub/a.txt"), inode);
  EXPECT_EQ(ReadFileBytes("a.txt"), kData);
  EXPECT_FALSE(HasTemporaryFile("."));
}

TEST_F(Copy, SourceThatIsNoFileIsRefusedWithoutWaiting) {
  test_support::InTempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
  // an end, so a COPY that did not check the file type first would hang this test.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  files_test::RecordingConsole console;
  for (const char* source : {"PIPE", "/dev/zero"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(dos::ExecuteCommand({"COPY", source, "B.TXT"}), 75);
    EXPECT_EQ(console.Take(), Failed("アクセスが拒否されました"));
  }
  EXPECT_FALSE(fs::exists("b.txt"));
}

TEST_F(Copy, ReadOnlyDestinationIsRefused) {
  test_support::InTempDir dir;
  // A privileged user such as root can write despite the mode bits, and the refusal could then not
  // be observed.
  if (files_test::PermissionsAreBypassed(dir.path())) {
    GTEST_SKIP() << "permission bits do not bind this user";
  }
  WriteFileBytes("a.txt", kData);
  WriteFileBytes("b.txt", "keep");
  fs::permissions("b.txt", fs::perms::owner_read);
  files_test::RecordingConsole console;
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", "B.TXT"}), 75);
  EXPECT_EQ(ReadFileBytes("b.txt"), "keep");
}

// The names hold separators, substitutions, a pipe, a redirection and a star. COPY has to take
// them literally, as one source and one destination.
TEST_F(Copy, NamesAreNeverReadByAShell) {
  test_support::InTempDir dir;
  const std::string source = "a b;$(touch x)&.txt";
  const std::string destination = "c d|`touch y`>*.txt";
  WriteFileBytes(source, kData);
  files_test::RecordingConsole console;
  EXPECT_EQ(dos::ExecuteCommand({"COPY", source, destination}), 0);
  EXPECT_EQ(ReadFileBytes(destination), kData);
  // Had a shell expanded either name, files called x or y could appear here, so the whole listing
  // is compared.
  EXPECT_EQ(EntryNames("."), (std::vector<std::string>{source, destination}));
}

// A hand-over source is one the caller deletes right after COPY. The destination must keep its
// data and the right mode however COPY passed the data on.
TEST_F(Copy, WorkFileHandsItsDataOverAndMayBeDeletedAfter) {
  struct Case {
    const char* label;
    bool destination_exists;
  };
  const Case cases[] = {{"over an existing file", true}, {"new file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::InTempDir dir;
    WriteFileBytes("OKIKAERU.$$$", kData);
    if (c.destination_exists) {
      WriteFileBytes("doc.txt", "old");
      fs::permissions("doc.txt",
                      fs::perms::owner_read | fs::perms::owner_write);
    }
    fs::perms expected_mode =
        c.destination_exists ? Mode("doc.txt") : NewFileMode();
    dos::SetWorkFileNames({"OKIKAERU.$$$", "OKIKAERU.ORG"});
    // The name stands in both lists: as a work file and as one whose data may be handed over.
    dos::SetHandOverFileNames({"OKIKAERU.$$$"});
    files_test::RecordingConsole console;
    EXPECT_EQ(dos::ExecuteCommand({"COPY", "OKIKAERU.$$$", "doc.txt"}), 0);
    // The deletion comes before the checks on purpose: doc.txt must not depend on the source name
    // still being there.
    dos::DeleteFile("OKIKAERU.$$$");
    EXPECT_EQ(ReadFileBytes("doc.txt"), kData);
    EXPECT_EQ(Mode("doc.txt"), expected_mode);
    EXPECT_EQ(EntryNames("."), std::vector<std::string>{"doc.txt"});
  }
}

// Two COPY commands run in a row: the first backs the file up, the second replaces it. The backup
// may share the inode in between, but must end up independent with the old bytes.
TEST_F(Copy, ReplacedFileIsBackedUpByALinkOnlyWhileItIsItsOneName) {
  struct Case {
    const char* label;
    std::function<void()> setup;  // "doc.txt" holds "old"
    const char* replaced;         // backed up to OKIKAERU.ORG, then replaced
    const char* replacement;      // the source of the replacing COPY
    bool linked;                  // the backup took the replaced file's inode
    int result;                   // of the replacing COPY
    std::string after;            // what "doc.txt" then holds
  };
  const Case cases[] = {
      {"one name: linked", [] {}, "DOC.TXT", "NEW.TXT", true, 0, kData},
      {"second hard link: copied",
       [] { fs::create_hard_link("doc.txt", "other.txt"); }, "DOC.TXT",
       "NEW.TXT", false, 0, kData},
      {"symbolic link: copied",
       [] { fs::create_symlink("doc.txt", "link.txt"); }, "LINK.TXT", "NEW.TXT",
       false, 0, kData},
      {"replacing copy fails", [] {}, "DOC.TXT", "MISSING.TXT", true, 53,
       "old"},
      {"restore while shared", [] {}, "DOC.TXT", "OKIKAERU.ORG", true, 0,
       "old"},
  };
  const fs::perms doc_mode =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_support::InTempDir dir;
    WriteFileBytes("doc.txt", "old");
    fs::permissions("doc.txt", doc_mode);
    WriteFileBytes("new.txt", kData);
    c.setup();
    // Taken before the backup, as the later checks ask which name ended up with this inode.
    const ino_t old_inode = Inode("doc.txt");
    dos::SetWorkFileNames({"OKIKAERU.ORG"});
    dos::SetReplacedFileNames({c.replaced});
    files_test::RecordingConsole console;
    ASSERT_EQ(dos::ExecuteCommand({"COPY", c.replaced, "OKIKAERU.ORG"}), 0);
    // A shared inode is expected only if the replaced file had a single name and was not reached
    // through a symbolic link.
    EXPECT_EQ(Inode("OKIKAERU.ORG") == old_inode, c.linked);
    EXPECT_EQ(ReadFileBytes("OKIKAERU.ORG"), "old");

    EXPECT_EQ(dos::ExecuteCommand({"COPY", c.replacement, c.replaced}),
              c.result);
    EXPECT_EQ(ReadFileBytes("doc.txt"), c.after);
    // Either way the backup is now a file of its own holding the old bytes;
    // after a replace the old inode itself.
    EXPECT_EQ(ReadFileBytes("OKIKAERU.ORG"), "old");
    // A count of 1 means the sharing has ended, so a later write to doc.txt cannot reach the
    // backup.
    EXPECT_EQ(fs::hard_link_count("OKIKAERU.ORG"), 1u);
    // After a successful replace doc.txt gets a new inode and the backup keeps the old one. After
    // a failed one, as with MISSING.TXT and result 53, doc.txt keeps the old inode and the backup
    // receives a copy.
    EXPECT_EQ(Inode("OKIKAERU.ORG") == old_inode, c.linked && c.result == 0);
    // A backup that began as a link keeps the document's 0640 even once it has become a separate
    // copy; one copied from the start has a new file's mode.
    EXPECT_EQ(Mode("OKIKAERU.ORG"), c.linked ? doc_mode : NewFileMode());
    EXPECT_FALSE(HasTemporaryFile("."));
  }
}

TEST_F(Copy, BackupStaysALinkWhileThereIsNoRoomForItsOwnCopy) {
  test_support::InTempDir dir;
  fs::create_directory("small");
  files_test::ScratchMount mount(dir.File("small"), "64k");
  if (!mount.ok()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // Shared by two names, these bytes take up room once. With the filler, 65536 - 20000 - 28672
  // leaves 16864 bytes, too few for a second copy of 20000. Without the filler 45536 are free,
  // which is enough.
  const std::string old(20000, 'o');
  WriteFileBytes("small/doc.txt", old);
  // Larger than the whole 64k mount, so replacing doc.txt fails with or without the filler.
  WriteFileBytes("big.txt", std::string(256 * 1024, 'b'));
  dos::SetReplacedFileNames({"SMALL\\DOC.TXT"});
  files_test::RecordingConsole console;
  ASSERT_EQ(dos::ExecuteCommand({"COPY", "SMALL\\DOC.TXT", "SMALL\\B.ORG"}), 0);
  // Less room than the old bytes need: the failed replace cannot unshare.
  WriteFileBytes("small/filler", std::string(28 * 1024, 'f'));
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "BIG.TXT", "SMALL\\DOC.TXT"}), 61);
  // Still one file: the backup stays valid as a link rather than being lost or cut short.
  EXPECT_TRUE(fs::equivalent("small/B.ORG", "small/doc.txt"));
  EXPECT_EQ(ReadFileBytes("small/B.ORG"), old);
  // Nothing half written may remain, as it would use up the little room left.
  EXPECT_EQ(EntryNames("small"),
            (std::vector<std::string>{"B.ORG", "doc.txt", "filler"}));

  // With room again, the next failed replace gives the backup its own copy.
  fs::remove("small/filler");
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "BIG.TXT", "SMALL\\DOC.TXT"}), 61);
  EXPECT_FALSE(fs::equivalent("small/B.ORG", "small/doc.txt"));
  EXPECT_EQ(ReadFileBytes("small/B.ORG"), old);
  EXPECT_EQ(ReadFileBytes("small/doc.txt"), old);
  EXPECT_EQ(EntryNames("small"),
            (std::vector<std::string>{"B.ORG", "doc.txt"}));
}

TEST_F(Copy, FullOrReadOnlyDiskLeavesTheDestinationAsItWas) {
  test_support::InTempDir dir;
  fs::create_directory("small");
  files_test::ScratchMount mount(dir.File("small"), "64k");
  if (!mount.ok()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  WriteFileBytes("small/b.txt", "old");
  WriteFileBytes("a.txt", kData);
  // Four times the size of the mount, so handing over fails for lack of room just as the ordinary
  // copy from big.txt does.
  WriteFileBytes("OKIKAERU.$$$", std::string(256 * 1024, 'w'));
  WriteFileBytes("big.txt", std::string(256 * 1024, 'b'));
  dos::SetWorkFileNames({"OKIKAERU.$$$"});
  dos::SetHandOverFileNames({"OKIKAERU.$$$"});
  files_test::RecordingConsole console;

  // Across file systems: no link, the data is copied.
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", "SMALL\\C.TXT"}), 0);
  EXPECT_EQ(ReadFileBytes("small/C.TXT"), kData);
  EXPECT_EQ(console.Take(), kCopied);

  const char* too_big[] = {"BIG.TXT", "OKIKAERU.$$$"};
  for (const char* source : too_big) {
    SCOPED_TRACE(source);
    EXPECT_EQ(dos::ExecuteCommand({"COPY", source, "SMALL\\B.TXT"}), 61);
    EXPECT_EQ(console.Take(), Failed("ディスクが一杯です"));
    EXPECT_EQ(ReadFileBytes("small/b.txt"), "old");
    // C.TXT was created with the name as typed, while SMALL\B.TXT was matched to the existing
    // b.txt; upper case sorts first.
    EXPECT_EQ(EntryNames("small"),
              (std::vector<std::string>{"C.TXT", "b.txt"}));
  }

  // Comes last because nothing can be written to the mount afterwards. The same small copy that
  // fitted before must now fail for write protection, not for lack of space.
  ASSERT_TRUE(mount.MakeReadOnly());
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "A.TXT", "SMALL\\B.TXT"}), 70);
  EXPECT_EQ(console.Take(), Failed("書き込み禁止です"));
  EXPECT_EQ(ReadFileBytes("small/b.txt"), "old");
}

}  // namespace
