// SplitCommandLine over arbitrary command tails.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/command_tail.h"
#include "shiftjis/text.h"
#include "tests/fuzz/fuzz_support.h"
#include "toolbox/split_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string tail = fuzz::Bytes(data, size);
  dos::SetCommandTail(tail);
  toolbox::ResetSplitterForTest();
  std::size_t total = 0;
  for (int n = -1; n <= 22; ++n) {
    shiftjis::Text word = toolbox::SplitCommandLine(n);
    if (n < 1 || n > 20) {
      fuzz::Check(word.empty(), "a word outside 1 to 20");
    }
    total += word.size();
  }
  // A lone lead byte at the end takes the end marker (a NUL) as its second
  // byte, so the words may hold one byte more than the tail.
  fuzz::Check(total <= tail.size() + 1, "words longer than the tail");
  // The split is made once: a new tail changes nothing.
  dos::SetCommandTail("other words");
  shiftjis::Text again = toolbox::SplitCommandLine(1);
  dos::SetCommandTail(tail);
  toolbox::ResetSplitterForTest();
  fuzz::Check(again == toolbox::SplitCommandLine(1), "split read twice");
  return 0;
}
