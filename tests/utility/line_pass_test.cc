// The line pass against a plain reading of its rules, on random texts made
// to provoke them: lead bytes next to the bytes being searched for, lines
// ended by CR LF, by LF alone or not at all, a lone CR, and pairs that feed
// each other.

#include "utility/line_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "tests/support/expect_raises.h"
#include "tests/support/pass_reference.h"
#include "tests/support/temp_dir.h"
#include "utility/line_ends.h"
#include "utility/pair_plan.h"
#include "utility/run_values.h"

namespace utility {
namespace {

// The pass as its rules read; nothing when a text is over the limit as it
// is read or after any pair, and then `before` holds the lines written
// before that one. `counts` takes the replacements of each pair.
std::optional<std::string> ReferenceOutcome(
    const std::string& file, const std::vector<std::string>& searches,
    const std::vector<std::string>& replacements, std::string* before = nullptr,
    std::vector<std::uint64_t>* counts = nullptr) {
  test_support::ReferenceResult result =
      test_support::ReferencePassResult(file, searches, replacements);
  if (counts != nullptr) {
    *counts = result.counts;
  }
  if (result.failed) {
    if (before != nullptr) {
      *before = result.written;
    }
    return std::nullopt;
  }
  return result.written;
}

std::string ReferencePass(const std::string& file,
                          const std::vector<std::string>& searches,
                          const std::vector<std::string>& replacements) {
  return ReferenceOutcome(file, searches, replacements).value();
}

std::string RandomText(std::mt19937& random, std::size_t length) {
  // Few distinct bytes, so that occurrences and interactions are common:
  // a, b, A, backslash, lead bytes 83 and 95, the second byte 41 of ア.
  static const char kBytes[] = {'a', 'b', 'A', '\\', '\x83', '\x95', ' '};
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  for (std::size_t i = 0; i < length; ++i) {
    text += kBytes[pick(random)];
  }
  return text;
}

// The target and the pairs of a pass, in the current directory.
void PreparePass(const std::string& file,
                 const std::vector<std::string>& searches,
                 const std::vector<std::string>& replacements) {
  test_support::WriteFileBytes("TARGET", file);
  dos::CloseAllFiles();  // as the trap does after a raise
  ResetRunValues();
  TargetName = "TARGET";
  PairTable.SearchTexts = searches;
  PairTable.ReplacementTexts = replacements;
  LastPair = static_cast<int>(searches.size()) - 1;
}

// The pass over `file` with the pairs, as the program runs it; `counts`
// takes the replacements of each pair.
std::string RunPass(const std::string& file,
                    const std::vector<std::string>& searches,
                    const std::vector<std::string>& replacements,
                    std::vector<std::uint64_t>* counts = nullptr) {
  test_support::InTempDir dir;
  PreparePass(file, searches, replacements);
  std::vector<std::uint64_t> made = RunLinePass().counts;
  if (counts != nullptr) {
    *counts = made;
  }
  return test_support::ReadFileBytes("OKIKAERU.$$$");
}

// The pass agrees with the plain reading in what it writes and in what
// each pair replaced.
void ExpectAgreement(const std::string& file,
                     const std::vector<std::string>& searches,
                     const std::vector<std::string>& replacements) {
  std::vector<std::uint64_t> counts, expected_counts;
  ASSERT_EQ(
      RunPass(file, searches, replacements, &counts),
      ReferenceOutcome(file, searches, replacements, nullptr, &expected_counts)
          .value());
  ASSERT_EQ(counts, expected_counts);
}

TEST(RunLinePass, AgreesWithThePlainReading) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> small(0, 6);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> searches, replacements;
    int pairs = 1 + small(random) % 4;
    for (int k = 0; k < pairs; ++k) {
      searches.push_back(RandomText(random, 1 + small(random) % 3));
      replacements.push_back(RandomText(random, small(random) % 4));
    }
    if (round % 7 == 0) {
      // A pair text that holds a line end is matched line by line.
      replacements.back() += "\r";
    }
    std::string file;
    // Some files run over several blocks of the pass.
    int lines = round % 50 == 0 ? 40000 : small(random) * 3;
    static const char* kEnds[] = {"\r\n", "\n", "\r\n", "\r", "\r\n"};
    for (int i = 0; i < lines; ++i) {
      file += RandomText(random, small(random) * 4);
      file += kEnds[small(random) % 5];
    }
    file += RandomText(random, small(random) % 3);  // maybe no line end
    if (round % 10 == 0) {
      file +=
          "\x1A"
          "after the end\r\n";
    }
    SCOPED_TRACE(testing::PrintToString(file));
    SCOPED_TRACE(testing::PrintToString(searches) + " -> " +
                 testing::PrintToString(replacements));
    ExpectAgreement(file, searches, replacements);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Pairs made of whole characters, mostly unlike one another, so that many
// sets are applied several pairs in one reading, and some not: a search
// text that overlaps another, or a replacement that makes a later pair's
// search text, alone or with its neighbours. Long lines, so that the text
// is read thirty-two bytes at a time, and lead bytes strewn in the text
// before the bytes searched for.
TEST(RunLinePass, AgreesWithThePlainReadingForPairsOfWholeCharacters) {
  static const char* const kCharacters[] = {
      "a",        "b",        "c",        "A",        "\\",  "\x83\x41",
      "\x83\x5C", "\x95\x5C", "\x82\xA0", "\x81\x41", "\xB1"};
  std::mt19937 random(20261221);
  std::uniform_int_distribution<std::size_t> character(
      0, std::size(kCharacters) - 1);
  std::uniform_int_distribution<int> small(0, 6);
  auto word = [&](int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) {
      text += kCharacters[character(random)];
    }
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> searches, replacements;
    int pairs = 2 + small(random) % 5;
    for (int k = 0; k < pairs; ++k) {
      searches.push_back(word(1 + small(random) % 3));
      replacements.push_back(word(small(random) % 4));
    }
    std::string file;
    int lines = round % 50 == 0 ? 20000 : small(random) * 5;
    for (int i = 0; i < lines; ++i) {
      for (int w = small(random) * 4; w > 0; --w) {
        file += small(random) == 0 ? "\x83" : word(1 + small(random));
      }
      file += i % 9 == 0 ? "\n" : "\r\n";
    }
    SCOPED_TRACE(testing::PrintToString(searches) + " -> " +
                 testing::PrintToString(replacements));
    ExpectAgreement(file, searches, replacements);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// A line may pass the limit after one pair and come back under it after a
// later one: that is still too long, however the pairs are applied.
TEST(RunLinePass, LimitAfterEveryPair) {
  const std::string near(32760, 'x');
  struct Case {
    std::string line;
    std::vector<std::string> searches, replacements;
    bool too_long;
  };
  const Case kCases[] = {
      {near + "aaaaaaa", {"a", "b"}, {"aa", "c"}, true},
      {near + "aabbbbb", {"a", "bbbbb"}, {"aa", "b"}, true},
      {near + "xaac", {"a", "c"}, {"aa", "cc"}, false},  // 32,767 after
      {near + "bbbbbaa", {"bbbbb", "a"}, {"b", "aa"}, false},
      // Pairs of one character, each making what the next looks for.
      {near + "aaaaaaa", {"a", "b"}, {"bb", ""}, true},
      {near + "xaaa", {"a", "b"}, {"bb", "c"}, false},  // 32,767 after
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line.substr(near.size()));
    std::string file = c.line + "\r\n";
    if (c.too_long) {
      EXPECT_RAISES(RunPass(file, c.searches, c.replacements),
                    error::kArgumentOutOfRange);
    } else {
      EXPECT_EQ(RunPass(file, c.searches, c.replacements),
                ReferencePass(file, c.searches, c.replacements));
    }
  }
}

// The space that the one-reading stages divide, against the plain reading:
// search texts of 1 to 24 bytes (often 15, 16 or 17) that share first
// bytes, share prefixes, hold one another, overlap one another or cut a
// double-byte character in half; 1 to 20 pairs whose replacements make,
// break or are empty; targets over several blocks with lines across their
// borders, lines near the text limit, CR LF, LF alone, mixed and lone CRs.
// OKIKAERU_AGREEMENT_ROUNDS runs more rounds, OKIKAERU_AGREEMENT_SEED
// another seed.
class PairSetMaker {
 public:
  explicit PairSetMaker(std::mt19937& random) : random_(random) {
    // clang-format off
    static const char* const kPool[] = {
        "a", "b", "c", "d", "e", "A", "\\", " ",
        "\x83\x41", "\x83\x61", "\x83\x5C", "\x95\x5C", "\x82\x62",
        "\x88\x61", "\x8A\x5C", "\x83\x63"};
    // clang-format on
    // A few characters make occurrences and overlaps common; more of them
    // let many pairs share a reading.
    std::vector<std::string> pool(std::begin(kPool), std::end(kPool));
    std::shuffle(pool.begin(), pool.end(), random_);
    pool.resize(Pick(0, 3) == 0 ? Pick(3, 5) : Pick(6, pool.size()));
    alphabet_ = pool;
  }

