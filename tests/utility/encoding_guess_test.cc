// The encoding guess against a plain reading of its rules, on texts made
// to sit near every border: of the encodings' byte ranges, of the runs of
// ASCII that are skipped at once, and of the blocks the bytes come in. And
// on real Japanese text: no Shift JIS is ever taken for another encoding.

#include "utility/encoding_guess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/man_pages_ja.h"
#include "tests/support/sjis.h"

namespace utility {
namespace {

using test_support::Sjis;

const char* Name(Encoding encoding) {
  switch (encoding) {
  case Encoding::kShiftJis:
    return "Shift JIS";
  case Encoding::kUtf8:
    return "UTF-8";
  case Encoding::kEucJp:
    return "EUC-JP";
  }
  return "?";
}

Encoding GuessWhole(std::string_view bytes) {
  EncodingGuess guess;
  guess.Feed(bytes);
  return guess.Result();
}

// The rules read plainly: each encoding as the sequences its standard
// allows, a byte range for each byte of a sequence, the first byte telling
// which sequence it is.
struct Range {
  std::uint8_t low, high;
};
using Sequence = std::vector<Range>;

const std::vector<Sequence> kUtf8Sequences = {
    {{0x00, 0x7F}},
    {{0xC2, 0xDF}, {0x80, 0xBF}},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
    {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
    {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
};
const std::vector<Sequence> kShiftJisSequences = {
    {{0x00, 0x7F}},
    {{0xA1, 0xDF}},
    {{0x81, 0x9F}, {0x40, 0x7E}},
    {{0x81, 0x9F}, {0x80, 0xFC}},
    {{0xE0, 0xFC}, {0x40, 0x7E}},
    {{0xE0, 0xFC}, {0x80, 0xFC}},
};
const std::vector<Sequence> kEucJpSequences = {
    {{0x00, 0x7F}},
    {{0xA1, 0xFE}, {0xA1, 0xFE}},
    {{0x8E, 0x8E}, {0xA1, 0xDF}},
    {{0x8F, 0x8F}, {0xA1, 0xFE}, {0xA1, 0xFE}},
};

bool In(Range range, unsigned char byte) {
  return byte >= range.low && byte <= range.high;
}

// The lengths of the characters `text` is made of, or nothing when it is
// not made of the sequences.
std::optional<std::vector<std::size_t>> Characters(
    std::string_view text, const std::vector<Sequence>& sequences) {
  std::vector<std::size_t> lengths;
  for (std::size_t at = 0; at < text.size();) {
    const Sequence* found = nullptr;
    for (const Sequence& sequence : sequences) {
      bool matches = at + sequence.size() <= text.size();
      for (std::size_t k = 0; matches && k < sequence.size(); ++k) {
        matches = In(sequence[k], static_cast<unsigned char>(text[at + k]));
      }
      if (matches) {
        found = &sequence;
        break;
      }
    }
    if (found == nullptr) {
      return std::nullopt;
    }
    lengths.push_back(found->size());
    at += found->size();
  }
  return lengths;
}

// UTF-8 when it is UTF-8 throughout with eight points of multi-byte
// characters, a two-byte one counting one and a longer one four; EUC-JP
// when it is not Shift JIS and is EUC-JP; else Shift JIS.
Encoding PlainReading(std::string_view text) {
  if (auto utf8 = Characters(text, kUtf8Sequences)) {
    std::size_t points = 0;
    for (std::size_t length : *utf8) {
      points += length == 2 ? 1 : length > 2 ? 4 : 0;
    }
    if (points >= 8) {
      return Encoding::kUtf8;
    }
  }
  if (!Characters(text, kShiftJisSequences) &&
      Characters(text, kEucJpSequences)) {
    return Encoding::kEucJp;
  }
  return Encoding::kShiftJis;
}

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int n = 0; n < times; ++n) {
    text += piece;
  }
  return text;
}

struct Case {
  std::string label;
  std::string bytes;
  Encoding expected;
};

std::vector<Case> Cases() {
  const std::string ascii =
      Repeated("plain ASCII text, line after line.\r\n", 40);
  const std::string japanese =
      "日本語の文章です。置換する前の、長い行。\r\n"
      "ファイルの終わりまで読まないと決められません\r\n";
  test_support::Recoder euc("EUC-JP", "UTF-8");
  std::vector<Case> cases = {
      {"nothing", "", Encoding::kShiftJis},
      {"ASCII only", ascii, Encoding::kShiftJis},
      {"Shift JIS kanji text", Sjis(japanese), Encoding::kShiftJis},
      {"Shift JIS with half-width kana", Sjis("ｶﾀｶﾅ と ﾊﾝｶｸ の 文字\r\n"),
       Encoding::kShiftJis},
      // ﾂｧ is C2 A7, a UTF-8 character: too little to tell.
      {"ﾂｧ", Sjis("ﾂｧ"), Encoding::kShiftJis},
      {"ﾂｧ in ASCII", ascii + Sjis("ﾂｧ\r\n") + ascii, Encoding::kShiftJis},
      {"seven ﾂｧ", Repeated(Sjis("ﾂｧ "), 7), Encoding::kShiftJis},
      {"eight ﾂｧ", Repeated(Sjis("ﾂｧ "), 8), Encoding::kUtf8},
      {"one UTF-8 kanji", "置", Encoding::kShiftJis},
      {"two UTF-8 kanji", "置換", Encoding::kUtf8},
      // One multi-byte character in a long ASCII file is weak evidence:
      // taken as Shift JIS, whose ASCII pairs work on it as on UTF-8.
      {"one UTF-8 character in long ASCII", ascii + "café\r\n" + ascii,
       Encoding::kShiftJis},
      {"UTF-8 Japanese text", japanese, Encoding::kUtf8},
      {"UTF-8 in long ASCII", ascii + "日本語\r\n" + ascii, Encoding::kUtf8},
      {"UTF-8 with one stray byte", japanese + "\x80", Encoding::kShiftJis},
      {"UTF-8 cut off in a character", japanese + "\xE6\x97",
       Encoding::kShiftJis},
      {"UTF-8 long forms", Repeated("\xC0\xAF\xE0\x80\xAF", 8),
       Encoding::kShiftJis},
      {"UTF-8 surrogates", Repeated("\xED\xA0\x80", 8), Encoding::kShiftJis},
      {"EUC-JP kanji text", *euc(japanese), Encoding::kEucJp},
      // EUC-JP that reads as Shift JIS as well (kana and kanji of the
      // first level, no lead byte before an ASCII one) is not evidence.
      {"EUC-JP that is also Shift JIS", *euc("日本語のテキスト"),
       Encoding::kShiftJis},
      // ん (A4 F3) before a CR cannot be Shift JIS.
      {"EUC-JP half-width kana, JIS X 0212, ん at a line's end",
       *euc("ﾊﾝｶｸ") + "\x8F\xB0\xA1" + *euc("ん\r\n"), Encoding::kEucJp},
      {"EUC-JP cut off in a character", *euc(japanese) + "\xB0",
       Encoding::kShiftJis},
      {"bytes of none of them", "\x80\xFF\x80\xFF\r\n", Encoding::kShiftJis},
      {"Shift JIS lead byte at the end", Sjis(japanese) + "\x88",
       Encoding::kShiftJis},
  };
  // Each end of each byte range, just in and just out. UTF-8 characters
  // eight times over, enough to tell; the others after a line that only
  // EUC-JP reads (ん before a CR), or in EUC-JP characters, so that the
  // Shift JIS reading alone decides.
  struct Border {
    std::string bytes;
    Encoding expected;
  };
  const Border borders[] = {
      {Repeated("\xC2\x80 ", 8), Encoding::kUtf8},
      {Repeated("\xDF\xBF ", 8), Encoding::kUtf8},
      {Repeated("\xE0\xA0\x80 ", 8), Encoding::kUtf8},
      {Repeated("\xED\x9F\xBF ", 8), Encoding::kUtf8},
      {Repeated("\xEE\x80\x80 ", 8), Encoding::kUtf8},
      {Repeated("\xEF\xBF\xBF ", 8), Encoding::kUtf8},
      {Repeated("\xF0\x90\x80\x80 ", 8), Encoding::kUtf8},
      {Repeated("\xF4\x8F\xBF\xBF ", 8), Encoding::kUtf8},
      {Repeated("\xC1\xBF ", 8), Encoding::kShiftJis},
      {Repeated("\xC2\x7F ", 8), Encoding::kShiftJis},
      {Repeated("\xC2\xC0 ", 8), Encoding::kShiftJis},
      {Repeated("\xE0\x9F\xBF ", 8), Encoding::kShiftJis},
      {Repeated("\xED\xA0\x80 ", 8), Encoding::kShiftJis},
      {Repeated("\xF0\x8F\xBF\xBF ", 8), Encoding::kShiftJis},
      {Repeated("\xF4\x90\x80\x80 ", 8), Encoding::kShiftJis},
      {Repeated("\xF5\x80\x80\x80 ", 8), Encoding::kShiftJis},
      {"\xA4\xF3\r\n\xA1\xA1", Encoding::kEucJp},
      {"\xA4\xF3\r\n\xFE\xFE", Encoding::kEucJp},
      {"\xA4\xF3\r\n\x8E\xA1\x8E\xDF", Encoding::kEucJp},
      {"\xA4\xF3\r\n\x8F\xA1\xA1\x8F\xFE\xFE", Encoding::kEucJp},
      {"\xA4\xF3\r\n\xA0\xA1", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\xA1\xA0", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\xFF\xA1", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\x8E\xA0", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\x8E\xE0", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\x8F\xA1\xA0", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\x8D\xA1", Encoding::kShiftJis},
      {"\xA4\xF3\r\n\x8F\xA1", Encoding::kShiftJis},
      {"\xA4\xF3@", Encoding::kShiftJis},
      {"\xA4\xF3~", Encoding::kShiftJis},
      {"\xA4\xFC@", Encoding::kShiftJis},
      {"\xA4\xE0\xFC\xA1", Encoding::kShiftJis},
      {"\xA4\xDF\r\n", Encoding::kShiftJis},
      {"\xA1\xA1\r\n", Encoding::kShiftJis},
      {"\xA4\xF3?", Encoding::kEucJp},
      {"\xA4\xF3\x7F", Encoding::kEucJp},
      {"\xA4\xE0\xFD\xA1", Encoding::kEucJp},
      {"\xA4\xFD@", Encoding::kEucJp},
      {"\xFD\xA1", Encoding::kEucJp},
      {"\xA4\xE0\r\n", Encoding::kEucJp},
      {"\xA4\xF3", Encoding::kEucJp},
  };
  for (const Border& border : borders) {
    cases.push_back({"border " + testing::PrintToString(border.bytes),
                     border.bytes, border.expected});
  }
  return cases;
}

TEST(EncodingGuess, Cases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    EXPECT_STREQ(Name(GuessWhole(c.bytes)), Name(c.expected));
    EXPECT_STREQ(Name(PlainReading(c.bytes)), Name(c.expected));
  }
}

TEST(EncodingGuess, SplitAtEveryPlace) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    const std::string_view bytes = c.bytes;
    const std::size_t most = std::min<std::size_t>(bytes.size(), 200);
    for (std::size_t cut = 0; cut <= most; ++cut) {
      SCOPED_TRACE(cut);
      EncodingGuess two;
      two.Feed(bytes.substr(0, cut));
      two.Feed(bytes.substr(cut));
      ASSERT_STREQ(Name(two.Result()), Name(c.expected));
      // And a byte at a time from there.
      EncodingGuess bytewise;
      bytewise.Feed(bytes.substr(0, cut));
      for (char byte : bytes.substr(cut, 40)) {
        bytewise.Feed(std::string_view(&byte, 1));
      }
      bytewise.Feed(bytes.substr(std::min(bytes.size(), cut + 40)));
      ASSERT_STREQ(Name(bytewise.Result()), Name(c.expected));
    }
  }
}

