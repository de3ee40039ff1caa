#include "utility/sequential_pass.h"

#include <string_view>

#include "dos/file_services.h"
#include "error/error.h"
#include "utility/fields.h"
#include "utility/line_ends.h"
#include "utility/run_values.h"

namespace utility {
namespace {

// The next block of whole lines from the target; the last line may lack
// its line end. Raises 5 when a full block holds no line end.
std::string_view NextBlock(std::size_t most) {
  std::string_view view = dos::PeekInput(kInputFile, kLeastBlock);
  // Whole lines only; the rest waits for the next block.
  std::string_view block = view.substr(0, most);
  std::size_t last_lf = block.rfind('\n');
  if (last_lf != std::string_view::npos) {
    return block.substr(0, last_lf + 1);
  }
  CheckLength(view.size());  // no line end in a full block: too long
  return view;               // the last line, without a line end
}

}  // namespace

void SequentialPass(BlockRewriter& pass, std::size_t most_block,
                    EncodingGuess& guess) {
  while (!AtFileEnd(kInputFile)) {
    std::string_view block = NextBlock(most_block);
    guess.Feed(block);
    if (pass.WholeLines()) {
      std::string_view rewritten;
      bool at_once = true;
      try {
        rewritten = pass.Rewrite(block);
      } catch (const error::Error&) {
        at_once = false;
      }
      if (at_once) {
        dos::Write(kOutputFile, rewritten);
        pass.KeepCounts();
      } else {
        // Again line by line, which writes the lines before one that
        // fails and then raises its error, and holds a line at a time.
        pass.WriteLineByLine(block);
      }
    } else {
      pass.WriteLineByLine(block);
    }
    dos::ConsumeInput(kInputFile, block.size());
  }
}

}  // namespace utility
