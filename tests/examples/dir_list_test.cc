// The dir_list example run as a user runs it, on a real directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/posix/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the program in a directory whose names, sizes, write times and modes are all fixed, and
// compares the printed lines with literal listings. The fixture builds the directory before each
// test, List starts the program inside it, and this function splits the output into lines. A file
// system returns entries in no set order, so both sides are sorted before comparing, with the
// closing count line left out of the sort.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Sets the time of last write to 2023-04-05 9:07:30, local time.
void SetTime(const std::string& path) {
  ASSERT_TRUE(test_support::SetLocalWriteTime(path, 2023, 4, 5, 9, 7, 30));
}

class DirList : public ::testing::Test {
 protected:
  DirList() {
    const std::string d = dir_.path() + "/";
    std::filesystem::create_directory(d + "sub");
    std::filesystem::create_directory(d + "Program Files");
    test_support::WriteFileBytes(d + "readme.txt", "hello");
    // Listed as AVERYL~1 TEX: spaces dropped, six letters kept before ~1, and the extension cut to
    // three.
    test_support::WriteFileBytes(d + "a very long file name.text", "1234567");
    test_support::WriteFileBytes(d + ".hidden", "");
    // Three double-byte characters already fill the six columns before ~1.
    test_support::WriteFileBytes(d + "日本語のファイル名.txt", "abc");
    test_support::WriteFileBytes(d + "表.txt", std::string(12345, 'x'));
    test_support::WriteFileBytes(d + "sub/inner.dat", "12");
    test_support::WriteFileBytes(d + "locked.dat", "123");
    // Times are set once everything exists, because creating an entry changes the write time of
    // the directory that holds it, "." included.
    for (const char* name :
         {"sub/inner.dat", "sub", "Program Files", "readme.txt",
          "a very long file name.text", ".hidden", "日本語のファイル名.txt",
          "表.txt", "locked.dat", "."}) {
      SetTime(d + name);
    }
    // Comes after the file is written, since read-only mode could refuse the write; a mode change
    // leaves the write time alone.
    std::filesystem::permissions(d + "locked.dat",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
  }

  test_support::ProgramResult List(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {DIR_LIST_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, "", dir_.path());
  }

  test_support::TempDir dir_;
};

TEST_F(DirList, ListsEveryEntryAsMsDosShowsIt) {
  const test_support::ProgramResult result = List({});
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines = Lines(result.output);
  // Two dot entries, eight others and the count line.
  ASSERT_EQ(lines.size(), 11u) << result.output;
  EXPECT_EQ(lines[0], ".              <DIR>     23-04-05   9:07  ---D-");
  // The parent directory lies outside the fixture, so its time is unknown. Columns 25 to 39, the
  // date and time, are left unchecked.
  EXPECT_EQ(lines[1].substr(0, 25), "..             <DIR>     ");
  EXPECT_EQ(lines[1].substr(40), "  ---D-");
  EXPECT_EQ(lines[10], "        10 file(s)");
  std::vector<std::string> entries(lines.begin() + 2, lines.end() - 1);
  std::sort(entries.begin(), entries.end());
  // Output in the locale's codeset (UTF-8 here): a double-byte character
  // takes two columns, as on the PC-98, and three bytes. The attributes
  // tell a hidden or read-only file from the others.
  std::vector<std::string> expected = {
      "AVERYL~1 TEX          7  23-04-05   9:07  ----A",
      "HIDDEN~1              0  23-04-05   9:07  -H--A",
      "LOCKED   DAT          3  23-04-05   9:07  R---A",
      "PROGRA~1       <DIR>     23-04-05   9:07  ---D-",
      "README   TXT          5  23-04-05   9:07  ----A",
      "SUB            <DIR>     23-04-05   9:07  ---D-",
      "日本語~1 TXT          3  23-04-05   9:07  ----A",
      "表       TXT      12345  23-04-05   9:07  ----A",
  };
  // Both lists are sorted by bytes, so the order written above does not matter.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
}

TEST_F(DirList, PatternsAndDirectories) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  // "*.txt" does not match the long .text name, whose extension became TEX. "SUB\\*.DAT" finds
  // sub/inner.dat in spite of the letter case. For "sub" the count is 3 although one line is
  // expected, because the dot entries are counted by the program and then filtered out below.
  const Case kCases[] = {
      {{"*.txt"},
       {"README   TXT          5  23-04-05   9:07  ----A",
        "日本語~1 TXT          3  23-04-05   9:07  ----A",
        "表       TXT      12345  23-04-05   9:07  ----A",
        "         3 file(s)"}},
      {{"表.*"},
       {"表       TXT      12345  23-04-05   9:07  ----A",
        "         1 file(s)"}},
      {{"SUB\\*.DAT"},
       {"INNER    DAT          2  23-04-05   9:07  ----A",
        "         1 file(s)"}},
      {{"sub"},  // its ".", ".." and the file
       {"INNER    DAT          2  23-04-05   9:07  ----A",
        "         3 file(s)"}},
      {{"*.none"}, {"File not found"}},
      {{"nowhere\\*.*"}, {"File not found"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const test_support::ProgramResult result = List(c.args);
    // Finding nothing also ends with 0.
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines = Lines(result.output);
    // A directory's listing starts with "." and "..".
    std::erase_if(lines, [](const std::string& line) {
      // The space after the dots limits this to the two dot entries themselves.
      return line.rfind(". ", 0) == 0 || line.rfind(".. ", 0) == 0;
    });
    // The last line, the count, stays in place. The guard also keeps end() - 1 from being formed
    // on an empty list.
    if (lines.size() > 1) {
      std::sort(lines.begin(), lines.end() - 1);
    }
    std::vector<std::string> expected = c.lines;
    if (expected.size() > 1) {
      std::sort(expected.begin(), expected.end() - 1);
    }
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
