#include "utility/encoding_guess.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "shiftjis/text.h"

namespace utility {
namespace {

// A Shift JIS text can pass for UTF-8 only where its bytes fall just so:
// a half-width kana from C2 to DF before one from A1 to BF makes a
// two-byte character (ﾂｧ is C2 A7), and a three-byte one needs a rare
// second-level kanji's lead byte with a second byte below C0. So a
// two-byte character counts once and a longer one four times, and eight
// are needed: two Japanese characters, or eight two-byte ones.
constexpr std::uint64_t kLeastUtf8Evidence = 8;

// The states every reading shares; the others are a reading's own.
constexpr std::uint8_t kAtEnd = 0;
constexpr std::uint8_t kFailed = 1;

// A reading as a table: the state after each byte, by state and byte.
template <std::size_t kStates>
using Transitions = std::array<std::array<std::uint8_t, 256>, kStates>;

// What a state takes: the bytes from `low` to `high` lead to `next`, and
// any other byte fails.
struct Expect {
  std::uint8_t low, high, next;
};

template <std::size_t kStates>
constexpr void SetExpect(Transitions<kStates>& table, int state,
                         Expect expect) {
  for (int byte = 0; byte < 256; ++byte) {
    table[state][byte] =
        byte >= expect.low && byte <= expect.high ? expect.next : kFailed;
  }
}

template <std::size_t kStates>
constexpr void SetRange(Transitions<kStates>& table, int state, int low,
                        int high, std::uint8_t next) {
  for (int byte = low; byte <= high; ++byte) {
    table[state][byte] = next;
  }
}

template <std::size_t kStates>
constexpr Transitions<kStates> Failing() {
  Transitions<kStates> table{};
  for (auto& row : table) {
    row.fill(kFailed);
  }
  return table;
}

// UTF-8: the second byte's range rules out the long forms of shorter
// characters, the surrogates and what lies past U+10FFFF.
enum : std::uint8_t {
  kUtf8Last1 = 2,  // one byte of 80 to BF to come
  kUtf8Last2,      // two
  kUtf8AfterE0,    // A0 to BF, then one
  kUtf8AfterED,    // 80 to 9F, then one
  kUtf8Last3,      // three of 80 to BF
  kUtf8AfterF0,    // 90 to BF, then two
  kUtf8AfterF4,    // 80 to 8F, then two
  kUtf8States
};

constexpr Transitions<kUtf8States> MakeUtf8() {
  auto table = Failing<kUtf8States>();
  SetRange(table, kAtEnd, 0x00, 0x7F, kAtEnd);
  SetRange(table, kAtEnd, 0xC2, 0xDF, kUtf8Last1);
  SetRange(table, kAtEnd, 0xE0, 0xE0, kUtf8AfterE0);
  SetRange(table, kAtEnd, 0xE1, 0xEC, kUtf8Last2);
  SetRange(table, kAtEnd, 0xED, 0xED, kUtf8AfterED);
  SetRange(table, kAtEnd, 0xEE, 0xEF, kUtf8Last2);
  SetRange(table, kAtEnd, 0xF0, 0xF0, kUtf8AfterF0);
  SetRange(table, kAtEnd, 0xF1, 0xF3, kUtf8Last3);
  SetRange(table, kAtEnd, 0xF4, 0xF4, kUtf8AfterF4);
  SetExpect(table, kUtf8Last1, {0x80, 0xBF, kAtEnd});
  SetExpect(table, kUtf8Last2, {0x80, 0xBF, kUtf8Last1});
  SetExpect(table, kUtf8AfterE0, {0xA0, 0xBF, kUtf8Last1});
  SetExpect(table, kUtf8AfterED, {0x80, 0x9F, kUtf8Last1});
  SetExpect(table, kUtf8Last3, {0x80, 0xBF, kUtf8Last2});
  SetExpect(table, kUtf8AfterF0, {0x90, 0xBF, kUtf8Last2});
  SetExpect(table, kUtf8AfterF4, {0x80, 0x8F, kUtf8Last2});
  return table;
}

// Shift JIS as CP932 lays it out: ASCII and the half-width kana alone,
// lead bytes 81 to 9F and E0 to FC, second bytes 40 to 7E and 80 to FC.
enum : std::uint8_t { kSjisSecond = 2, kSjisStates };

constexpr Transitions<kSjisStates> MakeShiftJis() {
  auto table = Failing<kSjisStates>();
  SetRange(table, kAtEnd, 0x00, 0x7F, kAtEnd);
  SetRange(table, kAtEnd, 0xA1, 0xDF, kAtEnd);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (shiftjis::IsLeadByte(static_cast<unsigned char>(byte))) {
      table[kAtEnd][byte] = kSjisSecond;
    }
  }
  SetRange(table, kSjisSecond, 0x40, 0x7E, kAtEnd);
  SetRange(table, kSjisSecond, 0x80, 0xFC, kAtEnd);
  return table;
}

// EUC-JP: JIS X 0208 in two bytes of A1 to FE, a half-width kana after
// 8E, JIS X 0212 in two bytes after 8F.
enum : std::uint8_t {
  kEucSecond = 2,  // A1 to FE
  kEucKana,        // A1 to DF
  kEuc0212,        // A1 to FE, then one more
  kEucStates
};

constexpr Transitions<kEucStates> MakeEucJp() {
  auto table = Failing<kEucStates>();
  SetRange(table, kAtEnd, 0x00, 0x7F, kAtEnd);
  SetRange(table, kAtEnd, 0xA1, 0xFE, kEucSecond);
  SetRange(table, kAtEnd, 0x8E, 0x8E, kEucKana);
  SetRange(table, kAtEnd, 0x8F, 0x8F, kEuc0212);
  SetExpect(table, kEucSecond, {0xA1, 0xFE, kAtEnd});
  SetExpect(table, kEucKana, {0xA1, 0xDF, kAtEnd});
  SetExpect(table, kEuc0212, {0xA1, 0xFE, kEucSecond});
  return table;
}

constexpr std::array<std::uint8_t, 256> MakeUtf8Weights() {
  std::array<std::uint8_t, 256> weights{};
  for (int byte = 0xC2; byte <= 0xDF; ++byte) {
    weights[byte] = 1;
  }
  for (int byte = 0xE0; byte <= 0xF4; ++byte) {
    weights[byte] = 4;
  }
  return weights;
}

// The tables packed for reading: for each byte, the next state of every
// state in six bits, each state kept as its place in that word (six times
// its number). A step is then a shift of a word that the byte alone
// chooses, which the processor can load before it knows the state.
using Packed = std::array<std::uint64_t, 256>;
constexpr int kStateBits = 6;

template <std::size_t kStates>
constexpr Packed Pack(const Transitions<kStates>& table) {
  static_assert(kStates * kStateBits <= 64);
  Packed packed{};
  for (std::size_t state = 0; state < kStates; ++state) {
    for (int byte = 0; byte < 256; ++byte) {
      packed[byte] |= std::uint64_t{table[state][byte]} * kStateBits
                      << (state * kStateBits);
    }
  }
  return packed;
}

constexpr Packed kUtf8Steps = Pack(MakeUtf8());
constexpr Packed kShiftJisSteps = Pack(MakeShiftJis());
constexpr Packed kEucJpSteps = Pack(MakeEucJp());
constexpr std::uint64_t kStateMask = (1 << kStateBits) - 1;
constexpr std::uint64_t kAtEndPlace = kAtEnd * kStateBits;
constexpr std::uint64_t kFailedPlace = kFailed * kStateBits;
// What a lead byte read at a character's end adds to the evidence.
constexpr std::array<std::uint8_t, 256> kUtf8Weights = MakeUtf8Weights();

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The first byte from `at` on that is not ASCII, or `end`: thirty-two
// bytes at a time while there are that many, then eight, then one.
const std::uint8_t* SkipAscii(const std::uint8_t* at, const std::uint8_t* end) {
  while (end - at >= 32) {
    std::uint64_t words[4];
    std::memcpy(words, at, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) {
      break;
    }
    at += 32;
  }
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if ((word & kHighBits) != 0) {
      break;
    }
    at += 8;
  }
  while (at < end && *at < 0x80) {
    ++at;
  }
  return at;
}

