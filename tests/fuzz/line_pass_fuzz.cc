// The line pass over arbitrary targets and pair sets, against a plain
// reading of the replacement rules: the same file when it succeeds, the
// lines before the failing one when a text is over the limit.
//
// Input: a byte with the number of pairs (1 to 8) and the length of the
// target's repeat; the pairs as texts of up to 40 bytes (search texts
// made non-empty; a byte may make a search text begin as the one before
// does); the rest is the target, in some inputs repeated so that it reaches
// past the pass's block borders. The target's size chooses how many
// threads the pass works on, how long its stretches are and whether it
// takes the plain path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_services.h"
#include "error/error.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/pass_reference.h"
#include "tests/support/temp_dir.h"
#include "utility/line_pass.h"
#include "utility/run_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::InScratchDirectory();
  fuzz::Reader in(data, size);
  const std::uint8_t shape = in.Byte();
  const int pair_count = 1 + shape % 8;
  std::vector<std::string> searches;
  std::vector<std::string> replacements;
  for (int k = 0; k < pair_count; ++k) {
    std::string search = in.Text(40);
    const std::uint8_t kin = in.Byte();
    if (!searches.empty() && kin % 4 == 0) {
      // Begins as the one before does.
      search = searches.back().substr(0, 1 + kin / 4 % 20) + search;
    }
    if (search.empty()) {
      search = "a";
    }
    searches.push_back(search);
    replacements.push_back(in.Text(40));
  }
  std::string target = in.Rest();
  // One input in eight repeated to about 200 to 600 KiB, past two or three
  // block borders.
  const std::size_t repeat =
      shape / 8 % 8 != 7 || target.empty()
          ? 1
          : (std::size_t{200} << 10) * (1 + shape / 64) / target.size() + 1;
  std::string file;
  for (std::size_t i = 0; i < repeat; ++i) {
    file += target;
  }

  test_support::WriteFileBytes("TARGET", file);
  dos::CloseAllFiles();
  utility::PairLists pairs;
  pairs.SearchTexts = searches;
  pairs.ReplacementTexts = replacements;
  // The pass as a run chooses it, on this thread alone, and on one and two
  // threads reading stretches of their own, some as short as they may be;
  // some inputs on the plain path, as on a processor without a vector unit.
  const utility::LinePassOptions options{
      .threads = static_cast<int>(file.size() % 4) - 1,
      .block_bytes = file.size() / 4 % 2 == 0 ? 0 : 32769 + file.size() % 4096,
      .vector_unit = file.size() / 8 % 2 == 0};
  bool failed = false;
  try {
    utility::LinePass("TARGET", pairs, pair_count - 1, options);
  } catch (const error::Error& raised) {
    fuzz::Check(raised.number() == error::kArgumentOutOfRange,
                "a number other than 5");
    failed = true;
  }
  dos::CloseAllFiles();
  const test_support::ReferenceResult expected =
      test_support::ReferencePassResult(file, searches, replacements);
  fuzz::Check(failed == expected.failed, "failed where the rules do not");
  fuzz::Check(test_support::ReadFileBytes("OKIKAERU.$$$") == expected.written,
              "OKIKAERU.$$$ not as the rules give it");
  return 0;
}
