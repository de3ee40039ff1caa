// The directory search services of interrupt 21h over real temporary
// directories, called through register records as a program would.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_calls.h"
#include "dos/find_data.h"
#include "pc98/registers.h"
#include "tests/support/expect_raises.h"
#include "tests/support/posix/system_call_double.h"
#include "tests/support/sjis.h"
#include "tests/support/temp_dir.h"

namespace dos {
namespace {

using test_support::Sjis;

struct Found {
  std::string name;
  int attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
};

struct Listing {
  std::vector<Found> entries;
  bool failed_at_once = false;
  std::uint16_t end_code = 0;  // AX of the call that ended the search

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Found& f : entries) {
      names.push_back(f.name);
    }
    return names;
  }
  std::vector<std::string> SortedNames() const {
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    return names;
  }
  const Found* Entry(const std::string& name) const {
    for (const Found& f : entries) {
      if (f.name == name) {
        return &f;
      }
    }
    return nullptr;
  }
};

std::uint16_t Word(const std::array<std::uint8_t, 43>& area, std::size_t at) {
  return static_cast<std::uint16_t>(area[at] | area[at + 1] << 8);
}

Found Decode(const std::array<std::uint8_t, 43>& area) {
  Found f;
  const auto name = area.begin() + kFindName;
  f.name.assign(name, std::find(name, name + kFindNameSize, 0));
  f.attribute = area[kFindAttribute];
  f.time = Word(area, kFindTime);
  f.date = Word(area, kFindDate);
  f.size = Word(area, kFindSize) |
           static_cast<std::uint32_t>(Word(area, kFindSize + 2)) << 16;
  return f;
}

void Point(pc98::DosRegisters& regs, const pc98::RealModeBuffer& buffer) {
  regs.ds = buffer.address().segment;
  regs.dx = buffer.address().offset;
}

// One INT 21h call: AH.AL in `ax`, DS:DX at `at` when given, CX.
pc98::DosRegisters Call(std::uint16_t ax, const pc98::RealModeBuffer* at,
                        std::uint16_t cx = 0) {
  pc98::DosRegisters regs;
  pc98::DosRegisters out;
  regs.ax = ax;
  regs.cx = cx;
  if (at != nullptr) {
    Point(regs, *at);
  }
  DosInterrupt(regs, out);
  return out;
}

bool Succeeds(const pc98::DosRegisters& out) {
  return (out.flags & pc98::kCarryFlag) == 0;
}

// A whole search: set the transfer area, find first, find next until the
// carry flag ends it.
Listing Search(const std::string& sjis_pattern, std::uint16_t mask = 0x00FF) {
  std::array<std::uint8_t, 43> area{};
  std::vector<std::uint8_t> path(sjis_pattern.begin(), sjis_pattern.end());
  path.push_back(0);
  pc98::RealModeBuffer area_buffer(area);
  pc98::RealModeBuffer path_buffer(path);
  EXPECT_TRUE(Succeeds(Call(0x1A00, &area_buffer)));

  pc98::DosRegisters out = Call(0x4E00, &path_buffer, mask);
  Listing listing;
  listing.failed_at_once = !Succeeds(out);
  while (Succeeds(out) && listing.entries.size() < 1000) {
    listing.entries.push_back(Decode(area));
    out = Call(0x4F00, nullptr);
  }
  listing.end_code = out.ax;
  return listing;
}

// Makes each name in the current directory: a directory when it ends in
// "/", else a file holding the name. Names are UTF-8, as Linux keeps them.
void Make(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!name.empty() && name.back() == '/') {
      std::filesystem::create_directories(name);
    } else {
      const std::filesystem::path parent =
          std::filesystem::path(name).parent_path();
      if (!parent.empty()) {
        std::filesystem::create_directories(parent);
      }
      test_support::WriteFileBytes(name, name);
    }
  }
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class DosFind : public ::testing::Test {
 protected:
  test_support::InTempDir dir_;
};

