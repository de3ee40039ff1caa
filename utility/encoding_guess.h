#ifndef UTILITY_ENCODING_GUESS_H_
#define UTILITY_ENCODING_GUESS_H_

// Whether a file the utility reads as Shift JIS is evidently in another
// encoding, decided on the whole of it. Short Shift JIS texts are often
// valid UTF-8 or EUC-JP by chance (the half-width pair ﾂｧ is C2 A7, and
// two half-width kana are an EUC-JP character), so only strong evidence
// counts: UTF-8 that is valid throughout and holds a real number of
// multi-byte characters (a two-byte one counts one, a longer one four, and
// eight are needed), or bytes that cannot be Shift JIS and are valid
// EUC-JP. Anything else, plain ASCII and bytes valid in none of the three
// among it, is Shift JIS.

#include <cstdint>
#include <string_view>

namespace utility {

enum class Encoding { kShiftJis, kUtf8, kEucJp };

// A reading of one file's bytes in order, a block at a time, in all three
// encodings at once. A character split between two blocks is read as if
// the blocks were one.
//   EncodingGuess guess;
//   guess.Feed("\xE7\xBD\xAE");  guess.Feed("\xE6\x8F\x9B");  // 置換
class EncodingGuess {
 public:
  // Reads the next bytes of the file. Raises nothing.
  void Feed(std::string_view bytes);

  // Takes on the reading of the bytes that follow this one's, read by
  // `later` from its own start. Exact where this one's bytes end at a
  // character's end in every encoding still in question: after an LF,
  // which is never inside a character of any of the three.
  void Join(const EncodingGuess& later);

  // True when no byte fed from here on can make the file anything but
  // Shift JIS: it is neither UTF-8 nor EUC-JP.
  bool Settled() const;

  // What the bytes fed so far are, as a whole file; a character cut off
  // at the end counts as invalid.
  Encoding Result() const;

 private:
  // Where each reading is: at a character's end, failed for good, or
  // inside a character, as encoding_guess.cc numbers the states.
  std::uint8_t utf8_ = 0;
  std::uint8_t sjis_ = 0;
  std::uint8_t euc_ = 0;
  // The UTF-8 evidence so far: one for each character of two bytes begun,
  // four for each of three or four.
  std::uint64_t utf8_evidence_ = 0;
};

}  // namespace utility

#endif  // UTILITY_ENCODING_GUESS_H_
