// The Shift JIS text operations with arbitrary texts and numbers: the text
// limit held, only 5 or 14 raised, and their results consistent.

#include <cstddef>
#include <cstdint>
#include <string>

#include "error/error.h"
#include "shiftjis/character_numbers.h"
#include "shiftjis/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::Check;
using shiftjis::Text;

constexpr std::size_t kLimit = shiftjis::kMaxTextLength;

// A number near the places where the operations change their course.
int Number(fuzz::Reader& in) {
  const int kinds[] = {0, 1, 2, -1, 32767, 32768, -32768};
  std::uint8_t byte = in.Byte();
  // Bytes below 200 give 0 to 39, near the length of short texts. The others pick from the table:
  // 200 % 7 is 4, which gives 32767.
  return byte < 200 ? byte % 40 : kinds[byte % 7];
}

// Runs one operation that may refuse its arguments. The checks inside the lambda count only when
// the call returns; when it raises, the error number is checked instead.
template <typename Operation>
void Try(Operation&& operation) {
  try {
    operation();
  } catch (const error::Error& raised) {
    Check(raised.number() == error::kArgumentOutOfRange ||
              raised.number() == error::kOutOfTextSpace,
          "a number other than 5 or 14");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Reader in(data, size);
  const int n = Number(in);
  const int m = Number(in);
  Text pattern = in.Text(8);
  Text text = in.Rest();
  // The cut may fall inside a double-byte character, so a lone lead byte at the end is among the
  // texts tried.
  if (text.size() > kLimit) {
    text.resize(kLimit);
  }
  const int length = shiftjis::ByteLength(text);
  Check(length == static_cast<int>(text.size()), "ByteLength");
  Try([&] {
    Text left = shiftjis::ByteLeft(text, n);
    Check(left.size() <= text.size() && text.compare(0, left.size(), left) == 0,
          "ByteLeft");
  });
  Try([&] {
    Text right = shiftjis::ByteRight(text, n);
    Check(
        right.size() <= text.size() &&
            text.compare(text.size() - right.size(), right.size(), right) == 0,
        "ByteRight");
  });
  Try([&] {
    Text mid = shiftjis::ByteMid(text, n, m);
    Check(mid.size() <= static_cast<std::size_t>(m), "ByteMid");
  });
  const int found = shiftjis::ByteFind(text, pattern);
  // Positions count from 1 and 0 means not found, so a result of 3 is compared at offset 2.
  Check(found == 0 || text.compare(found - 1, pattern.size(), pattern) == 0,
        "ByteFind");
  const int char_found = shiftjis::CharFind(text, pattern);
  // This position counts characters, so `CharBytePos` turns it into a byte position, again from 1,
  // before the comparison.
  Check(char_found == 0 ||
            text.compare(shiftjis::CharBytePos(text, char_found) - 1,
                         pattern.size(), pattern) == 0,
        "CharFind");
  Try([&] {
    Text joined = shiftjis::Concat(text, pattern);
    Check(joined.size() <= kLimit, "Concat past the limit");
  });
  const int order = shiftjis::TextCompare(text, pattern);
  Check(order == -shiftjis::TextCompare(pattern, text), "TextCompare");
  // A negative n has to raise: as a `size_t` it would be huge and no text could have that size.
  Try([&] { Check(shiftjis::Spaces(n).size() == std::size_t(n), "Spaces"); });
  const int count = shiftjis::CharCount(text);
  // A character takes one or two bytes, so 5 bytes must count as 2 to 5 characters.
  Check(count <= length && 2 * count >= length - 1, "CharCount");
  Try([&] {
    Text mid = shiftjis::CharMid(text, n, m);
    Check(mid.size() <= text.size(), "CharMid");
  });
  Try([&] {
    // `CharOverwrite` changes its argument in place; the copy keeps `text` whole for the checks
    // below.
    Text target = text;
    shiftjis::CharOverwrite(target, n, m, pattern);
    Check(shiftjis::CharCount(target) == count ||
              shiftjis::CharCount(target) == count - 1,
          "CharOverwrite's count");
    Check(target.size() <= kLimit, "CharOverwrite past the limit");
  });
  Text trimmed = shiftjis::TrimRight(text);
  Check(text.compare(0, trimmed.size(), trimmed) == 0, "TrimRight");
  Try([&] { Check(shiftjis::UpperCase(text).size() == text.size(), "Upper"); });
  Try([&] { Check(shiftjis::ToFullWidth(text).size() <= kLimit, "Full"); });
  Try([&] { Check(shiftjis::ToHalfWidth(text).size() <= kLimit, "Half"); });
  // Nothing is compared for these last two; only the number of a raised error matters.
  Try([&] { shiftjis::CharCode(text); });
  // The factor spreads 0 to 39 over 0 to 11700. Even 32768 gives 9830400, which a 32-bit int
  // holds.
  Try([&] { shiftjis::RepeatChar(n, m * 300); });
  return 0;
}
