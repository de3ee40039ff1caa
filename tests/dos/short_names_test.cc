/*
 * Checks, table by table, how DOS 8.3 names are recognised, matched and made. Patterns and names
 * are both brought to one form of eleven bytes, eight for the name and three for the extension,
 * padded with blanks; ParseFindPattern makes it from a pattern, ElevenByteForm from a name, and
 * MatchesFindPattern compares the two. IsShortName tells which names fit as they are, and
 * AssignShortNames gives one short name for each entry of a list, in the same order. Lengths count
 * Shift JIS bytes, not characters.
 */
#include "dos/short_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/sjis.h"

namespace dos {
namespace {

using test_support::Sjis;

// A * fills the rest of its own part with question marks: A*.T? becomes A and seven of them, then
// T, ? and a blank. Without a point the extension stays blank, so * and *.* differ. An empty
// pattern or a second point gives no form, .. excepted.
TEST(ParseFindPattern, ElevenByteForm) {
  struct Case {
    std::string pattern;
    std::optional<std::string> form;
  };
  const Case kCases[] = {
      {"*.*", "???????????"},
      {"*", "????????   "},
      {"*.", "????????   "},
      {"A*.T?", "A???????T? "},
      {"A*.T?T", "A???????T?T"},
      {"*A.TXT", "????????TXT"},  // what follows * in its part is dropped
      {"readme", "README     "},
      {"doc.txt", "DOC     TXT"},
      {"longfilename.text", "LONGFILETEX"},
      {"?", "?          "},
      {".", ".          "},
      {"..", "..         "},
      {"", std::nullopt},
      {"a.b.c", std::nullopt},
      {Sjis("表*.txt"), Sjis("表") + "??????TXT"},
      // A double-byte character that would straddle the field's end is cut
      // whole; its second byte is never upper-cased.
      {"abcdefg" + Sjis("表"), "ABCDEFG    "},
      {"\x82\x61", "\x82\x61         "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(ParseFindPattern(c.pattern), c.form);
  }
}

// A*.T? has the extension "T? " and A.T has "T  ", so the question mark meets a blank and matches;
// A*.T?T fails because its last T meets a blank.
TEST(MatchesFindPattern, QuestionMarkMatchesPadding) {
  struct Case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  const Case kCases[] = {
      {"A*.T?", "A.T", true},
      {"A*.T?T", "A.T", false},
      {"A*.T?T", "AB.TXT", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.", "README.TXT", false},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "..", true},
      {".", "..", false},
      {"?.TXT", "AB.TXT", false},
      {"??.TXT", "A.TXT", true},
      {"DOC.TXT", "DOC.TXT", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pattern + " " + c.name);
    EXPECT_EQ(MatchesFindPattern(*ParseFindPattern(c.pattern),
                                 ElevenByteForm(c.name)),
              c.matches);
  }
}

TEST(IsShortName, EightThreeRules) {
  struct Case {
    std::string name;
    bool is_short;
  };
  const Case kCases[] = {
      {"DOC.TXT", true},
      {"doc.txt", true},  // shown upper-cased, no alias needed
      {"ABCDEFGH.TXT", true},
      {"ABCDEFGHI.TXT", false},
      {"A.TEXT", false},
      {"A.B.C", false},
      {"README", true},
      {"FOO.", false},
      {".BASHRC", false},
      {"MY FILE", false},
      {"A+B", false},
      {"A[1]", false},
      {"LONGNA~1.TXT", true},
      {"$#&!.{}~", true},
      {Sjis("表.TXT"), true},
      {Sjis("日本語の本.TXT"), false},  // ten bytes of name
      {Sjis("ｶﾀｶﾅ.TXT"), true},
      {"\x81", false},  // a lone lead byte is no character
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsShortName(c.name), c.is_short);
  }
}

// An alias is cut so that name and tail fit eight bytes: ~1 leaves six, room for three double-byte
// characters, but after an A only for two, since a third would end at byte seven. In LongName the
// second value, when false, forces an alias even on a name that would fit, and the third is an
// alias already held, which wins over a real short name.
TEST(AssignShortNames, AliasesAsFatMakesThem) {
  struct Case {
    const char* what;
    std::vector<LongName> names;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"short names kept", {{"readme.txt"}, {"SUB"}}, {"README.TXT", "SUB"}},
      {"long name", {{"longername.txt"}}, {"LONGER~1.TXT"}},
      {"numbered apart",
       {{"longname1.txt"}, {"longname2.txt"}},
       {"LONGNA~1.TXT", "LONGNA~2.TXT"}},
      {"a real short name is never taken by an alias",
       {{"longername.txt"}, {"LONGER~1.TXT"}},
       {"LONGER~2.TXT", "LONGER~1.TXT"}},
      {"names equal but for case",
       {{"doc.txt"}, {"DOC.TXT"}},
       {"DOC.TXT", "DOC~1.TXT"}},
      {"hidden name", {{".bashrc"}}, {"BASHRC~1"}},
      {"blanks dropped", {{"my file.txt"}}, {"MYFILE~1.TXT"}},
      {"long-name characters", {{"a+b.txt"}}, {"A_B~1.TXT"}},
      {"last point starts the extension",
       {{"archive.tar.gz"}},
       {"ARCHIV~1.GZ"}},
      {"extension cut", {{"index.html"}}, {"INDEX~1.HTM"}},
      {"trailing point", {{"foo."}}, {"FOO~1"}},
      {"only points", {{"..."}}, {"_~1"}},
      {"not exact in Shift JIS", {{"caf_.txt", false}}, {"CAF_~1.TXT"}},
      {"a kept name stays, the next takes the lowest free tail",
       {{"longname2.txt", true, "LONGNA~2.TXT"}, {"longname1.txt"}},
       {"LONGNA~2.TXT", "LONGNA~1.TXT"}},
      {"a kept alias stays where a real short name comes",
       {{"longername.txt", true, "LONGER~1.TXT"}, {"LONGER~1.TXT"}},
       {"LONGER~1.TXT", "LONGER~2.TXT"}},
      {"double-byte name cut whole",
       {{Sjis("日本語のファイル.txt")}, {Sjis("A日本語ファイル.txt")}},
       {Sjis("日本語~1.TXT"), Sjis("A日本~1.TXT")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AssignShortNames(c.names), c.expected);
  }
}

// The twelve names share their first six letters. A tail of two digits takes three of the eight
// bytes, so the tenth name keeps five: LONGN~10.TXT.
TEST(AssignShortNames, LongTailsShortenTheName) {
  std::vector<LongName> names;
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    names.push_back({"longname_" + std::to_string(i) + ".txt"});
    expected.push_back(i < 10 ? "LONGNA~" + std::to_string(i) + ".TXT"
                              : "LONGN~" + std::to_string(i) + ".TXT");
  }
  EXPECT_EQ(AssignShortNames(names), expected);
}

}  // namespace
}  // namespace dos
