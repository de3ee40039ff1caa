#ifndef SHIFTJIS_CHARACTER_NUMBERS_H_
#define SHIFTJIS_CHARACTER_NUMBERS_H_

// Character numbers, half-width/full-width conversion and upper-casing.
//
// A character number names a character in one range for both widths: a
// single byte is its value (0 to 255); a double-byte character with lead byte
// L and second byte T is 256 + 188 * l + t, l = L - 0x81 (0x81 to 0x9F) or
// L - 0xC1 (0xE0 to 0xFC), t = T - 0x40 (0x40 to 0x7E) or T - 0x41 (0x80 to
// 0xFC); that is 256 + 94 * (row - 1) + (cell - 1) in JIS X 0208 terms. It is
// not the Shift JIS code:
//   CharCode("\x81\x40") == 256   (full-width space)
//   CharCode("\x82\x60") == 476   (full-width Ａ)
//
// Each operation raises 14 when no storage can be had for the text it makes.

#include <initializer_list>

#include "shiftjis/text.h"

namespace shiftjis {

inline constexpr int kMaxCharNumber = 11535;

// The character numbered `number`, `n` times. The number is checked first, so
// a bad number fails even when n is 0. Raises 5 when the number is outside 0
// to 11,535, when n < 0, or when the text would pass 32,767 bytes.
//   RepeatChar(3, 256) == "\x81\x40\x81\x40\x81\x40"  (6 bytes)
Text RepeatChar(int n, int number);

// The character number of the first character of `text`. A text of one byte,
// or one that does not begin with a lead byte, gives its first byte's value
// (so a lone lead byte alone gives that byte). Raises 5 for the empty text and
// for a first double-byte character whose second byte is outside 0x40 to 0x7E
// and 0x80 to 0xFC.
int CharCode(const Text& text);

// The characters numbered `numbers`, in order, joined. Raises 5 when any
// number is outside 0 to 11,535 (nothing is made then), or when the text would
// pass 32,767 bytes.
//   CodeText({0, 72}) == std::string("\0H", 2)  (a special key's text)
//   CodeText({11535}) == "\xFC\xFC"
Text CodeText(std::initializer_list<int> numbers);
inline Text CodeText(int number) {
  return CodeText({number});
}

// `text` with every single byte that has a full-width form (0x20 to 0x7E,
// 0xA1 to 0xDF) replaced by it; double-byte characters, control codes, 0x80,
// 0xA0, 0xFD to 0xFF and a lone lead byte at the end are copied. Sound marks
// are not combined: ｶﾞ becomes カ゛. Raises 5 when the text would pass
// 32,767 bytes.
//   ToFullWidth("A\x82") == "\x82\x60\x82"
Text ToFullWidth(const Text& text);

// `text` with every full-width character that has a half-width form replaced
// by it; kana lose their sound marks (が and ガ become ｶ) and hiragana become
// half-width katakana. Everything else is copied. Raises only 14.
Text ToHalfWidth(const Text& text);

// `text` with a to z, half-width and full-width, made upper case. A second
// byte is never changed, and half-width katakana stay. Raises only 14.
Text UpperCase(const Text& text);

}  // namespace shiftjis

#endif  // SHIFTJIS_CHARACTER_NUMBERS_H_
