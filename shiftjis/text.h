#ifndef SHIFTJIS_TEXT_H_
#define SHIFTJIS_TEXT_H_

// Shift JIS texts: byte strings of at most 32,767 bytes. Positions count
// from 1. Byte... operations count bytes; Char... operations count characters,
// a lead byte and the byte after it being one character. Characters are found
// only by reading a text from its first byte; a lead byte that is the last byte
// of a text (a lone lead byte) has no partner.
//
// Every operation returns a new text and leaves its arguments alone, except
// CharOverwrite, which changes its target. Each raises 14 when no storage can
// be had for the text it makes; the other errors are listed per operation.
// Numbers are the system's 16-bit integers. In the examples below あいう
// stands for its six Shift JIS bytes 82 A0 82 A2 82 A4.

#include <cstddef>
#include <string>
#include <string_view>

namespace shiftjis {

using Text = std::string;

inline constexpr int kMaxTextLength = 32767;

// True for 0x81 to 0x9F and 0xE0 to 0xFC, the bytes that begin a double-byte
// character. Raises nothing.
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The bytes of the character at byte offset `pos` (< size), `text` read
// from its first byte up to `pos`: 2 for a lead byte and its partner,
// whatever that is, else 1; a lone lead byte stands alone. Raises nothing.
constexpr std::size_t CharLength(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) &&
                 pos + 1 < text.size()
             ? 2
             : 1;
}

// The number of bytes in `text`. Raises nothing.
int ByteLength(const Text& text);

// The first `n` bytes of `text` (all of it when n is at least its length).
// May split a double-byte character. Raises 5 when n < 0.
Text ByteLeft(const Text& text, int n);

// The last `n` bytes of `text` (all of it when n is at least its length).
// May split a double-byte character. Raises 5 when n < 0.
Text ByteRight(const Text& text, int n);

// Up to `count` bytes of `text` from byte `start`; empty when start is past
// the end. Raises 5 when count < 0 or start < 1.
//   ByteMid("あいう", 2, 2) == "\xA0\x82"  (across both characters)
//   CharMid("あいう", 2, 1) == "い"
Text ByteMid(const Text& text, int start, int count);

// The byte position of the first occurrence of `pattern` in `text`, 0 when
// none; every byte position is tried, second bytes too. An empty text gives 0,
// an empty pattern in a non-empty text 1. Raises nothing.
//   ByteFind("あいう", "い") == 3
//   CharFind("あいう", "い") == 2
int ByteFind(const Text& text, const Text& pattern);

// `a` followed by `b`. The guard of the 32,767-byte limit: raises 5 when the
// two lengths add up to more.
Text Concat(const Text& a, const Text& b);

// Compares the bytes as unsigned values from the first; the first difference
// decides, and a text that begins the other is the less. Gives -1, 0 or 1.
// Raises nothing.
int TextCompare(const Text& a, const Text& b);

// `n` bytes 0x20. Raises 5 when n < 0 or n > 32,767.
Text Spaces(int n);

// The number of whole characters in `text`; a lone lead byte at the end is not
// counted. Raises nothing.
//   CharCount("A\x82") == 1
//   ByteLength("A\x82") == 2
int CharCount(const Text& text);

// The byte position at which character `n` begins, 0 when n < 1 or the text
// has fewer characters. A lone lead byte at the end begins a character here.
// Raises nothing.
//   CharBytePos("あいう", 2) == 3
//   CharBytePos("A\x82", 2) == 2
int CharBytePos(const Text& text, int n);

// Up to `count` characters of `text` from character `start`; empty when the
// text ends first. A lone lead byte at the end is taken (or skipped) alone.
// Raises 5 when count < 0 or start < 1.
//   CharMid("あいう", 2, 1) == "い"
//   CharMid("A\x82", 2, 1) == "\x82"
Text CharMid(const Text& text, int start, int count);

// The character position of the first occurrence of `pattern` that begins on
// a character boundary of `text`, 0 when none. A match may end inside a
// double-byte character. An empty text gives 0, an empty pattern in a
// non-empty text 1. Raises nothing.
//   CharFind("あ", "\xA0") == 0  (0xA0 is a second byte there)
//   ByteFind("あ", "\xA0") == 2
int CharFind(const Text& text, const Text& pattern);

// Overwrites characters of `target` in place from character `start`: n of
// them, n being the least of `count`, the characters left from start and the
// characters of `replacement`. The target keeps its character count; its byte
// length changes where a double-byte character replaces a single byte or the
// reverse. A lone lead byte that ended the target, or ends the replacement,
// is dropped. Raises 5, leaving the target as it was, when start < 1,
// count < 0 or start > CharCount(target).
//   t = "abc"; CharOverwrite(t, 2, 5, "あい");  // t == "aあい", 5 bytes
void CharOverwrite(Text& target, int start, int count, const Text& replacement);

// `text` without its trailing blanks: bytes 0x20, and full-width spaces
// (0x81 0x40) that are whole characters read from the start of the text.
// TAB and other control codes stay. Raises nothing.
//   TrimRight("a \x81\x40 ") == "a"
//   TrimRight("\x81\x81\x40") == "\x81\x81\x40"  (＝@, no full-width space)
Text TrimRight(const Text& text);

}  // namespace shiftjis

#endif  // SHIFTJIS_TEXT_H_
