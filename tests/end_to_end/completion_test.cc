// The bash completion of okikaeru, sourced into a real bash and asked as
// bash asks it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/posix/run_program.h"
#include "tests/support/temp_dir.h"
#include "utility/options.h"

namespace {

using ::testing::UnorderedElementsAreArray;

// What the completion offers for the words typed so far, the last one
// being completed.
std::vector<std::string> Complete(const std::vector<std::string>& words,
                                  const std::string& dir) {
  // Plays bash's part: the words go into COMP_WORDS, the index of the last into COMP_CWORD, then
  // the function is called and COMPREPLY printed one entry a line. Words stand in single quotes,
  // so none may hold one, and the list may not be empty, since its size less one is the index.
  std::string script = "source '" COMPLETION_PATH "'; COMP_WORDS=(";
  for (const std::string& word : words) {
    script += "'" + word + "' ";
  }
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
            "; _okikaeru; printf '%s\\n' \"${COMPREPLY[@]}\"";
  auto result = test_support::RunProgram({"/bin/bash", "-c", script}, "", dir);
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> offered;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // printf prints one empty line even when COMPREPLY is empty; dropping it lets no offers come
    // back as an empty list.
    if (!line.empty()) {
      offered.push_back(line);
    }
  }
  return offered;
}

TEST(Completion, OffersTheLongOptionsTheProgramKnows) {
  test_support::TempDir dir;
  const std::vector<std::string> offered =
      Complete({"okikaeru", "--"}, dir.path());
  EXPECT_THAT(offered,
              UnorderedElementsAreArray({"--help", "--version", "--dry-run",
                                         "--verbose", "--any-encoding", "--"}));
  for (std::string option : offered) {
    if (option == "--") {
      continue;
    }
    char* argv[] = {const_cast<char*>("okikaeru"), option.data()};
    std::vector<char*> rest;
    // Ties the completion's list to the program's own parser: an offered option that the parser
    // does not know fails here.
    EXPECT_TRUE(utility::TakeLongOptions(2, argv, &rest).unknown.empty())
        << option << " is offered but not known";
  }
  EXPECT_THAT(Complete({"okikaeru", "a.txt", "--dr"}, dir.path()),
              UnorderedElementsAreArray({"--dry-run"}));
}

TEST(Completion, OffersFilesForTheTargetAndRightAfterThePairFileSwitch) {
  test_support::TempDir dir;
  test_support::WriteFileBytes(dir.File("pairs.prs"), "");
  test_support::WriteFileBytes(dir.File("doc.txt"), "");
  // The switch letter stays part of the offered word, in the case it was typed.
  EXPECT_THAT(Complete({"okikaeru", "/Fpa"}, dir.path()),
              UnorderedElementsAreArray({"/Fpairs.prs"}));
  EXPECT_THAT(Complete({"okikaeru", "-fpa"}, dir.path()),
              UnorderedElementsAreArray({"-fpairs.prs"}));
  EXPECT_THAT(Complete({"okikaeru", "/Fpairs.prs", "d"}, dir.path()),
              UnorderedElementsAreArray({"doc.txt"}));
  // After -- the next word is no longer an option, and no file here begins with --, so nothing is
  // offered.
  EXPECT_THAT(Complete({"okikaeru", "--", "--"}, dir.path()),
              UnorderedElementsAreArray(std::vector<std::string>{}));
}

}  // namespace
