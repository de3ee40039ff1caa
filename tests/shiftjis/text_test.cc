/*
 * Checks text operations on Shift JIS, where a character is one byte or a lead byte with a second
 * byte. The Byte functions count bytes and may cut a character in two, while the Char functions
 * count whole characters. A second byte can equal a letter, a blank or another lead byte, so its
 * role follows from what stands before it. Several tables also cover a lone lead byte, one at the
 * very end with no second byte. CharFind is compared with a simple search on random texts, and the
 * last tests check error numbers.
 */
#include "shiftjis/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <random>
#include <string>

#include "shiftjis/internal.h"
#include "tests/support/expect_raises.h"

namespace shiftjis {
namespace {

using std::string_literals::operator""s;

// あいう, い and あ as Shift JIS bytes.
const Text kAiu = "\x82\xA0\x82\xA2\x82\xA4";
// This is the middle character of kAiu, at byte 3 and character 2, so byte and character searches
// for it must give different answers.
const Text kI = "\x82\xA2";
const Text kA = "\x82\xA0";

struct TextCase {
  const char* label;
  Text got;
  Text want;
};

struct NumberCase {
  const char* label;
  int got;
  int want;
};

void ExpectCases(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.got, c.want);
  }
}

// The type of got selects between the two overloads, so tables of texts and tables of numbers are
// written alike.
void ExpectCases(std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(IsLeadByte, AllBytesAgreeWithTheFoldedRange) {
  // Flipping bit 5 folds 0xE0-0xFC onto 0xC0-0xDC, right after 0xA1-0xBF
  // (the image of 0x81-0x9F): one unsigned range of 60 values.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // The cast wraps values below the range to large ones, so one comparison covers both ends.
    // 0x81 gives 0 and 0xFC gives 59, both under 60; 0x20 gives 0x00 - 0xA1, which wraps to 95 and
    // is outside.
    const bool folded = static_cast<unsigned char>((byte ^ 0x20) - 0xA1) < 60;
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(byte)), folded);
  }
  // The edges on both sides are also spelled out, so the result does not rest on the formula
  // alone.
  for (int byte : {0x80, 0xA0, 0xDF, 0xFD, 0xFE, 0xFF}) {
    EXPECT_FALSE(IsLeadByte(static_cast<unsigned char>(byte))) << byte;
  }
  for (int byte : {0x81, 0x9F, 0xE0, 0xFC}) {
    EXPECT_TRUE(IsLeadByte(static_cast<unsigned char>(byte))) << byte;
  }
}

TEST(ByteOperations, CutBytesRegardlessOfCharacters) {
  // Positions start at 1, and a count past the end takes what is there, so kMaxTextLength serves
  // as the rest of the text. Bytes 2 and 3 of kAiu are the second byte of one character and the
  // lead byte of the next. The last row adds 32000 and 767 to exactly 32,767, the longest text
  // allowed.
  ExpectCases({
      {"ByteLeft 0", ByteLeft("abc", 0), ""},
      {"ByteLeft splits a character", ByteLeft(kAiu, 3), "\x82\xA0\x82"},
      {"ByteLeft past the end", ByteLeft("abc", 5), "abc"},
      {"ByteRight past the end", ByteRight("abc", 5), "abc"},
      {"ByteRight 0", ByteRight("abc", 0), ""},
      {"ByteRight splits a character", ByteRight(kAiu, 3), "\xA2\x82\xA4"},
      {"ByteMid across two characters", ByteMid(kAiu, 2, 2), "\xA0\x82"},
      {"ByteMid rest of text", ByteMid("abc", 2, kMaxTextLength), "bc"},
      {"ByteMid start past the end", ByteMid("abc", 4, 1), ""},
      {"ByteMid count 0", ByteMid("abc", 2, 0), ""},
      {"ByteMid keeps NUL", ByteMid("a\0b"s, 2, 1), "\0"s},
      {"Spaces 0", Spaces(0), ""},
      {"Spaces 3", Spaces(3), "   "},
      {"Concat", Concat("a\0"s, "b"), "a\0b"s},
      {"Concat up to the limit", Concat(Text(32000, 'x'), Text(767, 'y')),
       Text(32000, 'x') + Text(767, 'y')},
  });
}