  std::size_t Pick(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random_);
  }

  std::string Fresh(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
      text += alphabet_[Pick(0, alphabet_.size() - 1)];
    }
    return text;
  }

  // `bytes` long, or a byte more where it ends in a double-byte character,
  // unless cut there.
  std::string Sized(std::string text, std::size_t bytes) {
    text += Fresh(bytes > text.size() ? bytes - text.size() : 0);
    if (text.size() > bytes && Pick(0, 2) == 0) {
      text.resize(bytes);
    }
    return text;
  }

  std::size_t SearchLength() {
    switch (Pick(0, 9)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return Pick(1, 4);
    case 5:
    case 6:
      return Pick(5, 14);
    case 7:
    case 8:
      return Pick(15, 17);
    default:
      return Pick(18, 24);
    }
  }

  void Make(std::size_t pairs) {
    searches.clear();
    replacements.clear();
    for (std::size_t k = 0; k < pairs; ++k) {
      const std::size_t length = SearchLength();
      std::string search;
      if (k > 0 && Pick(0, 2) != 0) {
        const std::string& other = searches[Pick(0, k - 1)];
        switch (Pick(0, 4)) {
        case 0:  // the same first bytes
          search = Sized(other.substr(0, Pick(1, 2)), length);
          break;
        case 1:  // a longer shared prefix, or the other whole
          search = Sized(other.substr(0, Pick(1, other.size())), length);
          break;
        case 2:  // a prefix of the other
          search = other.substr(0, Pick(1, other.size()));
          break;
        case 3:  // the other's end begins this one
          search = Sized(other.substr(Pick(0, other.size() - 1)), length);
          break;
        default:  // ends as the other begins
          search = Fresh(Pick(1, 3)) + other.substr(0, Pick(1, other.size()));
          break;
        }
      } else {
        search = Sized("", length);
      }
      searches.push_back(search.substr(0, 24));
    }
    for (std::size_t k = 0; k < pairs; ++k) {
      std::string replacement;
      const std::string& any = searches[Pick(0, pairs - 1)];
      switch (Pick(0, 7)) {
      case 0:
        break;  // empty: the neighbours may join into an occurrence
      case 1:   // makes a pair's search text, maybe a later one's
        replacement = Fresh(Pick(0, 2)) + any + Fresh(Pick(0, 1));
        break;
      case 2:  // a piece of one, to be made whole by the text around it
        replacement = any.substr(Pick(0, any.size() - 1), Pick(1, 3));
        break;
      case 3:  // as long as its search text
        replacement = Fresh(searches[k].size()).substr(0, searches[k].size());
        break;
      default:
        replacement = Fresh(Pick(1, 6));
        break;
      }
      replacements.push_back(replacement);
    }
    if (Pick(0, 5) == 0) {
      // Every replacement as long as its search text, of whole characters
      // where it can be: written over a copy of the text.
      for (std::size_t k = 0; k < pairs; ++k) {
        std::string& replacement = replacements[k];
        replacement.clear();
        while (replacement.size() < searches[k].size()) {
          const std::string& next = alphabet_[Pick(0, alphabet_.size() - 1)];
          replacement += replacement.size() + next.size() <= searches[k].size()
                             ? next
                             : "x";
        }
      }
    }
    if (Pick(0, 3) == 0) {
      // A run of pairs of one character each, read as one where they feed
      // one another: chains and cycles, a character looked for again,
      // replacements that hold their own search text, grow an image past
      // what one reading writes, vanish, or end on a lead byte.
      const std::size_t first = Pick(0, pairs - 1);
      for (std::size_t k = first, end = Pick(first + 1, pairs); k < end; ++k) {
        searches[k] = alphabet_[Pick(0, alphabet_.size() - 1)];
        switch (Pick(0, 11)) {
        case 0:
          replacements[k].clear();
          break;
        case 1:
          replacements[k] = Fresh(Pick(40, 140));
          break;
        case 2:
          replacements[k] = searches[k] + Fresh(Pick(1, 2));
          break;
        case 3:
          replacements[k] = Fresh(Pick(0, 2)) + "\x83";
          break;
        default:
          replacements[k] = Fresh(Pick(1, 3));
          break;
        }
      }
    }
  }

