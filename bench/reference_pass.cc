// reference_pass PAIRS TARGET OUTPUT [MEGABYTES]
//
// What the line pass leaves of TARGET with the pairs of the pair file
// PAIRS, by the plain reading of the rules the tests agree with, written
// to OUTPUT: for a check of okikaeru's result where a sed script of so
// many pairs would take hours. With MEGABYTES, only the lines that begin
// in that many first megabytes, whose results begin okikaeru's. The lines
// are shared out among the cores; a pair whose search text is nowhere in a
// line leaves it as it is, which is what spares the most time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pass_reference.h"

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "reference_pass: cannot read %s\n", path);
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pair file's lines two by two, up to an empty search text (the
// closing lines, where there are any).
void ReadPairs(const std::string& file, std::vector<std::string>& searches,
               std::vector<std::string>& replacements) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t lf = file.find('\n', at);
    std::size_t end = lf == std::string::npos ? file.size() : lf;
    std::size_t content = end > at && file[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(file.substr(at, content - at));
    at = end + 1;
  }
  for (std::size_t k = 0; k + 1 < lines.size() && !lines[k].empty(); k += 2) {
    searches.push_back(lines[k]);
    replacements.push_back(lines[k + 1]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr,
                 "usage: reference_pass PAIRS TARGET OUTPUT [MEGABYTES]\n");
    return 2;
  }
  std::vector<std::string> searches, replacements;
  ReadPairs(ReadAll(argv[1]), searches, replacements);
  std::string target = ReadAll(argv[2]);
  target = target.substr(0, target.find('\x1A'));
  if (argc == 5) {
    const std::size_t most = std::strtoull(argv[4], nullptr, 10) << 20;
    if (most < target.size()) {
      target.resize(target.rfind('\n', most) + 1);
    }
  }
  // Pieces of whole lines, one for each of many more jobs than cores.
  std::vector<std::size_t> borders{0};
  const std::size_t piece = std::max<std::size_t>(1, target.size() / 256);
  while (borders.back() < target.size()) {
    const std::size_t lf = target.find('\n', borders.back() + piece);
    borders.push_back(lf == std::string::npos ? target.size() : lf + 1);
  }
  std::vector<std::string> results(borders.size() - 1);
  std::size_t next = 0;
  std::mutex lock;
  auto work = [&] {
    for (;;) {
      std::size_t job;
      {
        std::lock_guard hold(lock);
        if (next == results.size()) {
          return;
        }
        job = next++;
      }
      std::string& out = results[job];
      for (std::size_t at = borders[job]; at < borders[job + 1];) {
        std::size_t lf = target.find('\n', at);
        std::size_t end = std::min(
            lf == std::string::npos ? target.size() : lf, borders[job + 1]);
        std::size_t content =
            lf != std::string::npos && end > at && target[end - 1] == '\r'
                ? end - 1
                : end;
        std::string text = target.substr(at, content - at);
        for (std::size_t k = 0; k < searches.size(); ++k) {
          if (text.find(searches[k]) != std::string::npos) {
            text = test_support::ReferenceReplaceAll(text, searches[k],
                                                     replacements[k]);
          }
        }
        out += text + "\r\n";
        at = end + 1;
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned n = std::max(1u, std::thread::hardware_concurrency()); n > 0;
       --n) {
    threads.emplace_back(work);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::ofstream out(argv[3], std::ios::binary);
  for (const std::string& result : results) {
    out << result;
  }
  return out.good() ? 0 : 1;
}
