/*
 * Checks how TakeLongOptions sorts a command line into known flags, unknown long words and
 * everything else. Take puts a program name in front, makes the call, and strips that name and the
 * closing null, so the tests compare plain words.
 */
#include "utility/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Taken {
  utility::Options options;
  std::vector<std::string> rest;
};

Taken Take(std::vector<std::string> words) {
  words.insert(words.begin(), "okikaeru");
  std::vector<char*> argv;
  // The reference matters: argv must point into words itself, not into a loop copy. The insert
  // comes first because it can move the strings.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  std::vector<char*> rest;
  Taken taken;
  taken.options = utility::TakeLongOptions(static_cast<int>(argv.size()),
                                           argv.data(), &rest);
  EXPECT_EQ(rest.front(), argv.front());
  EXPECT_EQ(rest.back(), nullptr);
  // Index 0 is the program name and the last entry is null, so {"okikaeru", "a.txt", null} yields
  // only "a.txt".
  for (std::size_t i = 1; i + 1 < rest.size(); ++i) {
    taken.rest.emplace_back(rest[i]);
  }
  return taken;
}

TEST(TakeLongOptions, FindsThemAnywhereAndLeavesTheOtherWordsInOrder) {
  Taken taken = Take({"/Fp.prs", "--dry-run", "a.txt", "--verbose",
                      "--any-encoding", "--frobnicate", "-x"});
  EXPECT_TRUE(taken.options.dry_run);
  EXPECT_TRUE(taken.options.verbose);
  EXPECT_TRUE(taken.options.any_encoding);
  EXPECT_FALSE(taken.options.help);
  // Only the double-dash word is reported as unknown; "-x" stays in rest.
  EXPECT_EQ(taken.options.unknown, std::vector<std::string>{"--frobnicate"});
  EXPECT_EQ(taken.rest, (std::vector<std::string>{"/Fp.prs", "a.txt", "-x"}));
}

TEST(TakeLongOptions, DoubleDashEndsThem) {
  Taken taken = Take({"--verbose", "--", "--dry-run", "a.txt"});
  EXPECT_TRUE(taken.options.verbose);
  EXPECT_FALSE(taken.options.dry_run);
  // The "--" itself is dropped.
  EXPECT_EQ(taken.rest, (std::vector<std::string>{"--dry-run", "a.txt"}));
}

TEST(TakeLongOptions, ShortHelpCountsOnlyAsTheFirstWord) {
  EXPECT_TRUE(Take({"-h"}).options.help);
  EXPECT_TRUE(Take({"/?"}).options.help);
  Taken later = Take({"a.txt", "-h"});
  EXPECT_FALSE(later.options.help);
  EXPECT_EQ(later.rest, (std::vector<std::string>{"a.txt", "-h"}));
  EXPECT_TRUE(Take({"a.txt", "--help"}).options.help);
}

}  // namespace
