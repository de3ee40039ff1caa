// The character-wise operations over a text of the largest size, half single
// bytes and half double-byte characters.

#include <benchmark/benchmark.h>

#include "shiftjis/text.h"

namespace shiftjis {
namespace {

// 32,767 bytes: a repeating mix of ASCII, half-width kana and kanji, ending
// in one single byte so the length is odd.
const Text& MixedText() {
  static const Text text = [] {
    const Text unit =
        "ab\x8A\xBF"
        "c\xB1\x82\xA0"
        "d\x88\x9F";  // 11 bytes
    Text built;
    while (built.size() + unit.size() <= kMaxTextLength - 1) {
      built += unit;
    }
    while (built.size() < kMaxTextLength) {
      built += 'z';
    }
    return built;
  }();
  return text;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(MixedText().size()));
}

void BM_CharCount(benchmark::State& state) {
  const Text& text = MixedText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharCount(text));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharCount);

void BM_CharMidMiddle(benchmark::State& state) {
  const Text& text = MixedText();
  const int middle = CharCount(text) / 2 - 500;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharMid(text, middle, 1000));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharMidMiddle);

void BM_CharMidNearEnd(benchmark::State& state) {
  const Text& text = MixedText();
  const int last = CharCount(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharMid(text, last - 1, 1));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharMidNearEnd);

void BM_CharFindAbsent(benchmark::State& state) {
  const Text& text = MixedText();
  const Text pattern =
      "\x88\x9F"
      "e";  // its first byte is everywhere
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharFind(text, pattern));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharFindAbsent);

void BM_CharFindNearEnd(benchmark::State& state) {
  const Text& text = MixedText();
  const Text pattern = "zz";  // only in the tail
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharFind(text, pattern));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharFindNearEnd);

void BM_CharFindOnSecondBytes(benchmark::State& state) {
  // 0xA0 "d" is in every unit, its 0xA0 always a second byte: every byte
  // match is rejected and the character walk runs to the end.
  const Text& text = MixedText();
  const Text pattern =
      "\xA0"
      "d";
  for (auto _ : state) {
    benchmark::DoNotOptimize(CharFind(text, pattern));
  }
  SetBytes(state);
}
BENCHMARK(BM_CharFindOnSecondBytes);

}  // namespace
}  // namespace shiftjis