  // A line of about `bytes`, with the pairs' texts planted in it (often
  // first) and now and then a lone lead byte before them.
  std::string Line(std::size_t bytes) {
    std::string line;
    if (Pick(0, 2) == 0) {
      line = searches[Pick(0, searches.size() - 1)];  // at the very start
    }
    while (line.size() < bytes) {
      switch (Pick(0, 6)) {
      case 0:
        line += searches[Pick(0, searches.size() - 1)];
        break;
      case 1:
        line += replacements[Pick(0, replacements.size() - 1)];
        break;
      case 2:
        line += "\x83";
        break;
      default:
        line += Fresh(Pick(1, 6));
        break;
      }
    }
    return line;
  }

  std::vector<std::string> searches, replacements;

 private:
  std::mt19937& random_;
  std::vector<std::string> alphabet_;
};

// What the pass leaves: the rewritten text, or nothing when it raises 5;
// and what OKIKAERU.$$$ then holds.
struct Outcome {
  std::optional<std::string> output;
  std::string written;
  std::vector<std::uint64_t> counts;  // by pair, when it passed
};

Outcome PassOutcome(const std::string& file,
                    const std::vector<std::string>& searches,
                    const std::vector<std::string>& replacements, int threads,
                    std::size_t block, bool vector_unit = true) {
  test_support::InTempDir dir;
  PreparePass(file, searches, replacements);
  Outcome outcome;
  try {
    outcome.counts = LinePass(TargetName, PairTable, LastPair,
                              {.threads = threads,
                               .block_bytes = block,
                               .vector_unit = vector_unit})
                         .counts;
    outcome.output = test_support::ReadFileBytes("OKIKAERU.$$$");
  } catch (const error::Error& raised) {
    if (raised.number() != error::kArgumentOutOfRange) {
      throw;
    }
    dos::CloseAllFiles();
  }
  outcome.written = test_support::ReadFileBytes("OKIKAERU.$$$");
  return outcome;
}