// The readings' states while bytes are fed.
struct States {
  std::uint64_t utf8;
  std::uint64_t sjis;
  std::uint64_t euc;
  std::uint64_t evidence;
};

// Bytes are read a round of sixteen at a time with no test between them,
// which in mixed text would be guessed wrong as often as they cost, and
// by the readings still in question alone: the text one of them reads
// to its end costs that one only.
constexpr std::ptrdiff_t kRound = 16;

template <bool kUtf8, bool kCount, bool kSjis, bool kEuc>
void ReadRound(const std::uint8_t*& at, const std::uint8_t* round_end,
               States& states) {
  States s = states;
  for (; at < round_end; ++at) {
    const std::uint8_t byte = *at;
    if constexpr (kCount) {
      s.evidence += s.utf8 == kAtEndPlace ? kUtf8Weights[byte] : 0;
    }
    if constexpr (kUtf8) {
      s.utf8 = kUtf8Steps[byte] >> s.utf8 & kStateMask;
    }
    if constexpr (kSjis) {
      s.sjis = kShiftJisSteps[byte] >> s.sjis & kStateMask;
    }
    if constexpr (kEuc) {
      s.euc = kEucJpSteps[byte] >> s.euc & kStateMask;
    }
  }
  states = s;
}

// A round by the readings in question: UTF-8, with its evidence still
// counted, Shift JIS, EUC-JP, one bit each from the highest down.
using Round = void (*)(const std::uint8_t*&, const std::uint8_t*, States&);
template <int kLive>
constexpr Round kRoundFor = ReadRound<(kLive & 8) != 0, (kLive & 4) != 0,
                                      (kLive & 2) != 0, (kLive & 1) != 0>;
