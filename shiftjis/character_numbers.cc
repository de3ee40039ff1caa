#include "shiftjis/character_numbers.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "error/error.h"
#include "shiftjis/internal.h"
#include "shiftjis/text.h"

namespace shiftjis {

using internal::ByteAt;
using internal::WithTextStorage;

namespace {

// A run of `count` consecutive bytes from `first` and the two-byte codes
// (lead byte * 256 + second byte) they go with, from `code` on.
struct WidthRow {
  std::uint8_t first;
  std::uint8_t count;
  std::uint16_t code;
};

// Table W: the full-width form of every half-width byte. One-to-one, so it
// is read both ways.
// clang-format off
constexpr WidthRow kWidthRows[] = {
    {0x20, 1, 0x8140},  // space → full-width space
    {0x21, 1, 0x8149},  // ! → ！
    {0x22, 1, 0x8168},  // double quote → ”
    {0x23, 1, 0x8194},  // # → ＃
    {0x24, 1, 0x8190},  // $ → ＄
    {0x25, 1, 0x8193},  // % → ％
    {0x26, 1, 0x8195},  // & → ＆
    {0x27, 1, 0x814C},  // apostrophe → ´
    {0x28, 1, 0x8169},  // ( → （
    {0x29, 1, 0x816A},  // ) → ）
    {0x2A, 1, 0x8196},  // * → ＊
    {0x2B, 1, 0x817B},  // + → ＋
    {0x2C, 1, 0x8143},  // , → ，
    {0x2D, 1, 0x817C},  // - → －
    {0x2E, 1, 0x8144},  // . → ．
    {0x2F, 1, 0x815E},  // / → ／
    {0x30, 10, 0x824F},  // digits → ０–９
    {0x3A, 1, 0x8146},  // : → ：
    {0x3B, 1, 0x8147},  // ; → ；
    {0x3C, 1, 0x8171},  // < → 〈
    {0x3D, 1, 0x8181},  // = → ＝
    {0x3E, 1, 0x8172},  // > → 〉
    {0x3F, 1, 0x8148},  // ? → ？
    {0x40, 1, 0x8197},  // at sign → ＠
    {0x41, 26, 0x8260},  // A–Z → Ａ–Ｚ
    {0x5B, 1, 0x816D},  // [ → ［
    {0x5C, 1, 0x818F},  // backslash → ￥
    {0x5D, 1, 0x816E},  // ] → ］
    {0x5E, 1, 0x814F},  // ^ → ＾
    {0x5F, 1, 0x8151},  // _ → ＿
    {0x60, 1, 0x814D},  // grave accent → ｀
    {0x61, 26, 0x8281},  // a–z → ａ–ｚ
    {0x7B, 1, 0x816F},  // { → ｛
    {0x7C, 1, 0x8162},  // vertical bar → ｜
    {0x7D, 1, 0x8170},  // } → ｝
    {0x7E, 1, 0x8160},  // tilde → ～
    {0xA1, 1, 0x8142},  // ｡ → 。
    {0xA2, 1, 0x8175},  // ｢ → 「
    {0xA3, 1, 0x8176},  // ｣ → 」
    {0xA4, 1, 0x8141},  // ､ → 、
    {0xA5, 1, 0x8145},  // ･ → ・
    {0xA6, 1, 0x8392},  // ｦ → ヲ
    {0xA7, 1, 0x8340},  // ｧ → ァ
    {0xA8, 1, 0x8342},  // ｨ → ィ
    {0xA9, 1, 0x8344},  // ｩ → ゥ
    {0xAA, 1, 0x8346},  // ｪ → ェ
    {0xAB, 1, 0x8348},  // ｫ → ォ
    {0xAC, 1, 0x8383},  // ｬ → ャ
    {0xAD, 1, 0x8385},  // ｭ → ュ
    {0xAE, 1, 0x8387},  // ｮ → ョ
    {0xAF, 1, 0x8362},  // ｯ → ッ
    {0xB0, 1, 0x815B},  // ｰ → ー
    {0xB1, 1, 0x8341},  // ｱ → ア
    {0xB2, 1, 0x8343},  // ｲ → イ
    {0xB3, 1, 0x8345},  // ｳ → ウ
    {0xB4, 1, 0x8347},  // ｴ → エ
    {0xB5, 1, 0x8349},  // ｵ → オ
    {0xB6, 1, 0x834A},  // ｶ → カ
    {0xB7, 1, 0x834C},  // ｷ → キ
    {0xB8, 1, 0x834E},  // ｸ → ク
    {0xB9, 1, 0x8350},  // ｹ → ケ
    {0xBA, 1, 0x8352},  // ｺ → コ
    {0xBB, 1, 0x8354},  // ｻ → サ
    {0xBC, 1, 0x8356},  // ｼ → シ
    {0xBD, 1, 0x8358},  // ｽ → ス
    {0xBE, 1, 0x835A},  // ｾ → セ
    {0xBF, 1, 0x835C},  // ｿ → ソ
    {0xC0, 1, 0x835E},  // ﾀ → タ
    {0xC1, 1, 0x8360},  // ﾁ → チ
    {0xC2, 1, 0x8363},  // ﾂ → ツ
    {0xC3, 1, 0x8365},  // ﾃ → テ
    {0xC4, 1, 0x8367},  // ﾄ → ト
    {0xC5, 1, 0x8369},  // ﾅ → ナ
    {0xC6, 1, 0x836A},  // ﾆ → ニ
    {0xC7, 1, 0x836B},  // ﾇ → ヌ
    {0xC8, 1, 0x836C},  // ﾈ → ネ
    {0xC9, 1, 0x836D},  // ﾉ → ノ
    {0xCA, 1, 0x836E},  // ﾊ → ハ
    {0xCB, 1, 0x8371},  // ﾋ → ヒ
    {0xCC, 1, 0x8374},  // ﾌ → フ
    {0xCD, 1, 0x8377},  // ﾍ → ヘ
    {0xCE, 1, 0x837A},  // ﾎ → ホ
    {0xCF, 1, 0x837D},  // ﾏ → マ
    {0xD0, 1, 0x837E},  // ﾐ → ミ
    {0xD1, 1, 0x8380},  // ﾑ → ム
    {0xD2, 1, 0x8381},  // ﾒ → メ
    {0xD3, 1, 0x8382},  // ﾓ → モ
    {0xD4, 1, 0x8384},  // ﾔ → ヤ
    {0xD5, 1, 0x8386},  // ﾕ → ユ
    {0xD6, 1, 0x8388},  // ﾖ → ヨ
    {0xD7, 1, 0x8389},  // ﾗ → ラ
    {0xD8, 1, 0x838A},  // ﾘ → リ
    {0xD9, 1, 0x838B},  // ﾙ → ル
    {0xDA, 1, 0x838C},  // ﾚ → レ
    {0xDB, 1, 0x838D},  // ﾛ → ロ
    {0xDC, 1, 0x838F},  // ﾜ → ワ
    {0xDD, 1, 0x8393},  // ﾝ → ン
    {0xDE, 1, 0x814A},  // ﾞ → ゛
    {0xDF, 1, 0x814B},  // ﾟ → ゜
};
// clang-format on

// Table K: full-width kana with no row of W, read towards half-width only.
// Every code of a row goes to the row's one byte, so sound marks are lost.
// clang-format off
constexpr WidthRow kKanaRows[] = {
    {0xA7, 1, 0x829F},  // ぁ → ｧ
    {0xB1, 1, 0x82A0},  // あ → ｱ
    {0xA8, 1, 0x82A1},  // ぃ → ｨ
    {0xB2, 1, 0x82A2},  // い → ｲ
    {0xA9, 1, 0x82A3},  // ぅ → ｩ
    {0xB3, 1, 0x82A4},  // う → ｳ
    {0xAA, 1, 0x82A5},  // ぇ → ｪ
    {0xB4, 1, 0x82A6},  // え → ｴ
    {0xAB, 1, 0x82A7},  // ぉ → ｫ
    {0xB5, 1, 0x82A8},  // お → ｵ
    {0xB6, 2, 0x82A9},  // か が → ｶ
    {0xB7, 2, 0x82AB},  // き ぎ → ｷ
    {0xB8, 2, 0x82AD},  // く ぐ → ｸ
    {0xB9, 2, 0x82AF},  // け げ → ｹ
    {0xBA, 2, 0x82B1},  // こ ご → ｺ
    {0xBB, 2, 0x82B3},  // さ ざ → ｻ
    {0xBC, 2, 0x82B5},  // し じ → ｼ
    {0xBD, 2, 0x82B7},  // す ず → ｽ
    {0xBE, 2, 0x82B9},  // せ ぜ → ｾ
    {0xBF, 2, 0x82BB},  // そ ぞ → ｿ
    {0xC0, 2, 0x82BD},  // た だ → ﾀ
    {0xC1, 2, 0x82BF},  // ち ぢ → ﾁ
    {0xAF, 1, 0x82C1},  // っ → ｯ
    {0xC2, 2, 0x82C2},  // つ づ → ﾂ
    {0xC3, 2, 0x82C4},  // て で → ﾃ
    {0xC4, 2, 0x82C6},  // と ど → ﾄ
    {0xC5, 1, 0x82C8},  // な → ﾅ
    {0xC6, 1, 0x82C9},  // に → ﾆ
    {0xC7, 1, 0x82CA},  // ぬ → ﾇ
    {0xC8, 1, 0x82CB},  // ね → ﾈ
    {0xC9, 1, 0x82CC},  // の → ﾉ
    {0xCA, 3, 0x82CD},  // は ば ぱ → ﾊ
    {0xCB, 3, 0x82D0},  // ひ び ぴ → ﾋ
    {0xCC, 3, 0x82D3},  // ふ ぶ ぷ → ﾌ
    {0xCD, 3, 0x82D6},  // へ べ ぺ → ﾍ
    {0xCE, 3, 0x82D9},  // ほ ぼ ぽ → ﾎ
    {0xCF, 1, 0x82DC},  // ま → ﾏ
    {0xD0, 1, 0x82DD},  // み → ﾐ
    {0xD1, 1, 0x82DE},  // む → ﾑ
    {0xD2, 1, 0x82DF},  // め → ﾒ
    {0xD3, 1, 0x82E0},  // も → ﾓ
    {0xAC, 1, 0x82E1},  // ゃ → ｬ
    {0xD4, 1, 0x82E2},  // や → ﾔ
    {0xAD, 1, 0x82E3},  // ゅ → ｭ
    {0xD5, 1, 0x82E4},  // ゆ → ﾕ
    {0xAE, 1, 0x82E5},  // ょ → ｮ
    {0xD6, 1, 0x82E6},  // よ → ﾖ
    {0xD7, 1, 0x82E7},  // ら → ﾗ
    {0xD8, 1, 0x82E8},  // り → ﾘ
    {0xD9, 1, 0x82E9},  // る → ﾙ
    {0xDA, 1, 0x82EA},  // れ → ﾚ
    {0xDB, 1, 0x82EB},  // ろ → ﾛ
    {0xDC, 2, 0x82EC},  // ゎ わ → ﾜ
    {0xB2, 1, 0x82EE},  // ゐ → ｲ
    {0xB4, 1, 0x82EF},  // ゑ → ｴ
    {0xA6, 1, 0x82F0},  // を → ｦ
    {0xDD, 1, 0x82F1},  // ん → ﾝ
    {0xB6, 2, 0x834A},  // カ ガ → ｶ
    {0xB7, 2, 0x834C},  // キ ギ → ｷ
    {0xB8, 2, 0x834E},  // ク グ → ｸ
    {0xB9, 2, 0x8350},  // ケ ゲ → ｹ
    {0xBA, 2, 0x8352},  // コ ゴ → ｺ
    {0xBB, 2, 0x8354},  // サ ザ → ｻ
    {0xBC, 2, 0x8356},  // シ ジ → ｼ
    {0xBD, 2, 0x8358},  // ス ズ → ｽ
    {0xBE, 2, 0x835A},  // セ ゼ → ｾ
    {0xBF, 2, 0x835C},  // ソ ゾ → ｿ
    {0xC0, 2, 0x835E},  // タ ダ → ﾀ
    {0xC1, 2, 0x8360},  // チ ヂ → ﾁ
    {0xC2, 2, 0x8363},  // ツ ヅ → ﾂ
    {0xC3, 2, 0x8365},  // テ デ → ﾃ
    {0xC4, 2, 0x8367},  // ト ド → ﾄ
    {0xCA, 3, 0x836E},  // ハ バ パ → ﾊ
    {0xCB, 3, 0x8371},  // ヒ ビ ピ → ﾋ
    {0xCC, 3, 0x8374},  // フ ブ プ → ﾌ
    {0xCD, 3, 0x8377},  // ヘ ベ ペ → ﾍ
    {0xCE, 3, 0x837A},  // ホ ボ ポ → ﾎ
    {0xDC, 2, 0x838E},  // ヮ ワ → ﾜ
    {0xB2, 1, 0x8390},  // ヰ → ｲ
    {0xB4, 1, 0x8391},  // ヱ → ｴ
    {0xB3, 1, 0x8394},  // ヴ → ｳ
    {0xB6, 1, 0x8395},  // ヵ → ｶ
    {0xB9, 1, 0x8396},  // ヶ → ｹ
};
// clang-format on

// Both tables are among the codes with lead bytes 0x81 to 0x83.
constexpr unsigned kHalfWidthBase = 0x8100;
constexpr unsigned kHalfWidthEnd = 0x8400;

constexpr std::array<std::uint16_t, 256> MakeFullWidth() {
  std::array<std::uint16_t, 256> full{};
  for (const WidthRow& row : kWidthRows) {
    for (unsigned i = 0; i < row.count; ++i) {
      full[row.first + i] = static_cast<std::uint16_t>(row.code + i);
    }
  }
  return full;
}

constexpr std::array<std::uint8_t, kHalfWidthEnd - kHalfWidthBase>
MakeHalfWidth() {
  std::array<std::uint8_t, kHalfWidthEnd - kHalfWidthBase> half{};
  for (const WidthRow& row : kKanaRows) {
    for (unsigned i = 0; i < row.count; ++i) {
      half[row.code + i - kHalfWidthBase] = row.first;
    }
  }
  // W is asked first; where K also has the code, W wins.
  for (const WidthRow& row : kWidthRows) {
    for (unsigned i = 0; i < row.count; ++i) {
      half[row.code + i - kHalfWidthBase] =
          static_cast<std::uint8_t>(row.first + i);
    }
  }
  return half;
}

// 0 where a byte has no full-width form.
constexpr std::array<std::uint16_t, 256> kFullWidth = MakeFullWidth();
// 0 where a code has no half-width form; no half-width form is 0.
constexpr std::array<std::uint8_t, kHalfWidthEnd - kHalfWidthBase> kHalfWidth =
    MakeHalfWidth();

bool IsCharNumber(int number) {
  return number >= 0 && number <= kMaxCharNumber;
}

std::size_t NumberLength(int number) {
  return number < 256 ? 1 : 2;
}

void AppendChar(Text& text, int number) {
  if (number < 256) {
    text.push_back(static_cast<char>(number));
    return;
  }
  const int m = number - 256;
  int lead = 0x81 + m / 188;
  if (lead >= 0xA0) {
    lead += 0x40;
  }
  // Second bytes skip 0x7F.
  int second = 0x40 + m % 188;
  if (second >= 0x7F) {
    ++second;
  }
  text.push_back(static_cast<char>(lead));
  text.push_back(static_cast<char>(second));
}

void AppendCode(Text& text, unsigned code) {
  text.push_back(static_cast<char>(code >> 8));
  text.push_back(static_cast<char>(code & 0xFF));
}

unsigned CodeAt(const Text& text, std::size_t pos) {
  return static_cast<unsigned>(ByteAt(text, pos)) << 8 | ByteAt(text, pos + 1);
}

// The half-width byte for a two-byte code, 0 when it has none.
std::uint8_t HalfWidthOf(unsigned code) {
  if (code < kHalfWidthBase || code >= kHalfWidthEnd) {
    return 0;
  }
  return kHalfWidth[code - kHalfWidthBase];
}

}  // namespace

Text RepeatChar(int n, int number) {
  error::CheckRange(IsCharNumber(number));
  error::CheckRange(n >= 0);
  internal::CheckTextLength(static_cast<std::size_t>(n) * NumberLength(number));
  return WithTextStorage([&] {
    Text repeated;
    repeated.reserve(static_cast<std::size_t>(n) * NumberLength(number));
    for (int i = 0; i < n; ++i) {
      AppendChar(repeated, number);
    }
    return repeated;
  });
}

int CharCode(const Text& text) {
  error::CheckRange(!text.empty());
  const unsigned lead = ByteAt(text, 0);
  if (text.size() == 1 || !IsLeadByte(lead)) {
    return static_cast<int>(lead);
  }
  const unsigned second = ByteAt(text, 1);
  error::CheckRange((second >= 0x40 && second <= 0x7E) ||
                    (second >= 0x80 && second <= 0xFC));
  const unsigned l = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  const unsigned t = second <= 0x7E ? second - 0x40 : second - 0x41;
  return static_cast<int>(256 + 188 * l + t);
}

Text CodeText(std::initializer_list<int> numbers) {
  std::size_t length = 0;
  for (int number : numbers) {
    error::CheckRange(IsCharNumber(number));
    length += NumberLength(number);
  }
  internal::CheckTextLength(length);
  return WithTextStorage([&] {
    Text text;
    text.reserve(length);
    for (int number : numbers) {
      AppendChar(text, number);
    }
    return text;
  });
}

Text ToFullWidth(const Text& text) {
  Text full = WithTextStorage([&] {
    Text built;
    built.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t length = CharLength(text, pos);
      const unsigned code = length == 1 ? kFullWidth[ByteAt(text, pos)] : 0;
      if (code != 0) {
        AppendCode(built, code);
      } else {
        built.append(text, pos, length);
      }
      pos += length;
    }
    return built;
  });
  internal::CheckTextLength(full.size());
  return full;
}

