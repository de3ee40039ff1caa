// ReplaceAll and the line pass, in MB/s.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "utility/line_pass.h"
#include "utility/run_values.h"

namespace {

// A typical line: Japanese prose (Shift JIS) with some ASCII.
const std::string kLine =
    "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42"
    " The dog sat on the mat. \x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe"
    "\x96\xb3\x82\xa2\x81\x42 2026 \x94\x4e";

void BM_ReplaceAllTypicalLine(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(utility::ReplaceAll(kLine, "mat", "rug"));
  }
  state.SetBytesProcessed(state.iterations() * kLine.size());
}
BENCHMARK(BM_ReplaceAllTypicalLine);

void BM_ReplaceAllTypicalLineJapanese(benchmark::State& state) {
  const std::string cat = "\x94\x4c", dog = "\x8c\xa2";
  for (auto _ : state) {
    benchmark::DoNotOptimize(utility::ReplaceAll(kLine, cat, dog));
  }
  state.SetBytesProcessed(state.iterations() * kLine.size());
}
BENCHMARK(BM_ReplaceAllTypicalLineJapanese);

// The worst case: a longest line that is all occurrences stays linear.
void BM_ReplaceAllLineFullOfOccurrences(benchmark::State& state) {
  const std::string line(32767, 'a');
  for (auto _ : state) {
    benchmark::DoNotOptimize(utility::ReplaceAll(line, "a", "b"));
  }
  state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_ReplaceAllLineFullOfOccurrences);

// Also worst for the character walk: every candidate is a second byte.
void BM_ReplaceAllSecondBytesOnly(benchmark::State& state) {
  std::string line;
  while (line.size() + 2 <= 32767) {
    line += "\x83\x41";  // ア, whose second byte is A
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(utility::ReplaceAll(line, "A", "B"));
  }
  state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_ReplaceAllSecondBytesOnly);

// Worst for the character test: a line of lead bytes in which every
// candidate lies on a second byte (82 81 82 81 ..., looking for 81 82).
void BM_ReplaceAllLeadByteRun(benchmark::State& state) {
  std::string line;
  while (line.size() + 2 <= 32767) {
    line += "\x82\x81";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(utility::ReplaceAll(line, "\x81\x82", "x"));
  }
  state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_ReplaceAllLeadByteRun);

// The line pass over a 16 MB file of typical lines, 1 and 20 pairs, with
// the vector units and (second argument 0) without.
void BM_LinePass(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "okikaeru-bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  {
    std::ofstream out("TARGET.TXT", std::ios::binary);
    std::string block;
    for (int i = 0; i < 1000; ++i) {
      block += kLine + (i % 7 == 0 ? " cat" : "") + "\r\n";
    }
    for (std::size_t written = 0; written < (16u << 20);
         written += block.size()) {
      out << block;
    }
  }
  auto size = std::filesystem::file_size("TARGET.TXT");
  utility::PairLists pair_lists;
  int pairs = static_cast<int>(state.range(0));
  for (int i = 0; i < pairs; ++i) {
    pair_lists.SearchTexts.push_back(i == 0 ? std::string("cat")
                                            : "never" + std::to_string(i));
    pair_lists.ReplacementTexts.push_back("dog");
  }
  const utility::LinePassOptions options{.vector_unit = state.range(1) != 0};
  for (auto _ : state) {
    utility::LinePass("TARGET.TXT", pair_lists, pairs - 1, options);
  }
  state.SetBytesProcessed(state.iterations() * size);
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LinePass)
    ->Args({1, 1})
    ->Args({20, 1})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