constexpr Round kRounds[16] = {
    kRoundFor<0>,  kRoundFor<1>,  kRoundFor<2>,  kRoundFor<3>,
    kRoundFor<4>,  kRoundFor<5>,  kRoundFor<6>,  kRoundFor<7>,
    kRoundFor<8>,  kRoundFor<9>,  kRoundFor<10>, kRoundFor<11>,
    kRoundFor<12>, kRoundFor<13>, kRoundFor<14>, kRoundFor<15>,
};

}  // namespace

void EncodingGuess::Feed(std::string_view bytes) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* const end = at + bytes.size();
  // In locals, which no byte read can alias.
  States states = {utf8_, sjis_, euc_, utf8_evidence_};
  while (at < end) {
    // Shift JIS is in question only while EUC-JP may be the answer.
    if (states.euc == kFailedPlace) {
      if (states.utf8 == kFailedPlace) {
        break;  // Shift JIS, whatever follows
      }
      states.sjis = kFailedPlace;
    }
    // Between characters in every reading (or failed), an ASCII byte is a
    // character of its own in all three and changes nothing; inside one
    // it may be the second byte of a Shift JIS character.
    if ((states.utf8 | states.sjis | states.euc) <= kFailedPlace) {
      at = SkipAscii(at, end);
    }
    const std::uint8_t* const round_end = at + std::min(kRound, end - at);
    const bool utf8 = states.utf8 != kFailedPlace;
    const int live =
        utf8 << 3 | (utf8 && states.evidence < kLeastUtf8Evidence) << 2 |
        (states.sjis != kFailedPlace) << 1 | (states.euc != kFailedPlace);
    kRounds[live](at, round_end, states);
  }
  utf8_ = static_cast<std::uint8_t>(states.utf8);
  sjis_ = static_cast<std::uint8_t>(states.sjis);
  euc_ = static_cast<std::uint8_t>(states.euc);
  utf8_evidence_ = states.evidence;
}

void EncodingGuess::Join(const EncodingGuess& later) {
  for (auto [state, next] :
       {std::pair{&utf8_, later.utf8_}, std::pair{&sjis_, later.sjis_},
        std::pair{&euc_, later.euc_}}) {
    if (*state != kFailedPlace) {
      *state = next;
    }
  }
  utf8_evidence_ += later.utf8_evidence_;
}

bool EncodingGuess::Settled() const {
  return utf8_ == kFailedPlace && euc_ == kFailedPlace;
}

Encoding EncodingGuess::Result() const {
  if (utf8_ == kAtEndPlace && utf8_evidence_ >= kLeastUtf8Evidence) {
    return Encoding::kUtf8;
  }
  if (sjis_ != kAtEndPlace && euc_ == kAtEndPlace) {
    return Encoding::kEucJp;
  }
  return Encoding::kShiftJis;
}

}  // namespace utility