Text ToHalfWidth(const Text& text) {
  return WithTextStorage([&] {
    Text built;
    built.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t length = CharLength(text, pos);
      const std::uint8_t half =
          length == 2 ? HalfWidthOf(CodeAt(text, pos)) : 0;
      if (half != 0) {
        built.push_back(static_cast<char>(half));
      } else {
        built.append(text, pos, length);
      }
      pos += length;
    }
    return built;
  });
}

Text UpperCase(const Text& text) {
  return WithTextStorage([&] {
    Text built = text;
    for (std::size_t pos = 0; pos < built.size();) {
      const std::size_t length = CharLength(built, pos);
      if (length == 1) {
        const unsigned byte = ByteAt(built, pos);
        if (byte >= 'a' && byte <= 'z') {
          built[pos] = static_cast<char>(byte - 'a' + 'A');
        }
      } else {
        // Only W gives a letter: K's bytes are all kana.
        const unsigned half = HalfWidthOf(CodeAt(built, pos));
        if (half >= 'a' && half <= 'z') {
          const unsigned upper = kFullWidth[half - 'a' + 'A'];
          built[pos] = static_cast<char>(upper >> 8);
          built[pos + 1] = static_cast<char>(upper & 0xFF);
        }
      }
      pos += length;
    }
    return built;
  });
}

}  // namespace shiftjis
