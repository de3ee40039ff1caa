#include <gtest/gtest.h>
#include <unicode/unorm2.h>

#include <string>

#include "shiftjis/character_numbers.h"
#include "shiftjis/text.h"
#include "tests/support/sjis.h"

// The width tables checked against Unicode's compatibility mappings (ICU's
// NFKC) over glibc's CP932 decoding: tables nobody here wrote.

namespace shiftjis {
namespace {

class WidthOracle : public testing::Test {
 protected:
  void SetUp() override {
    UErrorCode status = U_ZERO_ERROR;
    nfkc_ = unorm2_getNFKCInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    nfd_ = unorm2_getNFDInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
  }

  // The text in UTF-16, empty when CP932 has no such character.
  std::u16string Decode(const Text& text) {
    const std::string out = decoder_(text).value_or("");
    std::u16string decoded;
    for (std::size_t p = 0; p + 1 < out.size(); p += 2) {
      decoded.push_back(
          static_cast<char16_t>(static_cast<unsigned char>(out[p]) |
                                static_cast<unsigned char>(out[p + 1]) << 8));
    }
    return decoded;
  }

  std::u16string Normalize(const UNormalizer2* form, const std::u16string& s) {
    UChar out[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        unorm2_normalize(form, reinterpret_cast<const UChar*>(s.data()),
                         static_cast<int32_t>(s.size()), out, 16, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    return std::u16string(reinterpret_cast<const char16_t*>(out),
                          U_SUCCESS(status) ? length : 0);
  }

  test_support::Recoder decoder_{"UTF-16LE", "CP932"};
  const UNormalizer2* nfkc_ = nullptr;
  const UNormalizer2* nfd_ = nullptr;
};

TEST_F(WidthOracle, FullWidthFormsAreCompatibilityEquivalent) {
  // The system pairs these with look-alikes that are not their compatibility
  // forms: the yen sign for the backslash (the PC-98's JIS-Roman has ¥ at
  // 0x5C), typographic quotes and accents, angle brackets, and the spacing
  // sound marks.
  const std::u16string kLookAlikes[][2] = {
      {u"\"", u"\u201D"},     {u"'", u"\u00B4"},  {u"<", u"\u3008"},
      {u">", u"\u3009"},      {u"\\", u"\uFFE5"}, {u"\uFF9E", u"\u309B"},
      {u"\uFF9F", u"\u309C"},
  };
  for (int byte = 0; byte < 256; ++byte) {
    const Text half(1, static_cast<char>(byte));
    const Text full = ToFullWidth(half);
    if (full == half) {
      continue;
    }
    SCOPED_TRACE(byte);
    const std::u16string decoded = Decode(half);
    std::u16string want = Normalize(nfkc_, decoded);
    std::u16string got = Normalize(nfkc_, Decode(full));
    for (const auto& [look_alike, form] : kLookAlikes) {
      if (decoded == look_alike) {
        want = form;
        got = Decode(full);
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(WidthOracle, KanaLoseTheirSoundMarks) {
  // Half-width katakana has no small wa or ka, nor the archaic wi and we.
  const std::u16string kNoHalfWidthForm = u"ゎゐゑヮヰヱヵヶ";
  for (unsigned code = 0x829F; code <= 0x8396; ++code) {
    const Text full{static_cast<char>(code >> 8), static_cast<char>(code)};
    SCOPED_TRACE(code);
    const std::u16string decoded = Decode(full);
    if (decoded.empty()) {
      EXPECT_EQ(ToHalfWidth(full), full);
      continue;
    }
    if (kNoHalfWidthForm.find(decoded) != std::u16string::npos) {
      continue;
    }
    const Text half = ToHalfWidth(full);
    ASSERT_EQ(half.size(), 1u);
    char16_t katakana = decoded[0];
    if (katakana >= u'ぁ' && katakana <= u'ゖ') {
      katakana += u'ァ' - u'ぁ';
    }
    const char16_t base = Normalize(nfd_, std::u16string(1, katakana))[0];
    EXPECT_EQ(Normalize(nfkc_, Decode(half)), std::u16string(1, base));
  }
}

}  // namespace
}  // namespace shiftjis