// Where two outcomes first part, for a message that stays readable when
// the files are large.
std::string FirstDifference(const std::optional<std::string>& got,
                            const std::optional<std::string>& expected) {
  if (!got || !expected) {
    return got ? "passed, where a text is too long" : "raised 5";
  }
  std::size_t at = 0;
  while (at < got->size() && at < expected->size() &&
         (*got)[at] == (*expected)[at]) {
    ++at;
  }
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": got " +
         testing::PrintToString(got->substr(from, 80)) + ", expected " +
         testing::PrintToString(expected->substr(from, 80));
}

std::size_t FromEnvironment(const char* name, std::size_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::stoul(value) : otherwise;
}

// The rounds are dealt out in runs of consecutive rounds, each a test of its
// own so that they run side by side; a round draws from a generator seeded
// with the seed and its number, so it is the same in whichever run it falls.
constexpr std::size_t kAgreementRuns = 15;

class RunLinePassRounds : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RunLinePassRounds,
       AgreesWithThePlainReadingWhereverPairsMayShareAReading) {
  const std::size_t seed = FromEnvironment("OKIKAERU_AGREEMENT_SEED", 20261221);
  const std::size_t rounds = FromEnvironment("OKIKAERU_AGREEMENT_ROUNDS", 1500);
  const std::size_t run = GetParam();
  for (std::size_t round = rounds * run / kAgreementRuns;
       round < rounds * (run + 1) / kAgreementRuns; ++round) {
    std::seed_seq round_seed{static_cast<std::uint32_t>(seed),
                             static_cast<std::uint32_t>(round)};
    std::mt19937 random(round_seed);
    PairSetMaker maker(random);
    maker.Make(maker.Pick(0, 2) == 0 ? maker.Pick(1, 4) : maker.Pick(5, 20));
    if (maker.Pick(0, 15) == 0) {
      // A pair text holding a line end is matched line by line: a CR at
      // its end meets the CR of a CR LF in the file.
      static const char* const kLineEnds[] = {"\r", "\n", "\r\n"};
      const std::size_t k = maker.Pick(0, maker.searches.size() - 1);
      std::string& text =
          maker.Pick(0, 2) == 0 ? maker.replacements[k] : maker.searches[k];
      text.insert(
          maker.Pick(0, 1) == 0 ? text.size() : maker.Pick(0, text.size()),
          kLineEnds[maker.Pick(0, 2)]);
    }
    // Line ends: CR LF only, LF only, mixed, with lone CRs among them.
    const std::size_t ends = maker.Pick(0, 3);
    auto line_end = [&]() -> std::string {
      switch (ends) {
      case 0:
        return "\r\n";
      case 1:
        return "\n";
      case 2:
        return maker.Pick(0, 3) == 0 ? "\n" : "\r\n";
      default:
        return maker.Pick(0, 4) == 0 ? "\r" : "\r\n";
      }
    };
    std::string file;
    std::optional<std::size_t> shape_block;
    const std::size_t shape = maker.Pick(0, 59);
    if (shape == 0) {
      // Over several blocks, so lines run across the borders.
      while (file.size() < 600 * 1024) {
        file += maker.Line(maker.Pick(0, 3) == 0 ? maker.Pick(1000, 9000)
                                                 : maker.Pick(0, 200));
        file += line_end();
      }
    } else if (shape <= 8) {
      // Lines near the limit, which a pair may push over it.
      for (std::size_t n = maker.Pick(1, 3); n > 0; --n) {
        std::string line = maker.Line(32767 - maker.Pick(0, 40));
        line.resize(
            std::min<std::size_t>(line.size(), 32766 + maker.Pick(0, 2)));
        file += maker.Line(maker.Pick(0, 30)) + line_end() + line + line_end();
      }
    } else if (shape <= 10) {
      // The longest lines there are, beginning a byte before, at and a
      // byte after the last byte of a stretch as short as it may be: there
      // a stretch's first line begins at its last byte, or at the next.
      shape_block = 32769;
      for (std::size_t border : {1, 3}) {
        const std::size_t at = border * 32769 - 2 + maker.Pick(0, 2);
        while (file.size() + 400 < at) {
          file += maker.Line(maker.Pick(0, 90)) + line_end();
        }
        const std::string end = line_end();
        file += std::string(at - file.size() - end.size(), 'x') + end;
        std::string line = maker.Line(32767);
        line.resize(32767);
        file += line + line_end();
      }
      file += maker.Line(maker.Pick(0, 30)) + line_end();
    } else {
      for (std::size_t n = maker.Pick(0, 12); n > 0; --n) {
        file += maker.Line(maker.Pick(0, 90)) + line_end();
      }
      if (maker.Pick(0, 2) == 0) {
        file += maker.Line(maker.Pick(1, 20));  // no line end
      }
    }
    if (maker.Pick(0, 19) == 0) {
      // The text ends at a Ctrl-Z: after the lines, or anywhere in them.
      const std::size_t at =
          maker.Pick(0, 1) == 0 ? file.size() : maker.Pick(0, file.size());
      file.insert(at, "\x1A" + maker.Line(10) + "\r\n");
    }
    std::string before;  // what a failure leaves written
    std::vector<std::uint64_t> expected_counts;
    const auto expected = ReferenceOutcome(
        file, maker.searches, maker.replacements, &before, &expected_counts);
    // Blocks of the usual size, and as small as they may be, so that lines
    // near the limit and the lines around them meet block and stretch
    // borders and many are in flight; sometimes with the first border right
    // at a line start, or a byte to either side of one.
    std::size_t block = 0;
    switch (shape_block ? 4 : maker.Pick(0, 3)) {
    case 0:
    case 1:
      break;
    case 2:
      block = maker.Pick(32769, 70000);
      break;
    case 3: {
      const std::size_t lf = file.find('\n', maker.Pick(32769, 70000));
      block = lf == std::string::npos ? 0 : lf + maker.Pick(0, 2);
      break;
    }
    default:
      block = *shape_block;
      break;
    }
    // On the reading thread alone, and on one and on three threads that
    // each read stretches of their own; every other round also on the
    // plain path, as on a processor without a vector unit.
    for (int run = 0; run < (round % 2 == 0 ? 4 : 3); ++run) {
      const int threads = run == 0 ? 0 : run == 1 ? 1 : 3;
#if defined(__SANITIZE_THREAD__)
      // The thread checker has nothing to watch on the reading thread
      // alone; the other builds run it.
      if (threads == 0) {
        continue;
      }
#endif
      const bool vector_unit = run < 3;
      const Outcome got = PassOutcome(file, maker.searches, maker.replacements,
                                      threads, block, vector_unit);
      ASSERT_TRUE(got.output == expected)
          << "round " << round << " of seed " << seed << ", block " << block
          << ", " << threads << " threads"
          << (vector_unit ? ", " : " without the vector unit, ")
          << testing::PrintToString(maker.searches) << " -> "
          << testing::PrintToString(maker.replacements) << ", "
          << FirstDifference(got.output, expected);
      if (expected) {
        ASSERT_EQ(got.counts, expected_counts)
            << "round " << round << " of seed " << seed << ", block " << block
            << ", " << threads << " threads"
            << (vector_unit ? "" : " without the vector unit")
            << ": replacements by pair";
      }
      if (!expected) {
        // Every line before the one that fails, as the lines are read.
        ASSERT_TRUE(got.written == before)
            << "round " << round << ", " << threads
            << " threads: after a failure, "
            << FirstDifference(got.written, before);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeded, RunLinePassRounds,
                         ::testing::Range<std::size_t>(0, kAgreementRuns));

// Lists of hundreds and thousands of pairs, which one reading applies in
// stages of hundreds: search texts that share their first bytes (and so a
// key with others), that overlap themselves and one another (a later one
// beginning before an earlier one's occurrence, so that the pairs' order
// decides), and now and then a replacement that makes or breaks a later
// search text, or is empty, which ends a stage. The replacements are
// otherwise of characters no search text holds.
TEST(RunLinePass, AgreesWithThePlainReadingForLongPairLists) {
  // clang-format off
  static const char* const kSearched[] = {
      "a", "b", "c", "d", "A", "\\", "\x83\x41", "\x83\x5C", "\x95\x5C",
      "\x82\xA0", "\x88\x9F", "\x88\xA0", "\x8A\x5C", "\xE0\x41"};
  static const char* const kWritten[] = {"[", "]", "x", "\x8E\x9A", "\xB1"};
  // clang-format on
  std::mt19937 random(20261223);
  auto pick = [&](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  auto word = [&](const auto& from, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += from[pick(0, std::size(from) - 1)];
    }
    return text;
  };
  // Where each character of a text begins, and its end.
  auto characters = [](const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size();
         at +=
         shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1) {
      starts.push_back(at);
    }
    starts.push_back(text.size());
    return starts;
  };
  // Lists of any search texts, and of texts of two and three characters at
  // least, whose keys are longer and many more.
  // And chains of pairs of one character each, their replacements mostly
  // characters that other pairs look for; long ones too, which use up
  // what the plan keeps of them. And a list none of whose replacements
  // make or break a search text, which one stage of thousands reads.
  struct Round {
    std::size_t pairs, least;
    bool chain = false;
    bool wide = false;
    bool feeds = true;
  };
  for (const Round round :
       {Round{300, 1}, Round{1500, 1}, Round{4000, 2}, Round{3000, 3},
        Round{2000, 1, true}, Round{3000, 1, true, true},
        Round{2500, 1, false, false, false}}) {
    const std::size_t pairs = round.pairs;
    std::vector<std::string> searches, replacements;
    while (round.chain && searches.size() < pairs) {
      searches.push_back(word(kSearched, 1));
      switch (pick(0, 19)) {
      case 0:
        replacements.emplace_back();
        break;
      case 1:
        replacements.push_back(word(kWritten, 1));
        break;
      case 2:
        replacements.push_back(
            word(kSearched, round.wide ? pick(10, 60) : pick(2, 3)));
        break;
      case 3:
        replacements.push_back(word(kSearched, pick(2, 3)));
        break;
      default:
        replacements.push_back(word(kSearched, 1));
        break;
      }
    }
    while (searches.size() < pairs) {
      std::string search;
      const std::string& other =
          searches.empty() ? "a" : searches[pick(0, searches.size() - 1)];
      const std::vector<std::size_t> starts = characters(other);
      const std::size_t count = starts.size() - 1;  // of its characters
      switch (pick(0, 5)) {
      case 0:  // begins as another does, and goes on otherwise
        search =
            other.substr(0, starts[pick(1, std::min<std::size_t>(2, count))]) +
            word(kSearched, pick(1, 3));
        break;
      case 1:  // overlaps itself
        search = word(kSearched, pick(1, 2));
        search += search.substr(0, characters(search)[1]);
        break;
      case 2:  // ends as another begins
        search = word(kSearched, pick(1, 2)) +
                 other.substr(0, starts[pick(1, count)]);
        break;
      case 3:  // begins as another ends
        search = other.substr(starts[pick(0, count - 1)]) +
                 word(kSearched, pick(1, 2));
        break;
      default:
        search = word(kSearched, pick(1, 4));
        break;
      }
      if (pick(0, 99) == 0) {
        search = search.substr(1);  // may begin with a second byte
      }
      while (characters(search).size() <= round.least) {
        search += word(kSearched, 1);
      }
      searches.push_back(search);
    }
    std::vector<std::size_t> feeding;  // planted often in the text
    for (std::size_t k = replacements.size(); k < pairs; ++k) {
      std::string replacement = word(kWritten, pick(1, 4));
      // A pair soon after, in the same stage unless this one ends it.
      const std::string& later = searches[std::min(k + pick(1, 30), pairs - 1)];
      switch (round.feeds ? pick(0, 299) : 299) {
      case 0:  // holds a later search text
        replacement += later;
        feeding.push_back(k);
        break;
      case 1:  // ends as a later search text begins
        replacement += later.substr(0, characters(later)[1]);
        feeding.push_back(k);
        break;
      case 2:  // begins as a later search text ends
        replacement.insert(0, later.substr(*(characters(later).end() - 2)));
        feeding.push_back(k);
        break;
      case 3:  // joins its neighbours
        replacement.clear();
        feeding.push_back(k);
        break;
      default:
        break;
      }
      replacements.push_back(replacement);
    }
    std::string file;
    for (std::size_t line = 0; line < 600; ++line) {
      for (std::size_t piece = pick(0, 12); piece > 0; --piece) {
        switch (pick(0, 6)) {
        case 0:
        case 1:
          file += searches[pick(0, searches.size() - 1)];
          break;
        case 6:
          if (!feeding.empty()) {
            // Between the pieces of a later search text it may make.
            const std::size_t k = feeding[pick(0, feeding.size() - 1)];
            const std::string& later =
                searches[std::min(k + pick(1, 30), pairs - 1)];
            file += later.substr(0, *(characters(later).end() - 2)) +
                    searches[k] + later;
          }
          break;
        case 2:
          file += "\x83";
          break;
        case 3:
          file += word(kWritten, 1);
          break;
        default:
          file += word(kSearched, pick(1, 4));
          break;
        }
      }
      file += line % 7 == 0 ? "\n" : "\r\n";
    }
    std::vector<std::uint64_t> expected_counts;
    const std::optional<std::string> expected = ReferenceOutcome(
        file, searches, replacements, nullptr, &expected_counts);
    for (int threads : {0, 3}) {
#if defined(__SANITIZE_THREAD__)
      // Nothing for the thread checker to watch on the reading thread.
      if (threads == 0) {
        continue;
      }
#endif
      for (bool vector_unit : {true, false}) {
        const Outcome got =
            PassOutcome(file, searches, replacements, threads, 0, vector_unit);
        ASSERT_TRUE(got.output == expected)
            << pairs << " pairs, " << threads << " threads"
            << (vector_unit ? ": " : " without the vector unit: ")
            << FirstDifference(got.output, expected);
        if (expected) {
          ASSERT_EQ(got.counts, expected_counts)
              << pairs << " pairs, " << threads << " threads"
              << (vector_unit ? "" : " without the vector unit");
        }
      }
    }
  }
}

// Chains of pairs of several characters, each replacement making the next
// pair's search text, so that each pair begins a stage and the stages
// after the first are read together: the next text held whole, across the
// replacement's either edge, twice over, or not at all (the next pair then
// joins the stage); texts that overlap themselves or begin alike; bytes
// that are second bytes elsewhere.
TEST(RunLinePass, AgreesWithThePlainReadingForChainsOfLongerTexts) {
  static const char* const kCharacters[] = {
      "a", "b", "A", "\\", "\x83\x41", "\x95\x5C", "\x83\x5C"};
  std::mt19937 random(20261221);
  auto pick = [&](std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random);
  };
  auto word = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += kCharacters[pick(0, std::size(kCharacters) - 1)];
    }
    return text;
  };
  auto first_character = [](const std::string& text) {
    return text.substr(
        0, shiftjis::IsLeadByte(static_cast<unsigned char>(text[0])) ? 2 : 1);
  };
  auto last_character = [](const std::string& text) {
    std::size_t at = 0, last = 0;
    while (at < text.size()) {
      last = at;
      at += shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    }
    return text.substr(last);
  };
  int grouped = 0;
  for (int round = 0; round < 40; ++round) {
    const std::size_t pairs = round == 0 ? 1500 : pick(3, 40);
    std::vector<std::string> searches, replacements;
    std::string next = word(pick(2, 3));
    // The first round is a chain of texts of two kanji each, all apart and
    // longer than a group takes, each replacement the next text, with a
    // character before it now and then.
    for (std::size_t k = 0; round == 0 && k < pairs; ++k) {
      auto kanji = [](std::size_t n) {
        const std::size_t second = n % 188;  // 40 to FC, less 7F
        return std::string{static_cast<char>(0x88 + n / 188),
                           static_cast<char>(0x40 + second + (second >= 0x3F))};
      };
      searches.push_back(kanji(2 * k) + kanji(2 * k + 1));
      replacements.push_back((pick(0, 9) == 0 ? word(1) : "") +
                             kanji(2 * k + 2) + kanji(2 * k + 3));
    }
    for (std::size_t k = searches.size(); k < pairs; ++k) {
      const std::string search = next;
      switch (pick(0, 4)) {
      case 0:  // overlaps itself
        next = word(pick(1, 2));
        next += first_character(next);
        break;
      case 1:  // begins as this one does
        next = first_character(search) + word(pick(1, 2));
        break;
      case 2:  // begins this one, so occurs wherever it does
        next = search.substr(0, search.size() - last_character(search).size());
        if (next.size() == first_character(search).size()) {
          next += word(1);
        }
        break;
      default:
        next = word(pick(2, 3));
        break;
      }
      std::string replacement;
      switch (pick(0, 7)) {
      case 0:
        replacement = next;
        break;
      case 1:  // holds it
        replacement = word(1) + next + word(pick(0, 1));
        break;
      case 2:  // ends as it begins
        replacement = word(pick(1, 2)) + first_character(next);
        break;
      case 3:  // begins as it ends
        replacement = last_character(next) + word(pick(1, 2));
        break;
      case 4:  // twice, overlapping where it overlaps itself
        replacement = next + next;
        break;
      default:  // makes nothing: the next pair may share this one's stage
        replacement = word(pick(1, 3));
        break;
      }
      searches.push_back(search);
      replacements.push_back(replacement);
    }
    // Long enough for blocks of the least size to come one after another.
    std::string file;
    for (std::size_t line = 0; line < 1500; ++line) {
      for (std::size_t piece = pick(0, 10); piece > 0; --piece) {
        const std::size_t k = pick(0, pairs - 1);
        switch (pick(0, 5)) {
        case 0:
        case 1:
          file += searches[k];
          break;
        case 2:  // where the replacement will meet what stands beside it
          file += first_character(searches[k]) + searches[k] +
                  last_character(searches[k]);
          break;
        case 3:
          file += "\x83";
          break;
        default:
          file += word(pick(1, 3));
          break;
        }
      }
      file += "\r\n";
    }
    const PairLists lists{searches, replacements};
    const PairPlan plan(lists, static_cast<int>(pairs) - 1,
                        std::string_view(file).substr(0, kLeastBlock), true);
    grouped += !plan.groups().empty();
    std::vector<std::uint64_t> expected_counts;
    const std::optional<std::string> expected = ReferenceOutcome(
        file, searches, replacements, nullptr, &expected_counts);
    for (int threads : {0, 3}) {
      for (std::size_t block : {std::size_t{0}, kLeastBlock}) {
        for (bool vector_unit : {true, false}) {
          const Outcome got = PassOutcome(file, searches, replacements, threads,
                                          block, vector_unit);
          ASSERT_TRUE(got.output == expected)
              << "round " << round << ", " << threads << " threads, blocks of "
              << block << (vector_unit ? ": " : " without the vector unit: ")
              << FirstDifference(got.output, expected);
          if (expected) {
            ASSERT_EQ(got.counts, expected_counts) << "round " << round;
          }
        }
      }
    }
  }
  // The rounds read chains together, not only stage by stage.
  EXPECT_GE(grouped, 20);
}

