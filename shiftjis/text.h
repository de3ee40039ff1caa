#ifndef SHIFTJIS_TEXT_H_
#define SHIFTJIS_TEXT_H_

// Shift JIS texts: byte strings of at most 32,767 bytes. Positions count from 1.
// Byte... operations count bytes; Char... operations count characters, a lead
// byte and the byte after it being one character.

#include <string>
#include <string_view>

namespace shiftjis {

using Text = std::string;

inline constexpr int kMaxTextLength = 32767;

// True for 0x81 to 0x9F and 0xE0 to 0xFC.
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

int ByteLength(const Text& text);
Text ByteLeft(const Text& text, int n);               // 5: n < 0
Text ByteRight(const Text& text, int n);              // 5: n < 0
Text ByteMid(const Text& text, int start, int count); // 5: count < 0, start < 1
int ByteFind(const Text& text, const Text& pattern);
Text Concat(const Text& a, const Text& b);            // 5: over 32,767 bytes
int TextCompare(const Text& a, const Text& b);        // <0, 0, >0
Text Spaces(int n);                                   // 5: n < 0

int CharCount(const Text& text);
int CharBytePos(const Text& text, int n);
Text CharMid(const Text& text, int start, int count); // 5: count < 0, start < 1
int CharFind(const Text& text, const Text& pattern);
void CharOverwrite(Text& target, int start, int count, const Text& replacement);
Text TrimRight(const Text& text);

}  // namespace shiftjis

#endif  // SHIFTJIS_TEXT_H_
