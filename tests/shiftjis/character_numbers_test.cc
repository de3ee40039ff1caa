/*
 * Checks the numbering of Shift JIS characters in both directions, then width and case conversion.
 * Single bytes have the numbers 0 to 255, and double-byte characters follow from 256 by JIS row
 * and cell, 94 to a row. glibc's converter is the outside reference for CharCode, and CodeText is
 * then checked as its inverse over the whole range. The remaining tests use tables of labelled
 * cases, with rows that must raise kept apart as callables.
 */
#include "shiftjis/character_numbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "shiftjis/text.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sjis.h"

namespace shiftjis {
namespace {

using std::string_literals::operator""s;

// The got field is computed while the list is being built, so a call that raises ends the test
// before a single row is compared.
struct TextCase {
  const char* label;
  Text got;
  Text want;
};

void ExpectCases(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.got, c.want);
  }
}

// Builds expected values by plain appending, so they do not depend on RepeatChar or ToFullWidth.
// An n of 0 gives an empty text.
Text Repeated(const Text& unit, int n) {
  Text repeated;
  for (int i = 0; i < n; ++i) {
    repeated += unit;
  }
  return repeated;
}

TEST(CharCode, NumbersEveryJisCharacterByRowAndCell) {
  // glibc's tables, not ours: each Shift JIS code that becomes a two-byte
  // EUC-JP code names its JIS row and cell in that code.
  test_support::Recoder to_euc("EUC-JP", "SHIFT_JIS");
  int checked = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) {
      continue;
    }
    for (int second = 0; second < 256; ++second) {
      const Text code{static_cast<char>(lead), static_cast<char>(second)};
      // A code without a conversion becomes an empty text and drops out by its size in the next
      // check, along with codes that are not two bytes long.
      const Text euc = to_euc(code).value_or("");
      if (euc.size() != 2 || static_cast<unsigned char>(euc[0]) < 0xA1 ||
          static_cast<unsigned char>(euc[1]) < 0xA1) {
        continue;
      }
      const int row = static_cast<unsigned char>(euc[0]) - 0xA0;
      const int cell = static_cast<unsigned char>(euc[1]) - 0xA0;
      // For example, 0x82 0x60 is 0xA3 0xC1 in EUC-JP: row 3, cell 33, and so 256 + 94 * 2 + 32 =
      // 476.
      ASSERT_EQ(CharCode(code), 256 + 94 * (row - 1) + (cell - 1))
          << std::hex << lead << " " << second;
      ++checked;
    }
  }
  // Without a minimum, a converter that rejected everything would skip each code and the test
  // would pass with nothing compared.
  EXPECT_GE(checked, 6800);
}

TEST(CharCode, InvertsCodeTextOverTheWholeRange) {
  for (int number = 0; number <= kMaxCharNumber; ++number) {
    const Text text = CodeText(number);
    ASSERT_EQ(text.size(), number < 256 ? 1u : 2u) << number;
    ASSERT_EQ(CharCode(text), number);
  }
}

TEST(CharCode, EdgeCases) {
  EXPECT_EQ(CharCode("\x81\x40"), 256);
  EXPECT_EQ(CharCode("\x82\x60"), 476);
  // A lead byte with nothing after it is numbered as a single byte, here 0x82 = 130.
  EXPECT_EQ(CharCode("\x82"), 130);
  EXPECT_EQ(CharCode("\x82\x60"
                     "abc"),
            476);
  EXPECT_EQ(CharCode("\0"s), 0);
  // 0xA0 is not a lead byte, so the first character is that byte alone and the 0x40 is ignored.
  EXPECT_EQ(CharCode("\xA0\x40"), 0xA0);
  // 0x7F is no second byte and gets no number. 0x40 to 0x7E take offsets 0 to 62, so 0x80 comes
  // next with 63.
  EXPECT_EQ(CharCode("\x81\x80"), 256 + 63);
  // Besides the empty text, these are lead bytes followed by a value just outside or in the gap of
  // the second-byte range, or by a space.
  for (const Text& bad :
       {""s, "\x81\x20"s, "\x81\x7F"s, "\x81\xFD"s, "\xFC\x3F"s}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_RAISES(CharCode(bad), error::kArgumentOutOfRange);
  }
}

TEST(CodeText, BuildsTheBytesOfEachNumber) {
  // 60 lead bytes with 188 second bytes each give 11280 numbers from 256 on, so 11535 is the last.
  // The longest RepeatChar row makes 16383 * 2 = 32766 bytes, the largest even length within
  // 32,767.
  ExpectCases({
      {"full-width space", CodeText(256), "\x81\x40"},
      {"last number", CodeText(11535), "\xFC\xFC"},
      {"special key", CodeText({0, 72}), "\0H"s},
      {"in argument order", CodeText({65, 476, 66}),
       "A\x82\x60"
       "B"},
      {"byte 255", CodeText(255), "\xFF"},
      {"RepeatChar double-byte", RepeatChar(3, 256),
       "\x81\x40\x81\x40\x81\x40"},
      {"RepeatChar single byte", RepeatChar(2, 65), "AA"},
      {"RepeatChar 0", RepeatChar(0, 65), ""},
      {"RepeatChar up to the limit", RepeatChar(16383, 256),
       Repeated("\x81\x40", 16383)},
  });
}