TEST(ByteOperations, FindAndCompareBytes) {
  // ByteFind returns a position from 1, or 0 for no match. An empty pattern is found at 1, except
  // in an empty text, which has no position to give. TextCompare must treat bytes as unsigned: as
  // a signed char 0x82 would be negative and sort before z.
  ExpectCases({
      {"ByteFind counts bytes", ByteFind(kAiu, kI), 3},
      {"ByteFind matches a second byte", ByteFind(kA, "\xA0"), 2},
      {"ByteFind empty text, empty pattern", ByteFind("", ""), 0},
      {"ByteFind empty pattern", ByteFind("x", ""), 1},
      {"ByteFind pattern longer than text", ByteFind("ab", "abc"), 0},
      {"ByteFind first of several", ByteFind("abab", "ba"), 2},
      {"ByteFind NUL", ByteFind("a\0b"s, "\0b"s), 2},
      {"ByteLength counts NUL", ByteLength("a\0b"s), 3},
      {"prefix is less", TextCompare("ab", "abc"), -1},
      {"first difference decides", TextCompare("ab", "aa"), 1},
      {"empty is less than a space", TextCompare("", " "), -1},
      {"ESC is less than a space", TextCompare("\x1B", " "), -1},
      {"bytes are unsigned", TextCompare("\x82\xA0", "z"), 1},
      {"NUL counts as a byte", TextCompare("a"s, "a\0"s), -1},
      {"equal", TextCompare("abc", "abc"), 0},
      {"both empty", TextCompare("", ""), 0},
  });
}

TEST(CharOperations, CountAndLocateCharacters) {
  // The two functions treat a lone lead byte differently: CharCount leaves it out, so "A\x82"
  // counts 1, yet CharBytePos still finds it as character 2. A lead byte takes whatever follows as
  // its second byte, even NUL or CR.
  ExpectCases({
      {"CharCount empty", CharCount(""), 0},
      {"CharCount double-byte", CharCount(kAiu), 3},
      {"CharCount lone lead byte not counted", CharCount("A\x82"), 1},
      {"CharCount NUL and CR as second bytes", CharCount("\x82\0\x81\x0D"s), 2},
      {"CharCount mixed",
       CharCount("a\x82\xA0"
                 "b\xB1"),
       4},
      {"CharBytePos second of three", CharBytePos(kAiu, 2), 3},
      {"CharBytePos lone lead byte", CharBytePos("A\x82", 2), 2},
      {"CharBytePos past a lone lead byte", CharBytePos("A\x82", 3), 0},
      {"CharBytePos past the end", CharBytePos(kAiu, 4), 0},
      {"CharBytePos 0", CharBytePos("abc", 0), 0},
      {"CharBytePos empty", CharBytePos("", 1), 0},
  });
}

TEST(CharMid, TakesWholeCharacters) {
  // Start and count are in characters, and a count beyond the end is cut to what remains. Here a
  // lone lead byte is a character of its own: start 2 returns it and start 3 is already past the
  // end.
  ExpectCases({
      {"one double-byte character", CharMid(kAiu, 2, 1), kI},
      {"to the end", CharMid(kAiu, 2, 99), "\x82\xA2\x82\xA4"},
      {"lone lead byte taken alone", CharMid("A\x82", 2, 1), "\x82"},
      {"lone lead byte skipped whole", CharMid("A\x82", 3, 1), ""},
      {"start past the end", CharMid("abc", 99, 1), ""},
      {"count 0", CharMid(kAiu, 1, 0), ""},
      {"CR as second byte",
       CharMid("a\x82\x0D"
               "b",
               2, 1),
       "\x82\x0D"},
      {"mixed widths",
       CharMid("a\x82\xA0"
               "bc",
               2, 2),
       "\x82\xA0"
       "b"},
  });
}

TEST(CharFind, MatchesOnlyAtCharacterStarts) {
  const Text long_pattern(70, 'a');
  // Only the start of a match must fall on a character start. The pattern itself is compared byte
  // by byte, so it may end in the middle of a character, and a single lead byte finds a
  // double-byte one. In the long row 0x82 takes the first of 71 letters as its second byte, which
  // leaves exactly 70 for a match at character 2.
  ExpectCases({
      {"counts characters", CharFind(kAiu, kI), 2},
      {"second byte is no start", CharFind(kA, "\xA0"), 0},
      {"empty pattern", CharFind("x", ""), 1},
      {"empty text, empty pattern", CharFind("", ""), 0},
      {"empty text", CharFind("", "y"), 0},
      {"pattern longer than text", CharFind("ab", "abc"), 0},
      {"lead byte matches a double-byte character", CharFind("a" + kI, "\x82"),
       2},
      {"match may end inside a character", CharFind("xa\x82\xA2", "a\x82"), 2},
      {"lone lead byte is a start", CharFind("A\x82", "\x82"), 2},
      {"skips a match on a second byte",
       CharFind("\x82"
                "AA",
                "A"),
       2},
      // After the match on the second byte its overlap must still count.
      {"overlapping after a second byte",
       CharFind("\x82"
                "aaa",
                "aa"),
       2},
      {"overlapping never on a start",
       CharFind("\x82"
                "aa",
                "aa"),
       0},
      {"long pattern", CharFind("\x82" + Text(71, 'a'), long_pattern), 2},
      {"delimiter set", CharFind(" ,\x81\x40", "\x81\x40"), 3},
  });
}