// A random text of one encoding's characters or of another's, ASCII runs
// of every length around the eight and thirty-two bytes read at once, and
// now and then a byte at a border of the ranges, so that each of the three
// results comes often and each reading fails at any place.
std::string RandomText(std::mt19937& random) {
  static const char* const kCharacters[3][6] = {
      {"\xC2\xA7", "\xE7\xBD\xAE", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
       "\xDF\xBF", "\xED\x9F\xBF"},
      {"\x82\xA0", "\x88\x9F", "\xB1", "\xE0\x40", "\xFC\xFC", "\x81\x7E"},
      {"\xA4\xA2", "\xB0\xA1", "\xFE\xFE", "\x8E\xB1", "\x8F\xB0\xA1",
       "\xA1\xA3"},
  };
  static const unsigned char kBorders[] = {
      0x0A, 0x40, 0x7E, 0x7F, 0x80, 0x8E, 0x8F, 0x9F, 0xA0,
      0xA1, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
      0xF0, 0xF4, 0xF5, 0xFC, 0xFD, 0xFE, 0xFF};
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> which(0, 5);
  std::uniform_int_distribution<int> run(0, 70);
  const int kind = percent(random) % 3;
  // Some texts with no stray byte and no character of another kind.
  const int strays = percent(random) % 2;      // in 100 pieces
  const int others = percent(random) % 2 * 5;  // in 100 pieces
  const int pieces = percent(random) * (percent(random) % 5 == 0 ? 10 : 1);
  std::string text;
  for (int n = 0; n < pieces; ++n) {
    const int roll = percent(random);
    if (roll < strays) {
      text += static_cast<char>(kBorders[percent(random) % sizeof kBorders]);
    } else if (roll < 40) {
      text += std::string(run(random), roll % 2 == 0 ? 'a' : '\n');
    } else {
      text += kCharacters[roll < 100 - others ? kind : roll % 3][which(random)];
    }
  }
  return text;
}

