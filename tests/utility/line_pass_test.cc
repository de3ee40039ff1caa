// The line pass against a plain reading of its rules, on random texts made
// to provoke them: lead bytes next to the bytes being searched for, lines
// ended by CR LF, by LF alone or not at all, a lone CR, and pairs that feed
// each other.

#include "utility/line_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "shiftjis/text.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_dir.h"
#include "utility/run_values.h"

namespace utility {
namespace {

// ReplaceAll as defined: find the first occurrence that begins on a
// character, reading from the start; replace it; go on with the rest as a
// text of its own.
std::string ReferenceReplaceAll(const std::string& text,
                                const std::string& search,
                                const std::string& replacement) {
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, search.size(), search) == 0) {
      return text.substr(0, at) + replacement +
             ReferenceReplaceAll(text.substr(at + search.size()), search,
                                 replacement);
    }
    at += shiftjis::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return text;
}

std::string ReferencePass(const std::string& file,
                          const std::vector<std::string>& searches,
                          const std::vector<std::string>& replacements) {
  std::string input = file.substr(0, file.find('\x1A'));
  std::string output;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t lf = input.find('\n', at);
    std::size_t end = lf == std::string::npos ? input.size() : lf;
    std::size_t content_end = end;
    if (lf != std::string::npos && end > at && input[end - 1] == '\r') {
      --content_end;
    }
    std::string text = input.substr(at, content_end - at);
    for (std::size_t k = 0; k < searches.size(); ++k) {
      text = ReferenceReplaceAll(text, searches[k], replacements[k]);
    }
    output += text + "\r\n";
    at = lf == std::string::npos ? input.size() : lf + 1;
  }
  return output;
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

// The pass over `file` with the pairs, as the program runs it.
std::string RunPass(const std::string& file,
                    const std::vector<std::string>& searches,
                    const std::vector<std::string>& replacements) {
  test_support::InTempDir dir;
  test_support::WriteFileBytes("TARGET", file);
  platform::CloseAllFiles();  // as the trap does after a raise
  ResetRunValues();
  TargetName = "TARGET";
  PairTable.SearchTexts = searches;
  PairTable.ReplacementTexts = replacements;
  LastPair = static_cast<int>(searches.size()) - 1;
  RunLinePass();
  return test_support::ReadFileBytes("OKIKAERU.$$$");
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
    ASSERT_EQ(RunPass(file, searches, replacements),
              ReferencePass(file, searches, replacements));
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
    ASSERT_EQ(RunPass(file, searches, replacements),
              ReferencePass(file, searches, replacements));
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

}  // namespace
}  // namespace utility
