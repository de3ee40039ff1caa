/*
 * Exercises the numbered-file services against real files in a temporary directory: reading up to
 * a Ctrl-Z, look-ahead, name lookup, raised numbers, output, replacement and memory use. The tests
 * share a fixture that closes what they leave open, so they can reuse the same file numbers and
 * host names. Many walk a table of cases, and a case must leave its numbers closed because the
 * next one opens them again. Failures come either from real conditions, such as a missing name or
 * a full tmpfs, or from a SystemCallDouble whose callback picks the errno a system call fails
 * with, 0 meaning no failure.
 */
#include "dos/file_services.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_interpreter.h"
#include "error/error.h"
#include "tests/dos/files_fixture.h"
#include "tests/support/expect_raises.h"
#include "tests/support/posix/system_call_double.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using test_support::FileExists;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Content is sized around this value to cross the edge of the input buffer. It is also the largest
// look-ahead: PeekInput takes exactly this many bytes and raises 5 for one more.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Every file is closed after each test, whatever it left open.
class FileServices : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the files are closed while the temporary directory
  // still exists.
  void TearDown() override { dos::CloseAllFiles(); }
  test_support::InTempDir dir_;
};

// The result stays an int until its sign is tested: a NUL byte is 0 and goes on, and only a
// negative value ends the loop.
std::string ReadAllByBytes(int file) {
  std::string bytes;
  for (int byte; (byte = dos::ReadByte(file)) >= 0;) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// A view may be longer than `at_least`, or shorter near the end of the input, so the loop consumes
// what it was given and not what it asked for. The bytes are copied before they are consumed
// because a view owns nothing.
std::string ReadAllByPeeking(int file, std::size_t at_least) {
  std::string bytes;
  for (std::string_view view;
       !(view = dos::PeekInput(file, at_least)).empty();) {
    bytes += view;
    dos::ConsumeInput(file, view.size());
  }
  return bytes;
}

TEST_F(FileServices, InputEndsAtPhysicalEndOrFirstCtrlZ) {
  struct Case {
    const char* label;
    std::string content;
    std::string expected;
  };
  // The first buffer-full is kMiB + 1 bytes, so a Ctrl-Z placed after these kMiB + 3 is seen only
  // after a refill.
  const std::string big(kMiB + 3, 'a');
  // Literals are split after \x1A because a hex escape swallows every hex digit that follows:
  // "\x1Acd" would be one escape. The explicit lengths matter where there is a NUL, at which the
  // constructor from a plain literal would stop.
  const Case cases[] = {
      {"Ctrl-Z ends the input",
       std::string("ab\x1A"
                   "cd\x1A",
                   6),
       "ab"},
      {"plain bytes, NUL included", std::string("a\0b\r\n", 5),
       std::string("a\0b\r\n", 5)},
      {"empty file", "", ""},
      {"Ctrl-Z first",
       "\x1A"
       "rest",
       ""},
      {"Ctrl-Z past the first buffer",
       big + "\x1A"
             "tail",
       big},
      {"no Ctrl-Z, longer than the buffer", big + "end", big + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFileBytes("in.txt", c.content);
    dos::OpenInput(1, "in.txt");
    // Asked before anything is read: the end must already be known for an empty file and for one
    // that starts with Ctrl-Z.
    EXPECT_EQ(dos::AtEnd(1), c.expected.empty());
    EXPECT_EQ(ReadAllByBytes(1), c.expected);
    EXPECT_TRUE(dos::AtEnd(1));
    // Reading at the end gives -1 again and raises nothing.
    EXPECT_EQ(dos::ReadByte(1), -1);
    // A second number on the same file has its own position, so it starts at byte 0 although
    // number 1 stands at the end.
    dos::OpenInput(2, "in.txt");
    EXPECT_EQ(ReadAllByPeeking(2, 7), c.expected);
    dos::CloseAllFiles();
  }
}

// Reads from `offset` to the end in pieces of `piece` bytes, as the
// parallel pass does: a short piece is the end.
std::string ReadAllAt(int file, std::uint64_t offset, std::size_t piece) {
  // `piece` must not be 0, or no read could be short and the loop would not end. When the text is
  // an exact multiple of `piece`, one more read gets 0 bytes and ends it: 8198 bytes in pieces of
  // 4099 take reads of 4099, 4099 and 0.
  std::string bytes;
  std::string into(piece, '\0');
  for (;;) {
    const std::size_t got =
        dos::ReadInputAt(file, offset + bytes.size(), into.data(), piece);
    bytes.append(into, 0, got);
    if (got < piece) {
      return bytes;
    }
  }
}

// kFirstCtrlZ cuts at the first Ctrl-Z. kTrailingCtrlZ cuts at the first one that has nothing but
// CR, LF and Ctrl-Z after it. In "a^Z^Zb^Z\r^Z" the first two are followed by 'b' and so belong to
// the text, which ends after 'b' at 4 bytes; the other mode ends it after 1.
TEST_F(FileServices, TextEndsAtTheFirstCtrlZOrAtOneThatOnlyLineEndsFollow) {
  struct Case {
    const char* label;
    std::string content;
    std::string first;     // TextEnd::kFirstCtrlZ
    std::string trailing;  // TextEnd::kTrailingCtrlZ
  };
  const std::string big(kMiB + 3, 'a');
  // Longer than a buffer-full, so one buffer of the file's tail cannot settle whether a Ctrl-Z is
  // a trailing one: what decides it may lie further back.
  const std::string many_lfs(kMiB + 5, '\n');
  const Case cases[] = {
      {"Ctrl-Z, then only line ends and Ctrl-Z", "ab\x1A\r\n\x1A\n", "ab",
       "ab"},
      {"Ctrl-Z, then text",
       "ab\x1A"
       "cd\r\n",
       "ab",
       "ab\x1A"
       "cd\r\n"},
      {"several Ctrl-Z",
       "a\x1A\x1A"
       "b\x1A\r\x1A",
       "a",
       "a\x1A\x1A"
       "b"},
      {"Ctrl-Z past the first buffer, then text",
       big + "\x1A"
             "z",
       big,
       big + "\x1A"
             "z"},
      {"text past the first buffer after a Ctrl-Z", "ab\x1A" + many_lfs + "x",
       "ab", "ab\x1A" + many_lfs + "x"},
      {"a run of line ends longer than the buffer before the Ctrl-Z",
       "ab" + many_lfs + "\x1A\r\n", "ab" + many_lfs, "ab" + many_lfs},
      {"a run of line ends longer than the buffer after the Ctrl-Z",
       "ab\x1A" + many_lfs + "\x1A", "ab", "ab"},
      {"empty file", "", "", ""},
      {"only a Ctrl-Z", "\x1A", "", ""},
      {"only line ends and Ctrl-Z", "\r\n\x1A\r\n\x1A", "\r\n", "\r\n"},
      {"no Ctrl-Z", "ab\r\n", "ab\r\n", "ab\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFileBytes("in.txt", c.content);
    for (const dos::TextEnd end :
         {dos::TextEnd::kFirstCtrlZ, dos::TextEnd::kTrailingCtrlZ}) {
      const bool first = end == dos::TextEnd::kFirstCtrlZ;
      SCOPED_TRACE(first ? "first Ctrl-Z" : "trailing Ctrl-Z");
      const std::string& text = first ? c.first : c.trailing;
      dos::OpenInput(1, "in.txt", end);
      dos::OpenInput(2, "in.txt", end);
      EXPECT_EQ(ReadAllByBytes(1), text);
      EXPECT_EQ(ReadAllByPeeking(2, 7), text);
      // Number 1 has just been read to its end, yet the reads below start anywhere: ReadInputAt
      // goes by its offset and not by the sequential position. The small piece takes many reads
      // for the long texts, the large one at most a few.
      for (const std::size_t piece : {std::size_t{4099}, kMiB + 1}) {
        EXPECT_EQ(ReadAllAt(1, 0, piece), text);
        // An offset may lie beyond the text or the file, as 1 does for the empty file. Such a read
        // must give nothing, and the min() calls keep substr from throwing on it.
        for (std::uint64_t offset :
             {std::uint64_t{1}, std::uint64_t{text.size()},
              std::uint64_t{c.content.size() / 2}}) {
          SCOPED_TRACE(offset);
          // From an offset on, the first Ctrl-Z from there ends the text.
          const std::string rest =
              first ? c.content.substr(std::min(offset, c.content.size()))
                    : text.substr(std::min(offset, text.size()));
          // The modes differ here. With "a^Z^Zb^Z\r^Z" and offset 3, kFirstCtrlZ gives "b",
          // although the whole text is only "a", since earlier Ctrl-Z bytes are not looked at.
          // kTrailingCtrlZ gives the rest of the one text found at opening. Without a Ctrl-Z, find
          // gives npos and substr keeps everything.
          EXPECT_EQ(ReadAllAt(1, offset, piece),
                    first ? rest.substr(0, rest.find('\x1A')) : rest);
        }
      }
      dos::CloseAllFiles();
    }
  }
}

TEST_F(FileServices, FailureToReadTheEndRaisesAndLeavesTheNumberFree) {
  WriteFileBytes("in.txt", "ab\x1A\r\n");
  {
    // Only pread fails. The trailing mode has to read the file while opening it, so the failure
    // comes out of OpenInput and not of a later read.
    test_support::SystemCallDouble calls(
        [](const test_support::SystemCall& call) {
          return std::string(call.name) == "pread" ? EIO : 0;
        });
    EXPECT_RAISES(dos::OpenInput(1, "in.txt", dos::TextEnd::kTrailingCtrlZ),
                  57);
    // One failed call: the read is not tried again.
    EXPECT_EQ(calls.failed(), 1);
  }
  // The failed opening must not keep number 1 taken.
  EXPECT_EQ(dos::FreeFile(), 1);
}

TEST_F(FileServices, PutBackGivesTheLastByteAgain) {
  WriteFileBytes("in.txt", "xyz");
  dos::OpenInput(1, "in.txt");
  EXPECT_RAISES(dos::PutBack(1), 5);  // nothing read yet
  EXPECT_EQ(dos::ReadByte(1), 'x');
  EXPECT_EQ(dos::ReadByte(1), 'y');
  dos::PutBack(1);
  EXPECT_RAISES(dos::PutBack(1), 5);  // one byte of look-ahead only
  // Look-ahead starts with the byte put back, as ReadByte does.
  EXPECT_EQ(dos::PeekInput(1, 2), "yz");
  EXPECT_EQ(dos::ReadByte(1), 'y');
  EXPECT_EQ(dos::ReadByte(1), 'z');
  EXPECT_TRUE(dos::AtEnd(1));
  // Putting back is allowed at the end too, and the input is then no longer at its end.
  dos::PutBack(1);
  EXPECT_FALSE(dos::AtEnd(1));
  EXPECT_EQ(dos::ReadByte(1), 'z');
}

TEST_F(FileServices, PutBackSurvivesARefillOfTheBuffer) {
  // 'L' is the last byte of the first buffer-full, 'N' the first of the next.
  std::string content(kMiB, '.');
  // 'L' is at offset kMiB and 'N' at kMiB + 1, on either side of the buffer edge.
  content += "LN" + std::string(kMiB, '-');
  WriteFileBytes("in.txt", content);
  dos::OpenInput(1, "in.txt");
  // Only the first kMiB bytes are compared because the view may hold more than was asked for.
  ASSERT_EQ(dos::PeekInput(1, kMiB).substr(0, kMiB), content.substr(0, kMiB));
  dos::ConsumeInput(1, kMiB);
  EXPECT_EQ(dos::ReadByte(1), 'L');
  // The buffer is used up here, so looking ahead replaces its content. 'L' must be kept through
  // that for the PutBack below.
  EXPECT_EQ(dos::PeekInput(1, 2).substr(0, 2), "N-");  // refills
  dos::PutBack(1);
  EXPECT_EQ(dos::PeekInput(1, 3).substr(0, 3), "LN-");
}

// The views are cut into lines by the caller: a look-ahead longer than the longest line guarantees
// a whole line in each view, wherever the buffer edge falls.
TEST_F(FileServices, PeekInputServesLinesAcrossTheBufferEdge) {
  std::string content;
  for (int i = 0; content.size() < 3 * kMiB; ++i) {
    // The varying number gives lines of 8 to 13 bytes, so the edges fall at different places
    // within a line. The product stays within int at this size: some 264,600 lines bring it to
    // about 2.10 billion, against a limit of 2,147,483,647. Much more content would overflow it.
    content += "line " + std::to_string(i * 7919 % 100003) + "\r\n";
  }
  WriteFileBytes("in.txt", content);
  dos::OpenInput(1, "in.txt");
  std::string lines;
  for (;;) {
    std::string_view view = dos::PeekInput(1, 40);
    if (view.empty()) {
      break;
    }
    std::size_t end = view.find("\r\n");
    ASSERT_NE(end, std::string_view::npos) << "at byte " << lines.size();
    lines += view.substr(0, end + 2);
    // Only the line is consumed; the rest of the view comes again with the next look-ahead.
    dos::ConsumeInput(1, end + 2);
  }
  EXPECT_EQ(lines, content);

  dos::OpenInput(2, "in.txt");
  EXPECT_GE(dos::PeekInput(2, kMiB).size(), kMiB);
  EXPECT_RAISES(dos::PeekInput(2, kMiB + 1), 5);
  // The file has 3 * kMiB bytes, but consuming is limited to what is buffered.
  EXPECT_RAISES(dos::ConsumeInput(2, 2 * kMiB), 5);
}

TEST_F(FileServices, NamesAreFoundCaseBlindOneComponentAtATime) {
  WriteFileBytes("doc.txt", "doc");
  WriteFileBytes("Both.txt", "mixed");
  // Differs from the file above only in case, so this test needs a file system that tells case
  // apart.
  WriteFileBytes("BOTH.TXT", "upper");
  fs::create_directory("Sub");
  WriteFileBytes("Sub/inner.txt", "inner");
  // The second byte, 5C, is also the code of the backslash. The name must be split by characters,
  // or this one would be taken for a directory and a file.
  WriteFileBytes("表示.txt", "kanji");  // 表 is 95 5C in Shift JIS
  struct Case {
    std::string name;  // Shift JIS
    std::string host;
  };
  // "both.txt" matches two files but neither exactly; 'O' (4F) sorts before 'o' (6F), so BOTH.TXT
  // is taken. After the missing NODIR the rest stays as given, although a doc.txt exists in the
  // current directory.
  const Case cases[] = {
      {"DOC.TXT", "doc.txt"},
      {"BOTH.TXT", "BOTH.TXT"},
      {"Both.txt", "Both.txt"},
      {"both.txt", "BOTH.TXT"},  // no exact match: the least variant
      {"SUB\\INNER.TXT", "Sub/inner.txt"},
      {"sub/Inner.Txt", "Sub/inner.txt"},
      {".\\SUB\\..\\DOC.TXT", "./Sub/../doc.txt"},
      {files_test::Sjis("表示.TXT"), "表示.txt"},
      {"SUB\\NEW.TXT", "Sub/NEW.TXT"},  // a new name stays as given
      {"NODIR\\DOC.TXT", "NODIR/DOC.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(dos::HostPath(c.name), c.host);
    // Names without a file behind them are checked for their path only.
    if (FileExists(c.host)) {
      dos::OpenInput(1, c.name);
      EXPECT_EQ(ReadAllByBytes(1), ReadFileBytes(c.host));
      dos::Close(1);
    }
  }
  EXPECT_EQ(dos::HostPath(dir_.path() + "\\SUB\\INNER.TXT"),
            dir_.path() + "/Sub/inner.txt");
}

// A missing last component raises 53, but a missing directory before it, or a file used as one,
// raises 76.
TEST_F(FileServices, FailuresRaiseTheSystemsNumbers) {
  WriteFileBytes("doc.txt", "doc");
  fs::create_directory("sub");
  struct Case {
    const char* label;
    // In a step of two calls, the first is there to set up the state in which the second raises.
    std::function<void()> step;
    int number;
  };
  const Case cases[] = {
      {"input missing", [] { dos::OpenInput(1, "MISSING.TXT"); }, 53},
      {"input dir missing", [] { dos::OpenInput(1, "NODIR\\X.TXT"); }, 76},
      {"a file as a dir", [] { dos::OpenInput(1, "DOC.TXT\\X"); }, 76},
      {"input a directory", [] { dos::OpenInput(1, "SUB"); }, 75},
      {"output a directory", [] { dos::OpenOutput(1, "SUB"); }, 75},
      {"output dir missing", [] { dos::OpenOutput(1, "NODIR\\X"); }, 76},
      {"replacement a directory", [] { dos::OpenReplacement(1, "SUB"); }, 75},
      {"replacement dir missing", [] { dos::OpenReplacement(1, "NODIR\\X"); },
       76},
      {"delete missing", [] { dos::DeleteFile("MISSING.TXT"); }, 53},
      {"delete dir missing", [] { dos::DeleteFile("NODIR\\X"); }, 76},
      {"delete a directory", [] { dos::DeleteFile("SUB"); }, 75},
      {"empty name", [] { dos::OpenInput(1, ""); }, 64},
      {"name with NUL", [] { dos::OpenOutput(1, std::string("a\0b", 3)); }, 64},
      {"name too long", [] { dos::OpenInput(1, std::string(300, 'N')); }, 64},
      {"number 0", [] { dos::OpenInput(0, "DOC.TXT"); }, 5},
      {"number 16", [] { dos::OpenOutput(16, "NEW.TXT"); }, 5},
      {"number already open",
       [] {
         dos::OpenInput(1, "DOC.TXT");
         dos::OpenInput(1, "DOC.TXT");
       },
       5},
      {"read an output file",
       [] {
         dos::OpenOutput(1, "NEW.TXT");
         dos::ReadByte(1);
       },
       5},
      {"write an input file",
       [] {
         dos::OpenInput(1, "DOC.TXT");
         dos::Write(1, "x");
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_RAISES(c.step(), c.number);
    // Frees number 1, which the two-call steps leave open; otherwise the next case would raise 5
    // for the taken number.
    dos::CloseAllFiles();
  }
  // None of the failed calls may have touched the file.
  EXPECT_EQ(ReadFileBytes("doc.txt"), "doc");
}

// The directory "locked" may be searched but not changed, so its old file is found and still can
// be neither replaced nor deleted. "readonly.txt" is in a writable directory, where the system
// itself would allow the unlink; the services refuse it because of the file's own permission.
TEST_F(FileServices, PermissionsRaise75) {
  if (files_test::PermissionsAreBypassed(dir_.path())) {
    GTEST_SKIP() << "permission bits do not bind this user";
  }
  fs::create_directory("locked");
  WriteFileBytes("locked/old.txt", "old");
  WriteFileBytes("readonly.txt", "ro");
  fs::permissions("readonly.txt", fs::perms::owner_read);
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_RAISES(dos::OpenOutput(1, "LOCKED\\NEW.TXT"), 75);
  EXPECT_RAISES(dos::OpenOutput(1, "LOCKED\\OLD.TXT"), 75);
  EXPECT_RAISES(dos::DeleteFile("LOCKED\\OLD.TXT"), 75);
  EXPECT_RAISES(dos::OpenOutput(1, "READONLY.TXT"), 75);
  EXPECT_RAISES(dos::DeleteFile("READONLY.TXT"), 75);
  // Gives back the right to remove entries, without which the temporary directory could not be
  // emptied.
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes("locked/old.txt"), "old");
  EXPECT_EQ(ReadFileBytes("readonly.txt"), "ro");
}

TEST_F(FileServices, ReadOnlyFileSystemRaises70) {
  fs::create_directory("ro");
  files_test::ScratchMount mount(dir_.File("ro"), "64k");
  if (!mount.ok()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // Written while the mount still takes writes, so that there is an old file to refuse.
  WriteFileBytes("ro/old.txt", "old");
  ASSERT_TRUE(mount.MakeReadOnly());
  EXPECT_RAISES(dos::OpenOutput(1, "RO\\NEW.TXT"), 70);
  EXPECT_RAISES(dos::OpenOutput(1, "RO\\OLD.TXT"), 70);
  EXPECT_RAISES(dos::DeleteFile("RO\\OLD.TXT"), 70);
  EXPECT_EQ(ReadFileBytes("ro/old.txt"), "old");
}

// The old name is replaced and not written through: a link gives way to a new file, and what it
// led to keeps its content.
TEST_F(FileServices, OutputReplacesWhateverStandsAtTheName) {
  struct Case {
    const char* label;
    std::function<void()> make_name;  // makes "out.txt"
  };
  const Case cases[] = {
      {"symbolic link", [] { fs::create_symlink("target.txt", "out.txt"); }},
      {"dangling link", [] { fs::create_symlink("nowhere.txt", "out.txt"); }},
      {"hard link", [] { fs::create_hard_link("target.txt", "out.txt"); }},
      {"plain file", [] { WriteFileBytes("out.txt", "a longer old text"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFileBytes("target.txt", "old target");
    c.make_name();
    dos::OpenOutput(1, "OUT.TXT");
    dos::Write(1, "new");
    dos::Close(1);
    EXPECT_FALSE(fs::is_symlink("out.txt"));
    // The old plain file was longer than "new", so this also shows that no tail of it remains.
    EXPECT_EQ(ReadFileBytes("out.txt"), "new");
    EXPECT_EQ(ReadFileBytes("target.txt"), "old target");
    EXPECT_FALSE(FileExists("nowhere.txt"));
    // The next case makes the name again, and creating a link fails where the name exists.
    fs::remove("out.txt");
  }
}

// True when the current directory's file system makes unnamed files.
bool HasUnnamedFiles() {
  // O_TMPFILE takes a directory and makes a file without a name in it, which is gone once closed.
  // File systems without support refuse the open.
  const int fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  close(fd);
  return true;
}

// The names in the current directory of new files not yet renamed.
std::vector<std::string> NewFileNames() {
  std::vector<std::string> names;
  for (const std::string& name : test_support::EntryNames(".")) {
    // With position 0, rfind tests for a prefix only. It has to agree with the names that
    // OpenReplacement gives its new files.
    if (name.rfind(".okikaeru-", 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

// Close puts the new file in place; CloseAllFiles instead drops a replacement still open. Each
// case runs both ways, with an unnamed and with a named new file.
TEST_F(FileServices, ReplacementTakesTheNameWholeAtItsCloseOnly) {
  struct Case {
    const char* label;
    std::function<void()> make_name;  // makes "out.txt", or nothing
    std::string old;                  // what "out.txt" reads as before
  };
  const Case cases[] = {
      {"nothing there", [] {}, ""},
      {"plain file", [] { WriteFileBytes("out.txt", "a longer old text"); },
       "a longer old text"},
      {"symbolic link", [] { fs::create_symlink("target.txt", "out.txt"); },
       "old target"},
      {"dangling link", [] { fs::create_symlink("nowhere.txt", "out.txt"); },
       ""},
      {"hard link", [] { fs::create_hard_link("target.txt", "out.txt"); },
       "old target"},
  };
  for (const bool unnamed : {true, false}) {
    // Where the file system has no unnamed files, the new file has a name
    // of its own until its close.
    bool refused = false;
    test_support::SystemCallDouble calls(
        [&](const test_support::SystemCall& call) {
          // Fails only the first open of "." in each round, which makes OpenReplacement fall back
          // to a named file. Later opens of "." in the same round go through.
          if (!unnamed && !refused && std::string(call.name) == "open" &&
              call.path == ".") {
            refused = true;
            return EOPNOTSUPP;
          }
          return 0;
        });
    for (const Case& c : cases) {
      for (const bool closed : {true, false}) {
        SCOPED_TRACE(std::string(c.label) + (unnamed ? ", unnamed" : "") +
                     (closed ? ", closed" : ", abandoned"));
        refused = false;
        WriteFileBytes("target.txt", "old target");
        c.make_name();
        // A dangling link is a name with no file behind it, so links are asked for separately.
        const bool existed = fs::is_symlink("out.txt") || FileExists("out.txt");
        dos::OpenReplacement(1, "out.txt");
        dos::Write(1, "new");
        // Even bytes already written out must not show under the old name before the close.
        dos::FlushFiles();
        EXPECT_EQ(ReadFileBytes("out.txt"), c.old);
        EXPECT_EQ(NewFileNames().size(),
                  unnamed && HasUnnamedFiles() ? 0u : 1u);
        if (closed) {
          dos::Close(1);
          EXPECT_FALSE(fs::is_symlink("out.txt"));
          EXPECT_EQ(ReadFileBytes("out.txt"), "new");
        } else {
          // Here the bytes written are given up, while a file from OpenOutput is still written out
          // by the same call.
          dos::CloseAllFiles();
          EXPECT_EQ(fs::is_symlink("out.txt") || FileExists("out.txt"),
                    existed);
          EXPECT_EQ(ReadFileBytes("out.txt"), c.old);
        }
        EXPECT_EQ(ReadFileBytes("target.txt"), "old target");
        EXPECT_FALSE(FileExists("nowhere.txt"));
        EXPECT_TRUE(NewFileNames().empty());
        fs::remove("out.txt");
      }
    }
  }
}

TEST_F(FileServices, ReplacementThatFailsAtItsCloseLeavesTheOldFile) {
  struct Case {
    const char* call;
    int errno_value;
    int number;
    // fsync is called on the new file and on its directory. This flag tells which of the two is to
    // fail.
    bool directory;  // the call on the directory, after the rename
  };
  const Case cases[] = {
      {"write", ENOSPC, 61, false},  {"fsync", EIO, 57, false},
      {"linkat", ENOSPC, 61, false}, {"rename", EIO, 57, false},
      {"fsync", EIO, 57, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) +
                 (c.directory ? " of the directory" : ""));
    if (std::string(c.call) == "linkat" && !HasUnnamedFiles()) {
      continue;  // only an unnamed file is linked to a name
    }
    WriteFileBytes("out.txt", "old");
    test_support::SystemCallDouble calls(
        [&](const test_support::SystemCall& call) {
          // A call without a descriptor is matched by name alone; one with a descriptor must also
          // be on the right kind of file. So the first fsync case spares the directory, and the
          // last spares the file.
          return std::string(call.name) == c.call &&
                         (call.fd < 0 ||
                          test_support::IsDirectory(call.fd) == c.directory)
                     ? c.errno_value
                     : 0;
        });
    dos::OpenReplacement(1, "out.txt");
    dos::Write(1, "new");
    EXPECT_RAISES(dos::Close(1), c.number);
    // Once the rename is done there is no way back: a failure on the directory still raises, but
    // the new content stands.
    EXPECT_EQ(ReadFileBytes("out.txt"), c.directory ? "new" : "old");
    EXPECT_TRUE(NewFileNames().empty());
  }
}

TEST_F(FileServices, FlushFilesWritesOutWhatWaitsAndKeepsAFailureForTheClose) {
  dos::OpenOutput(1, "out.txt");
  dos::Write(1, "written");
  // A small write only waits in the buffer.
  EXPECT_EQ(ReadFileBytes("out.txt"), "");
  dos::FlushFiles();
  EXPECT_EQ(ReadFileBytes("out.txt"), "written");
  dos::Write(1, " and more");
  dos::Close(1);
  EXPECT_EQ(ReadFileBytes("out.txt"), "written and more");

  dos::OpenOutput(1, "full.txt");
  dos::Write(1, "lost");
  {
    test_support::SystemCallDouble calls(
        [](const test_support::SystemCall& call) {
          return std::string(call.name) == "write" ? ENOSPC : 0;
        });
    dos::FlushFiles();  // raises nothing
  }
  // The double is gone by now, so this 61 is the failure kept from the flush and not a new one.
  EXPECT_RAISES(dos::Close(1), 61);
}

TEST_F(FileServices, WritesLargeAndSmallPiecesInOrder) {
  dos::OpenOutput(3, "out.bin");
  std::string expected;
  // The first two sizes add up to exactly kMiB, and the 3 * kMiB piece comes while 2 bytes wait,
  // which must go out before it. Each piece has its own letter, so a swap would show.
  const std::size_t sizes[] = {1, kMiB - 1, 2, 3 * kMiB, 5, kMiB, 0, 17};
  char fill = 'a';
  for (std::size_t size : sizes) {
    std::string piece(size, fill++);
    dos::Write(3, piece);
    expected += piece;
  }
  dos::Close(3);
  dos::Close(3);  // a closed number: nothing
  EXPECT_EQ(ReadFileBytes("out.bin"), expected);
}

// A full disk may show only after Write has returned, so a caller must expect 61 from Write and
// from the close.
TEST_F(FileServices, DiskFullRaises61WhenWrittenOrWhenClosed) {
  fs::create_directory("small");
  files_test::ScratchMount mount(dir_.File("small"), "64k");
  if (!mount.ok()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // A large piece is written at once and fails at once; what failed is not
  // written again at the close.
  dos::OpenOutput(1, "SMALL\\BIG.TXT");
  dos::Write(1, std::string(32 * 1024, 'w'));
  EXPECT_RAISES(dos::Write(1, std::string(2 * kMiB, 'x')), 61);
  dos::Close(1);
  // Makes room again for the second half of the test.
  dos::DeleteFile("SMALL\\BIG.TXT");

  // Buffered: fails as the file is closed, and the other file still gets
  // all its bytes.
  dos::OpenOutput(1, "SMALL\\BUFFERED.TXT");
  dos::OpenOutput(2, "ELSEWHERE.TXT");
  // Three pieces make 96 KiB, more than the 64k mount holds but less than the buffer, so no Write
  // fails.
  for (int piece = 0; piece < 3; ++piece) {
    dos::Write(1, std::string(32 * 1024, 'y'));
  }
  dos::Write(2, "all of it");
  // The raise must wait until number 2 has been written out and closed too.
  EXPECT_RAISES(dos::CloseAllFiles(), 61);
  EXPECT_EQ(ReadFileBytes("ELSEWHERE.TXT"), "all of it");
  dos::CloseAllFiles();  // nothing is left open or waiting
}

// Peak memory is bounded by the buffers, not the file: reading, writing and
// copying a large file raises the high-water mark only a little.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of the label; stol passes over the blanks and stops before the
      // unit.
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

TEST_F(FileServices, PeakMemoryStaysSmallWhateverTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides ours";
#endif
  // The mark only ever rises and covers the whole process. After a hungrier test in the same run,
  // the difference shows only growth beyond that test's peak.
  const long before = PeakResidentKiB();
  if (before < 0) {
    GTEST_SKIP() << "no VmHWM";
  }
  { std::ofstream make("large.bin", std::ios::binary); }
  // Grows the file without holding its bytes in memory, which would raise the mark being measured.
  fs::resize_file("large.bin", 40 * kMiB);
  dos::OpenInput(1, "LARGE.BIN");
  dos::OpenOutput(2, "COPY.BIN");
  for (std::string_view view; !(view = dos::PeekInput(1, 4096)).empty();) {
    dos::Write(2, view);
    dos::ConsumeInput(1, view.size());
  }
  // COPY reads COPY.BIN by name, so the bytes still waiting must be on disk first.
  dos::CloseAllFiles();
  files_test::RecordingConsole console;
  EXPECT_EQ(dos::ExecuteCommand({"COPY", "COPY.BIN", "AGAIN.BIN"}), 0);
  EXPECT_EQ(fs::file_size("COPY.BIN"), 40 * kMiB);
  EXPECT_EQ(fs::file_size("AGAIN.BIN"), 40 * kMiB);
  // 8 MiB, a fifth of the file: room for buffers, but too little if 40 MiB were ever held at once.
  EXPECT_LT(PeakResidentKiB() - before, 8 * 1024);
}

}  // namespace