TEST(CodeText, NumbersOutOfRangeRaiseFive) {
  // Callables delay each call until EXPECT_RAISES runs it under its label. RepeatChar checks the
  // number even when n is 0 and nothing would be built. The rows over the limit ask for 16384 * 2
  // = 32768 bytes, one too many.
  const struct {
    const char* label;
    std::function<void()> call;
  } kCases[] = {
      {"CodeText 11536", [] { CodeText(11536); }},
      {"CodeText -1", [] { CodeText(-1); }},
      {"CodeText a bad number after a good one",
       [] {
         CodeText({65, 11536});
       }},
      {"RepeatChar bad number, n 0", [] { RepeatChar(0, 11536); }},
      {"RepeatChar negative number", [] { RepeatChar(1, -1); }},
      {"RepeatChar n < 0", [] { RepeatChar(-1, 65); }},
      {"RepeatChar over 32,767 bytes", [] { RepeatChar(16384, 256); }},
      {"ToFullWidth over 32,767 bytes", [] { ToFullWidth(Text(16384, 'A')); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_RAISES(c.call(), error::kArgumentOutOfRange);
  }
}

TEST(WidthTable, IsOneToOneOverItsBytes) {
  std::set<Text> full_forms;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const Text half(1, static_cast<char>(byte));
    const Text full = ToFullWidth(half);
    // The two ranges hold 95 and 63 bytes, which add up to the 158 full forms expected at the end.
    const bool covered =
        (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
    if (!covered) {
      EXPECT_EQ(full, half);
      continue;
    }
    ASSERT_EQ(full.size(), 2u);
    EXPECT_TRUE(IsLeadByte(static_cast<unsigned char>(full[0])));
    EXPECT_GE(CharCode(full), 256);
    EXPECT_TRUE(full_forms.insert(full).second) << "full form used twice";
    // The way back must return the same byte. With no full form used twice, this makes the table
    // one-to-one.
    EXPECT_EQ(ToHalfWidth(full), half);
  }
  EXPECT_EQ(full_forms.size(), 158u);
}

TEST(WidthConversion, EdgeCases) {
  // Conversion to half width loses detail: voiced, semi-voiced and small kana give the plain kana
  // byte with no mark added. In the other direction a kana and its mark stay two characters, so
  // 0xB6 0xDE becomes four bytes.
  ExpectCases({
      {"lone lead byte copied", ToFullWidth("A\x82"), "\x82\x60\x82"},
      {"sound mark not combined", ToFullWidth("\xB6\xDE"), "\x83\x4A\x81\x4A"},
      {"backslash becomes yen", ToFullWidth("\\"), "\x81\x8F"},
      {"TAB copied", ToFullWidth("\t"), "\t"},
      {"double-byte copied", ToFullWidth("\x8A\xBF"), "\x8A\xBF"},
      {"controls and gaps copied", ToFullWidth("\x7F\x80\xA0\xFD\xFF"),
       "\x7F\x80\xA0\xFD\xFF"},
      {"ToFullWidth up to the limit", ToFullWidth(Text(16383, '!')),
       Repeated("\x81\x49", 16383)},
      {"voiced katakana", ToHalfWidth("\x83\x4B"), "\xB6"},
      {"voiced hiragana", ToHalfWidth("\x82\xAA"), "\xB6"},
      {"semi-voiced hiragana", ToHalfWidth("\x82\xCF"), "\xCA"},
      {"vu", ToHalfWidth("\x83\x94"), "\xB3"},
      {"small wa", ToHalfWidth("\x82\xEC"), "\xDC"},
      {"small ka", ToHalfWidth("\x83\x95"), "\xB6"},
      {"wi", ToHalfWidth("\x83\x90"), "\xB2"},
      {"long vowel mark", ToHalfWidth("\x81\x5B"), "\xB0"},
      {"kanji copied", ToHalfWidth("\x8A\xBF"), "\x8A\xBF"},
      {"no kana row copied", ToHalfWidth("\x82\xF2"), "\x82\xF2"},
      {"single bytes and lone lead byte copied", ToHalfWidth("a\xB6\x82"),
       "a\xB6\x82"},
      {"mixed",
       ToHalfWidth("\x82\x60"
                   "b\x82\xA0\x81\x40"),
       "Ab\xB1 "},
  });
}

TEST(UpperCase, ChangesOnlyLetters) {
  Text full_lower;
  Text full_upper;
  for (int letter = 0; letter < 26; ++letter) {
    // The 26 full-width letters have consecutive numbers in either case, so adding to the number
    // of the first one reaches the rest.
    full_lower += CodeText(CharCode("\x82\x81") + letter);
    full_upper += CodeText(CharCode("\x82\x60") + letter);
  }
  // The signs @ [ ` { sit right beside the letter ranges and must not change. In 0x83 0x61 and
  // 0x81 0x7A the second byte equals a or z; changing it on its own would produce another
  // character.
  ExpectCases({
      {"a, full-width b, half-width ka", UpperCase("a\x82\x82\xB6"),
       "A\x82\x61\xB6"},
      {"all full-width letters", UpperCase(full_lower), full_upper},
      {"half-width letters", UpperCase("az@[`{"), "AZ@[`{"},
      {"second byte in a-z kept", UpperCase("\x83\x61\x81\x7A"),
       "\x83\x61\x81\x7A"},
      {"upper case kept", UpperCase(full_upper + "AZ"), full_upper + "AZ"},
      {"lone lead byte", UpperCase("a\x82"), "A\x82"},
      {"empty", UpperCase(""), ""},
  });
}

}  // namespace
}  // namespace shiftjis
