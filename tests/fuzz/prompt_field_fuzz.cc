// PromptField over arbitrary console lines.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc98/console.h"
#include "shiftjis/text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_console.h"
#include "utility/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  test_support::ScriptedConsole console;
  pc98::InstallConsole(&console);
  const std::string input = fuzz::Bytes(data, size);
  std::size_t longest = 0;
  for (std::size_t at = 0; at <= input.size();) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) {
      end = input.size();
    }
    console.QueueLine(input.substr(at, end - at));
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  // Every line is answered: refused ones are asked again, and closed input
  // gives the empty text.
  for (int answers = 0; answers < 4; ++answers) {
    shiftjis::Text field = utility::PromptField("?");
    fuzz::Check(field.size() <= longest, "a field longer than its line");
  }
  pc98::InstallConsole(nullptr);
  return 0;
}