// The plain reading: try each character start in turn.
int CharFindByCandidates(const Text& text, const Text& pattern) {
  // Without this check an empty pattern would match at position 0 of an empty text and return 1,
  // where 0 is expected.
  if (text.empty()) {
    return 0;
  }
  int chars_before = 0;
  // The sum keeps the unsigned sizes from wrapping, which a subtraction would do for a pattern
  // longer than the text. An empty pattern matches in the first round.
  for (std::size_t pos = 0; pos + pattern.size() <= text.size();) {
    if (text.compare(pos, pattern.size(), pattern) == 0) {
      return chars_before + 1;
    }
    // A lead byte moves on by two only if a byte follows it; at the end of the text it counts as
    // one character of one byte.
    pos += IsLeadByte(static_cast<unsigned char>(text[pos])) &&
                   pos + 1 < text.size()
               ? 2
               : 1;
    ++chars_before;
  }
  return 0;
}

TEST(CharFind, AgreesWithTryingEachCharacterStart) {
  // Few byte values, lead bytes among them, so that matches on second bytes
  // and overlapping matches are common.
  const char kAlphabet[] = {'a', 'b', '\x82', '\x81', '\x40'};
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 random(20240601);
  // Both bounds are inclusive, and a char array has as many bytes as elements, so indexes run from
  // 0 to 4.
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 1);
  // Lengths start at 0 and the two are drawn independently, so empty texts, empty patterns and
  // patterns longer than the text all can occur.
  std::uniform_int_distribution<int> text_length(0, 24);
  std::uniform_int_distribution<int> pattern_length(0, 5);
  for (int round = 0; round < 20000; ++round) {
    Text text(text_length(random), ' ');
    for (char& byte : text) {
      byte = kAlphabet[pick(random)];
    }
    Text pattern(pattern_length(random), ' ');
    for (char& byte : pattern) {
      byte = kAlphabet[pick(random)];
    }
    ASSERT_EQ(CharFind(text, pattern), CharFindByCandidates(text, pattern))
        << testing::PrintToString(text) << " / "
        << testing::PrintToString(pattern);
  }
}

TEST(CharOverwrite, KeepsTheCharacterCount) {
  struct Case {
    const char* label;
    Text target;
    int start;
    int count;
    Text replacement;
    Text want;
  };
  // The number of characters replaced is the smallest of count, what the target has from start on,
  // and what the replacement has: "abcd" from 2 with count 9 and "xy" replaces two and gives
  // "axyd". The byte length may change, as in the first row, which grows from 3 to 5. A lone lead
  // byte is not counted on either side; the target loses its own even when the change is
  // elsewhere.
  const Case kCases[] = {
      {"double-byte over single", "abc", 2, 5, "\x82\xA0\x82\xA2",
       "a\x82\xA0\x82\xA2"},
      {"single over double-byte",
       "a\x82\xA0"
       "c",
       2, 1, "x", "axc"},
      {"count limits", "abc", 1, 1, "xyz", "xbc"},
      {"replacement limits", "abcd", 2, 9, "xy", "axyd"},
      {"last character", "abc", 3, 1, "\x82\xA0", "ab\x82\xA0"},
      {"count 0", "abc", 2, 0, "x", "abc"},
      {"lone lead byte of the target dropped", "abc\x82", 1, 1, "x", "xbc"},
      {"lone lead byte of the replacement not used", "abc", 1, 3, "x\x82",
       "xbc"},
      {"NUL as second byte", "abc", 1, 1, "\x82\0"s, "\x82\0bc"s},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // CharOverwrite works in place, so each case is run on a copy.
    Text target = c.target;
    CharOverwrite(target, c.start, c.count, c.replacement);
    EXPECT_EQ(target, c.want);
  }
}