// Pairs of one character that make one another's search texts, read in
// one: what each pair replaced is counted as if it had read the text
// after the pairs before it.
TEST(RunLinePass, CountsEachPairOfAChainOfCharacters) {
  struct Case {
    std::string line;
    std::vector<std::string> searches, replacements;
    std::string rewritten;
    std::vector<std::uint64_t> counts;
  };
  const Case kCases[] = {
      // no -> ga -> wo, all gathered into wo
      {"\x82\xCC\x82\xAA",
       {"\x82\xCC", "\x82\xAA"},
       {"\x82\xAA", "\x82\xF0"},
       "\x82\xF0\x82\xF0",
       {1, 2}},
      {"ab", {"a", "b"}, {"b", "a"}, "aa", {1, 2}},  // a cycle
      {"abc", {"a", "b"}, {"bb", ""}, "c", {1, 3}},  // grows, then gone
      {"aXa", {"a", "X", "a"}, {"X", "aa", "c"}, "cccccc", {2, 3, 6}},
      // a pair of more characters between them, which the chain feeds
      {"ab", {"a", "bb", "b"}, {"b", "x", "y"}, "x", {1, 1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const Outcome got =
        PassOutcome(c.line + "\r\n", c.searches, c.replacements, 0, 0);
    EXPECT_EQ(got.output, c.rewritten + "\r\n");
    EXPECT_EQ(got.counts, c.counts);
  }
}

// Short lines that each grow to many times their length, none too long:
// their blocks would grow far past what a block's rewriting holds, and go
// line by line instead, to the same text and counts.
TEST(RunLinePass, LinesThatGrowManyTimesOverAreRewrittenAll) {
  std::string file;
  for (int line = 0; line < 4000; ++line) {
    file += "aaxaa\r\n";
  }
  const std::vector<std::string> searches = {"a", "x"};
  const std::vector<std::string> replacements = {std::string(100, 'b'), "cc"};
  std::vector<std::uint64_t> expected_counts;
  const auto expected =
      ReferenceOutcome(file, searches, replacements, nullptr, &expected_counts);
  ASSERT_TRUE(expected);
  for (int threads : {0, 3}) {
    const Outcome got = PassOutcome(file, searches, replacements, threads, 0);
    EXPECT_TRUE(got.output == expected) << threads << " threads";
    EXPECT_EQ(got.counts, expected_counts) << threads << " threads";
  }
}

// A line that becomes too long ends the pass with 5, and OKIKAERU.$$$
// keeps every line before it, however its block was being rewritten.
TEST(RunLinePass, KeepsTheLinesBeforeAFailure) {
  const std::string file =
      "first a\r\nsecond a\n" + std::string(32766, 'x') + "a\r\nlast a\r\n";
  const std::vector<std::vector<std::string>> kPairSets[] = {
      {{"a"}, {"bb"}},               // one pair
      {{"a", "q"}, {"bb", "r"}},     // two in one reading
      {{"a", "q\n"}, {"bb", "r"}}};  // line by line
  for (const auto& pairs : kPairSets) {
    SCOPED_TRACE(testing::PrintToString(pairs));
    for (int threads : {0, 3}) {
      const Outcome outcome = PassOutcome(file, pairs[0], pairs[1], threads, 0);
      EXPECT_FALSE(outcome.output.has_value());
      EXPECT_EQ(outcome.written, "first bb\r\nsecond bb\r\n") << threads;
    }
  }
}

}  // namespace
}  // namespace utility