TEST_F(DosFind, WildcardsOnEightThreeNames) {
  struct Case {
    std::string pattern;
    std::vector<std::string> present;
    std::vector<std::string> found;  // sorted
  };
  const Case kCases[] = {
      {"*.*", {"A.TXT", "B", "C.DOC"}, {".", "..", "A.TXT", "B", "C.DOC"}},
      {"*", {"A.TXT", "B"}, {".", "..", "B"}},
      {"*.", {"A.TXT", "B"}, {".", "..", "B"}},
      {"A*.T?", {"A.T", "AB.TX", "A.TXT", "B.T"}, {"A.T", "AB.TX"}},
      {"A*.T?T", {"A.T", "A.TXT"}, {"A.TXT"}},
      {"?.TXT", {"A.TXT", "AB.TXT"}, {"A.TXT"}},
      {"*.TXT", {"doc.txt", "read.me"}, {"DOC.TXT"}},
      {"doc.TXT", {"DOC.TXT"}, {"DOC.TXT"}},
      {"longfilename.txt", {"longfile.txt"}, {"LONGFILE.TXT"}},
      {"*.TEX", {"longname.text"}, {"LONGNA~1.TEX"}},
      {"LONGER~1.TXT", {"longername.txt"}, {"LONGER~1.TXT"}},
      {"SUB", {"sub/", "subway"}, {"SUB"}},
      {".", {"A.TXT"}, {"."}},
      {"..", {"A.TXT"}, {".."}},
      {"*.*", {".profile"}, {".", "..", "PROFIL~1"}},
      {"C:*.TXT", {"A.TXT"}, {"A.TXT"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    test_support::InTempDir fresh;
    Make(c.present);
    const Listing listing = Search(c.pattern);
    EXPECT_EQ(listing.SortedNames(), c.found);
    EXPECT_EQ(listing.end_code, kDosNoMoreFiles);
  }
}

TEST_F(DosFind, FailuresCarryMsDosCodes) {
  Make({"A.TXT", "sub/"});
  struct Case {
    std::string pattern;
    std::uint16_t code;
  };
  const Case kCases[] = {
      {"NOPE.*", kDosNoMoreFiles},      {"NOPE\\*.*", kDosPathNotFound},
      {"A.TXT\\*.*", kDosPathNotFound}, {"SUB\\", kDosFileNotFound},
      {"A.B.C", kDosFileNotFound},      {"", kDosFileNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    const Listing listing = Search(c.pattern);
    EXPECT_TRUE(listing.failed_at_once);
    EXPECT_EQ(listing.end_code, c.code);
  }
  EXPECT_TRUE(Search("*.*", kAttributeVolume).failed_at_once);
}

// A directory that cannot be read, whichever of its reads fails, raises the
// number of the failure: the search gives no entry rather than a listing cut
// short. One gone since its name was resolved is no such directory.
TEST_F(DosFind, FailedReadOfADirectoryRaisesItsNumber) {
  Make({"A.TXT", "B.TXT", "C.TXT", "sub/D.TXT", "sub/E.TXT"});
  struct Case {
    std::string pattern;
    std::string call;
    int nth;  // which call of that name fails
    int errno_value;
    int number;  // raised; 0 when the search fails with 3 in AX
  };
  // The current directory takes 7 reads: ".", "..", four names, the end.
  // For SUB\*.* it is read to find "sub" by its upper-case name, then sub
  // is opened second and read from the 8th read on.
  const Case kCases[] = {
      {"*.*", "opendir", 1, EIO, 57},
      {"*.*", "opendir", 1, EACCES, 75},
      {"*.*", "opendir", 1, ENOMEM, 7},
      {"*.*", "readdir", 1, EIO, 57},
      {"*.*", "readdir", 4, EACCES, 75},
      {"*.*", "readdir", 7, ENOMEM, 7},
      {"SUB\\*.*", "readdir", 3, EIO, 57},
      {"SUB\\*.*", "opendir", 2, EACCES, 75},
      {"SUB\\*.*", "readdir", 10, ENOMEM, 7},
      {"*.*", "opendir", 1, ENOENT, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern + " " + c.call + " " + std::to_string(c.nth) +
                 ", errno " + std::to_string(c.errno_value));
    int seen = 0;
    test_support::SystemCallDouble calls(
        [&](const test_support::SystemCall& call) {
          return call.name == c.call && ++seen == c.nth ? c.errno_value : 0;
        });
    if (c.number != 0) {
      EXPECT_RAISES(Search(c.pattern), c.number);
    } else {
      const Listing listing = Search(c.pattern);
      EXPECT_TRUE(listing.failed_at_once);
      EXPECT_EQ(listing.end_code, kDosPathNotFound);
    }
    EXPECT_EQ(calls.failed(), 1);
  }
  EXPECT_EQ(Search("SUB\\*.*").SortedNames(),
            Sorted({".", "..", "D.TXT", "E.TXT"}));
}

TEST_F(DosFind, FindDataLaidOutAsMsDosDoes) {
  test_support::WriteFileBytes("data.bin", std::string(1234, 'x'));
  ASSERT_TRUE(
      test_support::SetLocalWriteTime("data.bin", 2023, 4, 5, 13, 45, 37));

  std::array<std::uint8_t, 44> area;
  area.fill(0xEE);
  const std::string pattern = std::string("DATA.BIN") + '\0';
  std::vector<std::uint8_t> path(pattern.begin(), pattern.end());
  pc98::RealModeBuffer area_buffer(area);
  pc98::RealModeBuffer path_buffer(path);
  pc98::DosRegisters regs;
  pc98::DosRegisters out;
  regs.ax = 0x1A00;
  Point(regs, area_buffer);
  DosInterrupt(regs, out);
  regs = {};
  regs.ax = 0x4E00;
  regs.cx = 0x00FF;
  regs.flags = pc98::kCarryFlag;  // a set carry on the way in is cleared
  Point(regs, path_buffer);
  DosInterrupt(regs, out);
  ASSERT_EQ(out.flags & pc98::kCarryFlag, 0);

  // clang-format off
  const std::uint8_t kExpected[] = {
      0x20,                                  // 21 archive
      (45 << 5 | 18) & 0xFF, 13 << 3 | 45 >> 3,  // 22 13:45:36
      (4 << 5 | 5), (43 << 1) | 0,           // 24 2023-04-05
      0xD2, 0x04, 0x00, 0x00,                // 26 1234
      'D', 'A', 'T', 'A', '.', 'B', 'I', 'N', 0, 0, 0, 0, 0,  // 30
      0xEE,                                  // 43, never written
  };
  // clang-format on
  EXPECT_TRUE(std::equal(std::begin(kExpected), std::end(kExpected),
                         area.begin() + kFindAttribute));
}

TEST_F(DosFind, TimesOutsideMsDosRangeAndLargeSizes) {
  Make({"OLD.DAT"});
  const struct timespec epoch[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "OLD.DAT", epoch, 0), 0);
  const Listing old_listing = Search("OLD.DAT");
  ASSERT_EQ(old_listing.entries.size(), 1u);
  EXPECT_EQ(old_listing.entries[0].date, (1 << 5) | 1);  // 1980-01-01
  EXPECT_EQ(old_listing.entries[0].time, 0);

  // A sparse file costs no disk; some file systems refuse the size.
  const int fd = open("BIG.IMG", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const bool sized = ftruncate(fd, off_t{5} << 30) == 0;
  close(fd);
  if (!sized) {
    GTEST_SKIP() << "no file of 5 GiB here";
  }
  const Listing big = Search("BIG.IMG");
  ASSERT_EQ(big.entries.size(), 1u);
  EXPECT_EQ(big.entries[0].size, 0xFFFFFFFFu);
}

TEST_F(DosFind, AttributesAndTheMask) {
  Make({"PLAIN.TXT", "LOCKED.TXT", ".hidden", "SUB/", ".secret/"});
  ASSERT_EQ(chmod("LOCKED.TXT", 0444), 0);
  const Listing all = Search("*.*");
  struct Expect {
    std::string name;
    int attribute;
  };
  const Expect kAttributes[] = {
      {".", 0x10},          {"..", 0x10},       {"PLAIN.TXT", 0x20},
      {"LOCKED.TXT", 0x21}, {"HIDDEN~1", 0x22}, {"SUB", 0x10},
      {"SECRET~1", 0x12},
  };
  EXPECT_EQ(all.entries.size(), std::size(kAttributes));
  for (const Expect& e : kAttributes) {
    SCOPED_TRACE(e.name);
    const Found* found = all.Entry(e.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->attribute, e.attribute);
  }

  // Hidden, system and directory entries need their bit; read-only and
  // archive never keep an entry out.
  struct MaskCase {
    std::uint16_t mask;
    std::vector<std::string> found;
  };
  const MaskCase kMasks[] = {
      {0x00, {"LOCKED.TXT", "PLAIN.TXT"}},
      {0x01, {"LOCKED.TXT", "PLAIN.TXT"}},
      {0x02, {"HIDDEN~1", "LOCKED.TXT", "PLAIN.TXT"}},
      {0x10, {".", "..", "LOCKED.TXT", "PLAIN.TXT", "SUB"}},
      {0x16,
       {".", "..", "HIDDEN~1", "LOCKED.TXT", "PLAIN.TXT", "SECRET~1", "SUB"}},
  };
  for (const MaskCase& m : kMasks) {
    SCOPED_TRACE(m.mask);
    EXPECT_EQ(Search("*.*", m.mask).SortedNames(), m.found);
  }
}

TEST_F(DosFind, DotEntriesFirstExceptAtTheRoot) {
  Make({"A.TXT", "B.TXT", "C/"});
  const std::vector<std::string> names = Search("*.*").Names();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");

  const Listing root = Search("\\*.*");
  EXPECT_FALSE(root.entries.empty());
  EXPECT_EQ(root.Entry("."), nullptr);
  EXPECT_EQ(root.Entry(".."), nullptr);
}

TEST_F(DosFind, DirectoryParts) {
  Make({"sub/a.txt", "sub/b.doc", "sub/deeper/c.txt", "longdirectoryname/x.txt",
        "表/y.txt"});
  std::string absolute = "C:" + dir_.path() + "/sub/*.txt";
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  struct Case {
    std::string pattern;
    std::vector<std::string> found;
  };
  const Case kCases[] = {
      {"SUB\\*.TXT", {"A.TXT"}},
      {"sub/*.txt", {"A.TXT"}},
      {"SUB\\DEEPER\\*.*", {".", "..", "C.TXT"}},
      {".\\SUB\\..\\SUB\\*.TXT", {"A.TXT"}},
      {absolute, {"A.TXT"}},
      {"LONGDI~1\\*.TXT", {"X.TXT"}},
      {"longdirectoryname\\*.TXT", {"X.TXT"}},
      // The second byte of 表 is 5Ch, the backslash.
      {Sjis("表\\*.TXT"), {"Y.TXT"}},
      {"SUB\\DEEPER", {"DEEPER"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Search(c.pattern).SortedNames(), c.found);
  }
}

TEST_F(DosFind, NamesComeBackInShiftJis) {
  Make({"表.txt", "日本語のファイル名.txt", "ｶﾅ.txt", "café.txt", "\xFF.txt",
        "😀.txt"});
  EXPECT_EQ(Search("*.TXT").SortedNames(),
            Sorted({Sjis("表.TXT"), Sjis("日本語~1.TXT"), Sjis("ｶﾅ.TXT"),
                    "CAF_~1.TXT", "_~1.TXT", "_~2.TXT"}));
  EXPECT_EQ(Search(Sjis("表*.*")).Names(), std::vector{Sjis("表.TXT")});
  EXPECT_EQ(Search(Sjis("日本語~1.TXT")).Names(),
            std::vector{Sjis("日本語~1.TXT")});
}

TEST_F(DosFind, AliasesDoNotDependOnThePattern) {
  Make({"a long name.txt", "a long name.doc", "another long one.txt",
        "A_LONG~1.TXT"});
  const Listing all = Search("*.*");
  const Listing txt = Search("*.TXT");
  for (const Found& f : txt.entries) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(all.Entry(f.name), nullptr);
  }
  EXPECT_EQ(txt.SortedNames(),
            Sorted({"A_LONG~1.TXT", "ALONGN~1.TXT", "ANOTHE~1.TXT"}));
  EXPECT_NE(all.Entry("ALONGN~1.DOC"), nullptr);
}

TEST_F(DosFind, SearchStaysAsItStartedWhileTheDirectoryChanges) {
  Make({"A.TXT", "B.TXT", "C.TXT"});
  std::array<std::uint8_t, 43> area{};
  std::vector<std::uint8_t> path = {'*', '.', 'T', 'X', 'T', 0};
  pc98::RealModeBuffer area_buffer(area);
  pc98::RealModeBuffer path_buffer(path);
  Call(0x1A00, &area_buffer);
  Call(0x4E00, &path_buffer, 0x00FF);
  std::vector<std::string> names = {Decode(area).name};
  Make({"D.TXT"});
  pc98::DosRegisters out;
  for (out = Call(0x4F00, nullptr); Succeeds(out);
       out = Call(0x4F00, nullptr)) {
    names.push_back(Decode(area).name);
  }
  EXPECT_EQ(Sorted(names), Sorted({"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(out.ax, kDosNoMoreFiles);
  // The ended search stays ended.
  out = Call(0x4F00, nullptr);
  EXPECT_FALSE(Succeeds(out));
  EXPECT_EQ(out.ax, kDosNoMoreFiles);
}

TEST_F(DosFind, TwoRecordsSearchApart) {
  Make({"A.TXT", "B.TXT", "X.DOC", "Y.DOC"});
  std::array<std::uint8_t, 43> first{};
  std::array<std::uint8_t, 43> second{};
  std::vector<std::uint8_t> txt = {'*', '.', 'T', 'X', 'T', 0};
  std::vector<std::uint8_t> doc = {'*', '.', 'D', 'O', 'C', 0};
  pc98::RealModeBuffer first_buffer(first);
  pc98::RealModeBuffer second_buffer(second);
  pc98::RealModeBuffer txt_buffer(txt);
  pc98::RealModeBuffer doc_buffer(doc);
  auto call = [](std::uint16_t ax, const pc98::RealModeBuffer* at,
                 std::uint16_t cx = 0) { return Succeeds(Call(ax, at, cx)); };
  std::vector<std::string> from_first;
  std::vector<std::string> from_second;
  ASSERT_TRUE(call(0x1A00, &first_buffer));
  ASSERT_TRUE(call(0x4E00, &txt_buffer, 0x00FF));
  from_first.push_back(Decode(first).name);
  ASSERT_TRUE(call(0x1A00, &second_buffer));
  ASSERT_TRUE(call(0x4E00, &doc_buffer, 0x00FF));
  from_second.push_back(Decode(second).name);
  ASSERT_TRUE(call(0x1A00, &first_buffer));
  ASSERT_TRUE(call(0x4F00, nullptr));
  from_first.push_back(Decode(first).name);
  ASSERT_TRUE(call(0x1A00, &second_buffer));
  ASSERT_TRUE(call(0x4F00, nullptr));
  from_second.push_back(Decode(second).name);
  EXPECT_FALSE(call(0x4F00, nullptr));
  EXPECT_EQ(Sorted(from_first), Sorted({"A.TXT", "B.TXT"}));
  EXPECT_EQ(Sorted(from_second), Sorted({"X.DOC", "Y.DOC"}));
}

// One search in a record of its own, taken a call at a time; each call
// points the transfer area at the record first.
class OpenSearch {
 public:
  OpenSearch() : buffer_(area_) {}

  bool First(const std::string& sjis_pattern) {
    std::vector<std::uint8_t> path(sjis_pattern.begin(), sjis_pattern.end());
    path.push_back(0);
    pc98::RealModeBuffer path_buffer(path);
    Call(0x1A00, &buffer_);
    return Succeeds(Call(0x4E00, &path_buffer, 0x00FF));
  }
  bool Next() {
    Call(0x1A00, &buffer_);
    return Succeeds(Call(0x4F00, nullptr));
  }
  Found Last() const { return Decode(area_); }

 private:
  std::array<std::uint8_t, 43> area_{};
  pc98::RealModeBuffer buffer_;
};

// Searches started and never run to their end, in the walk's own directory
// and in more other directories than have their listings kept, between the
// steps of a walk: the walk still finds every entry once and then ends.
TEST_F(DosFind, AThousandAbandonedSearchesLeaveAnOpenOneWhole) {
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    expected.push_back("W" + std::to_string(i) + ".TXT");
    Make({"walk/" + expected.back()});
  }
  for (int d = 0; d < 20; ++d) {
    Make({"other" + std::to_string(d) + "/A.TXT"});
  }
  OpenSearch walk;
  ASSERT_TRUE(walk.First("WALK\\*.TXT"));
  std::vector<std::string> names = {walk.Last().name};
  for (int i = 0; i < 1000; ++i) {
    OpenSearch abandoned;
    // Twenty other directories in a row, then five of the walk's own.
    const int d = i % 25;
    ASSERT_TRUE(abandoned.First(d < 20 ? "OTHER" + std::to_string(d) + "\\*.*"
                                       : "WALK\\W1*.TXT"));
    if (d == 19 && walk.Next()) {
      names.push_back(walk.Last().name);
    }
  }
  while (walk.Next()) {
    names.push_back(walk.Last().name);
    ASSERT_LE(names.size(), 50u);
  }
  EXPECT_EQ(Sorted(names), Sorted(expected));
}

// How an open search comes to see its directory's changes: not at all, by a
// new search of the directory, or by its listing being dropped (searches of
// more directories than are kept) and read again.
enum class Refresh { kNone, kNewSearch, kDropped };

// Entries are removed (never one the walk has found) and added while a walk
// is open. Each file's size tells it apart. Every entry that stays is found
// exactly once, under the name it had before the walk; no removed entry is
// found; no two entries found share a name.
TEST_F(DosFind, EntriesThatStayAreFoundOnceUnderTheirNamesWhileOthersChange) {
  struct Case {
    const char* what;
    Refresh refresh;
    bool long_names_change;  // else only short names come and go
  };
  const Case kCases[] = {
      {"no new search", Refresh::kNone, true},
      {"a new search after each change", Refresh::kNewSearch, true},
      {"the listing dropped after each change", Refresh::kDropped, false},
      {"a new search, short names changing", Refresh::kNewSearch, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test_support::InTempDir fresh;
    std::filesystem::create_directory("dir");
    std::vector<std::string> long_hosts;
    std::vector<std::string> short_hosts;
    std::vector<std::string> host_of(1);  // by size
    auto put = [&](const std::string& host) {
      test_support::WriteFileBytes("dir/" + host,
                                   std::string(host_of.size(), 'x'));
      host_of.push_back(host);
    };
    for (int i = 0; i < 12; ++i) {
      long_hosts.push_back("longname_" + std::string(i + 1, 'x') + ".txt");
      put(long_hosts.back());
      short_hosts.push_back("S" + std::to_string(i) + ".TXT");
      put(short_hosts.back());
    }
    for (int d = 0; d < 20; ++d) {
      Make({"o" + std::to_string(d) + "/A.TXT"});
    }
    std::vector<std::string> name_before(host_of.size());
    for (const Found& f : Search("DIR\\*.*").entries) {
      if (f.size != 0) {
        name_before[f.size] = f.name;
      }
    }
    ASSERT_EQ(name_before[1].substr(0, 5), "LONGN");  // an alias

    std::vector<int> found_times(200, 0);
    std::vector<bool> removed(200, false);
    std::vector<std::string> names;
    OpenSearch walk;
    bool more = walk.First("DIR\\*.*");
    for (int step = 0; more; ++step, more = walk.Next()) {
      const Found f = walk.Last();
      names.push_back(f.name);
      ASSERT_LT(f.size, found_times.size());
      ++found_times[f.size];
      if (f.size != 0 && f.size < name_before.size()) {
        EXPECT_EQ(f.name, name_before[f.size]) << host_of[f.size];
      }
      if (step >= 8) {
        continue;
      }
      // One entry the walk has not found goes, a new one comes.
      const bool long_turn = c.long_names_change && step % 2 == 0;
      std::vector<std::string>& hosts = long_turn ? long_hosts : short_hosts;
      for (auto host = hosts.begin(); host != hosts.end(); ++host) {
        const std::size_t size =
            std::find(host_of.begin(), host_of.end(), *host) - host_of.begin();
        if (found_times[size] == 0) {
          ASSERT_EQ(unlink(("dir/" + *host).c_str()), 0);
          removed[size] = true;
          hosts.erase(host);
          break;
        }
      }
      put(long_turn ? "longname_new" + std::to_string(step) + ".txt"
                    : "N" + std::to_string(step) + ".TXT");
      if (c.refresh == Refresh::kNewSearch) {
        ASSERT_TRUE(OpenSearch().First("DIR\\*.*"));
      } else if (c.refresh == Refresh::kDropped) {
        for (int d = 0; d < 20; ++d) {
          ASSERT_TRUE(OpenSearch().First("O" + std::to_string(d) + "\\*.*"));
        }
      }
    }
    for (std::size_t size = 1; size < name_before.size(); ++size) {
      SCOPED_TRACE(host_of[size]);
      EXPECT_EQ(found_times[size], removed[size] ? 0 : 1);
    }
    EXPECT_EQ(std::count(removed.begin(), removed.end(), true), 8);
    std::vector<std::string> unique = Sorted(names);
    EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end());
    // A new search after the walk gives the entries that stayed the same
    // names.
    OpenSearch again;
    for (bool found = again.First("DIR\\*.*"); found; found = again.Next()) {
      const Found f = again.Last();
      if (f.size != 0 && f.size < name_before.size()) {
        EXPECT_EQ(f.name, name_before[f.size]) << host_of[f.size];
      }
    }
  }
}

TEST(DosFindAddresses, AddressesOutsideBuffersRaise5) {
  test_support::InTempDir dir;
  Make({"A.TXT"});
  pc98::DosRegisters regs;
  pc98::DosRegisters out;
  // A transfer area that no buffer backs.
  regs.ax = 0x1A00;
  regs.ds = 0x0001;
  DosInterrupt(regs, out);
  EXPECT_EQ(out.flags & pc98::kCarryFlag, 0);
  regs = {};
  regs.ax = 0x4F00;
  EXPECT_RAISES(DosInterrupt(regs, out), 5);

  // A pattern without its NUL inside its buffer.
  std::array<std::uint8_t, 43> area{};
  std::vector<std::uint8_t> unended = {'*', '.', '*'};
  pc98::RealModeBuffer area_buffer(area);
  pc98::RealModeBuffer unended_buffer(unended);
  Call(0x1A00, &area_buffer);
  EXPECT_RAISES(Call(0x4E00, &unended_buffer, 0x00FF), 5);

  // A transfer area too small for the find data is never written.
  std::array<std::uint8_t, 42> small{};
  std::vector<std::uint8_t> pattern = {'*', '.', '*', 0};
  pc98::RealModeBuffer small_buffer(small);
  pc98::RealModeBuffer pattern_buffer(pattern);
  Call(0x1A00, &small_buffer);
  EXPECT_RAISES(Call(0x4E00, &pattern_buffer, 0x00FF), 5);
  EXPECT_TRUE(std::all_of(small.begin(), small.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(DosFindAddresses, RecordNoSearchWroteHasNoMore) {
  std::array<std::uint8_t, 43> area{};
  pc98::RealModeBuffer area_buffer(area);
  Call(0x1A00, &area_buffer);
  const pc98::DosRegisters out = Call(0x4F00, nullptr);
  EXPECT_FALSE(Succeeds(out));
  EXPECT_EQ(out.ax, kDosNoMoreFiles);
}

}  // namespace
}  // namespace dos
