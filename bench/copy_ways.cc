// Ways of copying a file that the line pass could take for stretches no pair
// touches, timed on the file system of a directory: a write from memory the
// bytes were read into (as the pass does, having read them to scan them),
// pwrite from several threads, and copy_file_range, which moves the bytes
// in the kernel but still copies them once. Each way writes a new file, so
// every way pays for its pages. Two ways also read: piece by piece into
// memory, as the pass does, and from a mapping of the file, which copies
// nothing on the way in. Run on one core, they show what any rewriting
// costs before it looks at a byte.
//
// usage: copy_ways FILE DIR [ROUNDS]

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPiece = 128 * 1024;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void WriteAll(int fd, const char* bytes, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t done = pwrite(fd, bytes, size, at);
    if (done <= 0) {
      Fail("pwrite");
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
    at += done;
  }
}

struct Way {
  const char* name;
  std::function<void(int in, int out)> copy;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: copy_ways FILE DIR [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  const int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) {
    Fail(argv[1]);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // The bytes as the pass holds them once it has read them.
  std::unique_ptr<char[]> held(new char[size]);
  for (std::size_t at = 0; at < size;) {
    const ssize_t got =
        pread(in, held.get() + at, size - at, static_cast<off_t>(at));
    if (got <= 0) {
      Fail("pread");
    }
    at += static_cast<std::size_t>(got);
  }

  const Way ways[] = {
      {"write, one thread",
       [&](int, int out) {
         for (std::size_t at = 0; at < size; at += kPiece) {
           WriteAll(out, held.get() + at, std::min(kPiece, size - at),
                    static_cast<off_t>(at));
         }
       }},
      {"pwrite, four threads",
       [&](int, int out) {
         std::atomic<std::size_t> next{0};
         std::vector<std::thread> threads;
         for (int n = 0; n < 4; ++n) {
           threads.emplace_back([&] {
             for (std::size_t at; (at = next.fetch_add(kPiece)) < size;) {
               WriteAll(out, held.get() + at, std::min(kPiece, size - at),
                        static_cast<off_t>(at));
             }
           });
         }
         for (std::thread& thread : threads) {
           thread.join();
         }
       }},
      {"read, then write",
       [&](int from, int out) {
         std::unique_ptr<char[]> piece(new char[kPiece]);
         for (std::size_t at = 0; at < size; at += kPiece) {
           const std::size_t length = std::min(kPiece, size - at);
           if (pread(from, piece.get(), length, static_cast<off_t>(at)) !=
               static_cast<ssize_t>(length)) {
             Fail("pread");
           }
           WriteAll(out, piece.get(), length, static_cast<off_t>(at));
         }
       }},
      {"mapped, then write",
       [&](int from, int out) {
         for (std::size_t at = 0; at < size; at += kPiece) {
           const std::size_t length = std::min(kPiece, size - at);
           void* mapped =
               mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, from,
                    static_cast<off_t>(at));
           if (mapped == MAP_FAILED) {
             Fail("mmap");
           }
           WriteAll(out, static_cast<const char*>(mapped), length,
                    static_cast<off_t>(at));
           munmap(mapped, length);
         }
       }},
      {"copy_file_range",
       [&](int from, int out) {
         for (off_t at_in = 0, at_out = 0; at_in < static_cast<off_t>(size);) {
           const ssize_t done =
               copy_file_range(from, &at_in, out, &at_out,
                               size - static_cast<std::size_t>(at_in), 0);
           if (done <= 0) {
             Fail("copy_file_range");
           }
         }
       }},
  };

  const std::string out_name = std::string(argv[2]) + "/copy_ways.out";
  std::vector<std::vector<double>> times(std::size(ways));
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t w = 0; w < std::size(ways); ++w) {
      unlink(out_name.c_str());
      const int out = open(out_name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (out < 0) {
        Fail(out_name.c_str());
      }
      const auto start = std::chrono::steady_clock::now();
      ways[w].copy(in, out);
      const auto end = std::chrono::steady_clock::now();
      close(out);
      times[w].push_back(
          std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  unlink(out_name.c_str());
  std::printf("  %zu MB into %s, median of %d rounds:\n", size >> 20, argv[2],
              rounds);
  for (std::size_t w = 0; w < std::size(ways); ++w) {
    std::sort(times[w].begin(), times[w].end());
    std::printf("  %-22s %8.1f ms\n", ways[w].name,
                times[w][times[w].size() / 2]);
  }
  return 0;
}