TEST(EncodingGuess, AgreesWithThePlainReading) {
  std::mt19937 random(20261221);
  int seen[3] = {};
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(testing::PrintToString(text));
    const Encoding expected = PlainReading(text);
    ++seen[static_cast<int>(expected)];
    // In blocks of random sizes, some of one byte.
    EncodingGuess blocks;
    std::uniform_int_distribution<std::size_t> size(0, 80);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = round % 4 == 0 ? 1 : size(random);
      blocks.Feed(std::string_view(text).substr(at, length));
      at += length;
    }
    ASSERT_STREQ(Name(blocks.Result()), Name(expected));
    // In stretches that each end after an LF, each read from its own
    // start and joined in order, as the parallel pass reads them.
    EncodingGuess joined;
    std::size_t from = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
      const bool last = at == text.size();
      if (last || (text[at] == '\n' && size(random) % 3 == 0)) {
        const std::size_t to = last ? at : at + 1;
        EncodingGuess stretch;
        stretch.Feed(std::string_view(text).substr(from, to - from));
        joined.Join(stretch);
        from = to;
      }
    }
    ASSERT_STREQ(Name(joined.Result()), Name(expected));
  }
  // Each result came often enough to be tested.
  for (int count : seen) {
    EXPECT_GT(count, 300) << seen[0] << " " << seen[1] << " " << seen[2];
  }
}

