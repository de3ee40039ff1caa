#ifndef TESTS_SUPPORT_PASS_REFERENCE_H_
#define TESTS_SUPPORT_PASS_REFERENCE_H_

// A plain reading of the replacement rules, for the line pass's tests and
// its fuzz target to agree with.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// ReplaceAll as defined: find the first occurrence that begins on a
// character, reading from the start; replace it; go on with the rest as a
// text of its own (so its characters are read from its start again). Adds
// the occurrences replaced to `count` where given.
std::string ReferenceReplaceAll(const std::string& text,
                                const std::string& search,
                                const std::string& replacement,
                                std::uint64_t* count = nullptr);

// What the pass leaves in OKIKAERU.$$$: every line through every pair, or,
// when a text is over the limit as it is read or after any pair, the lines
// before it and `failed` set.
struct ReferenceResult {
  std::string written;
  bool failed = false;
  // The replacements each pair made (of no use when failed).
  std::vector<std::uint64_t> counts;
};

ReferenceResult ReferencePassResult(
    const std::string& file, const std::vector<std::string>& searches,
    const std::vector<std::string>& replacements);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PASS_REFERENCE_H_