TEST(CharOverwrite, FailsWithoutChangingTheTarget) {
  struct Case {
    const char* label;
    Text target;
    int start;
    int count;
  };
  // In "ab\x82" only two characters count, so start 3 is out of range. In the last row two single
  // bytes give way to two double-byte characters, which would make 32,767 + 2 bytes.
  const Case kCases[] = {
      {"start past the count", "abc", 4, 1},
      {"start on a lone lead byte", "ab\x82", 3, 1},
      {"start 0", "abc", 0, 1},
      {"count negative", "abc", 1, -1},
      {"empty target", "", 1, 1},
      {"result over 32,767 bytes", Text(kMaxTextLength, 'a'), 1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    Text target = c.target;
    EXPECT_RAISES(CharOverwrite(target, c.start, c.count, "\x82\xA0\x82\xA0"),
                  error::kArgumentOutOfRange);
    // The arguments and the final length must be checked before the first byte is changed, or a
    // failed call would leave a partly altered text.
    EXPECT_EQ(target, c.target);
  }
}

TEST(TrimRight, RemovesTrailingBlanksThatAreWholeCharacters) {
  // Blanks of both widths are removed in any mix until another character is met, and TAB is not a
  // blank. Looking at the last two bytes is not enough: 0x88 0x81 0x40 ends like a full-width
  // space, but 0x88 takes the 0x81 as its second byte and the 0x40 is a separate @.
  ExpectCases({
      {"space, full-width space, space", TrimRight("a \x81\x40 "), "a"},
      {"TAB stays", TrimRight("a\t"), "a\t"},
      {"space before TAB stays", TrimRight("a \t "), "a \t"},
      {"spaces only", TrimRight("   "), ""},
      {"full-width spaces only", TrimRight("\x81\x40\x81\x40 "), ""},
      {"empty", TrimRight(""), ""},
      // 0x81 0x81 is ＝; the 0x40 after it is @, not half a blank.
      {"＝@ stays", TrimRight("\x81\x81\x40"), "\x81\x81\x40"},
      {"＝@ then space", TrimRight("a\x81\x81\x40 "), "a\x81\x81\x40"},
      {"＝@ then full-width space", TrimRight("\x81\x81\x40\x81\x40"),
       "\x81\x81\x40"},
      {"0x81 0x40 inside another character", TrimRight("\x88\x81\x40"),
       "\x88\x81\x40"},
      {"blank not at the end",
       TrimRight("\x81\x40"
                 "a"),
       "\x81\x40"
       "a"},
      {"lone lead byte stays", TrimRight("a \x81"), "a \x81"},
      // A trailing 0x20 goes by its value, even as a second byte.
      {"0x20 as second byte", TrimRight("a\x82\x20 "), "a\x82"},
  });
}

TEST(Errors, ArgumentsOutOfRangeRaiseFive) {
  // The calls are stored and run later, so that each one raises inside EXPECT_RAISES with its
  // label in force. Positions start at 1, which makes a start of 0 an error, while a count of 0 is
  // allowed and has its rows in the earlier tables. The second Concat row exceeds the limit by a
  // single byte.
  const struct {
    const char* label;
    std::function<void()> call;
  } kCases[] = {
      {"ByteLeft n < 0", [] { ByteLeft("abc", -1); }},
      {"ByteRight n < 0", [] { ByteRight("abc", -1); }},
      {"ByteMid start 0", [] { ByteMid("abc", 0, 1); }},
      {"ByteMid count < 0", [] { ByteMid("abc", 1, -1); }},
      {"Spaces n < 0", [] { Spaces(-1); }},
      {"Spaces over the limit", [] { Spaces(kMaxTextLength + 1); }},
      {"Concat of 20,000 and 20,000 bytes",
       [] { Concat(Text(20000, 'a'), Text(20000, 'b')); }},
      {"Concat one byte over", [] { Concat(Text(kMaxTextLength, 'a'), "b"); }},
      {"CharMid start 0", [] { CharMid("abc", 0, 1); }},
      {"CharMid count < 0", [] { CharMid("abc", 1, -1); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_RAISES(c.call(), error::kArgumentOutOfRange);
  }
}

TEST(Errors, NoStorageForATextRaisesFourteen) {
  // Throwing bad_alloc by hand tests the change into a numbered error without using up memory. The
  // lambda names its return type because a body that only throws would otherwise return void.
  EXPECT_RAISES(
      internal::WithTextStorage([]() -> Text { throw std::bad_alloc(); }),
      error::kOutOfTextSpace);
}

}  // namespace
}  // namespace shiftjis