TEST(EncodingGuess, SettledOnlyWhenNothingCanChangeIt) {
  EncodingGuess guess;
  guess.Feed(Sjis("漢字"));
  EXPECT_TRUE(guess.Settled());
  EncodingGuess euc;
  euc.Feed("\xB0\xA1\xB0");  // Shift JIS and UTF-8 fail; EUC-JP may go on
  EXPECT_FALSE(euc.Settled());
  euc.Feed("\xA1\x80");
  EXPECT_TRUE(euc.Settled());
  EncodingGuess ascii;
  ascii.Feed(std::string(1000, 'a'));
  EXPECT_FALSE(ascii.Settled());
}

// Files of half-width kana, runs of random bytes from A1 to DF between
// ASCII: pieces of them are often valid UTF-8 (C2 A7) or EUC-JP (two
// kana), whole short files too, and none may be refused.
TEST(EncodingGuess, HalfWidthKanaIsShiftJis) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> kana(0xA1, 0xDF);
  std::uniform_int_distribution<int> length(1, 6);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int runs = 1 + round % 12;
    for (int n = 0; n < runs; ++n) {
      for (int k = length(random); k > 0; --k) {
        text += static_cast<char>(kana(random));
      }
      text += round % 3 == 0 ? "\r\n" : " ";
    }
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(GuessWhole(text), Encoding::kShiftJis);
  }
}

TEST(EncodingGuess, ManPagesJa) {
  const std::vector<std::string> pages = test_support::ManPagesJa();
  if (pages.empty()) {
    GTEST_SKIP() << "manpages-ja is not installed (tools/install-deps.sh)";
  }
  test_support::Recoder to_sjis("CP932", "UTF-8");
  test_support::Recoder to_euc("EUC-JP", "UTF-8");
  int converted = 0;
  int euc_pages = 0;
  int euc_refused = 0;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page.substr(0, 200));
    // A page that only names another is ASCII.
    if (page.rfind(".so ", 0) != 0) {
      EXPECT_EQ(GuessWhole(page), Encoding::kUtf8);
    }
    // Some pages hold characters that Shift JIS lacks.
    if (std::optional<std::string> sjis = to_sjis(page)) {
      ++converted;
      ASSERT_EQ(GuessWhole(*sjis), Encoding::kShiftJis);
    }
    if (std::optional<std::string> euc = to_euc(page)) {
      ++euc_pages;
      euc_refused += GuessWhole(*euc) == Encoding::kEucJp;
    }
  }
  EXPECT_GT(converted, static_cast<int>(pages.size()) / 2);
  // EUC-JP that is also valid Shift JIS throughout is let through; in
  // pages of some length that is rare.
  EXPECT_GT(euc_refused, euc_pages * 9 / 10)
      << euc_refused << " of " << euc_pages;
}

}  // namespace
}  // namespace utility
