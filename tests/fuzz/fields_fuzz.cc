// ReadField and LoadPairs over arbitrary pair files.

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/file_services.h"
#include "error/error.h"
#include "pc98/console.h"
#include "shiftjis/text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_dir.h"
#include "utility/fields.h"
#include "utility/pairs.h"
#include "utility/run_values.h"

// Feeds arbitrary bytes as a pair file first to ReadField, field by field, and then to LoadPairs,
// and aborts when a result or an error number falls outside what is allowed. Both passes read the
// same file, PAIRS, so the first must close it before the second starts. Console, run values and
// open files outlive a single input and are put back each time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::InScratchDirectory();
  static test_support::ScriptedConsole console;
  pc98::InstallConsole(&console);
  test_support::WriteFileBytes("PAIRS", fuzz::Bytes(data, size));

  // Every field, as the counting pass reads them.
  try {
    dos::OpenInput(1, "PAIRS");
    std::size_t fields = 0;
    while (!utility::AtFileEnd(1)) {
      shiftjis::Text field = utility::ReadField(1);
      fuzz::Check(field.size() <= shiftjis::kMaxTextLength, "field length");
      // Each field has to use up at least one byte, so there are at most `size` of them; this also
      // ends a loop that makes no progress.
      fuzz::Check(++fields <= size, "a field that reads no byte");
    }
  } catch (const error::Error& raised) {
    fuzz::Check(raised.number() == error::kInputPastEnd ||
                    raised.number() == error::kArgumentOutOfRange,
                "ReadField's numbers");
  }
  // Reached after an error too, when file 1 may still be open.
  dos::CloseAllFiles();

  // The table LoadPairs hands on.
  utility::ResetRunValues();
  utility::PairFileName = "PAIRS";
  try {
    utility::LoadPairs();
    const auto& table = utility::PairTable;
    // LastPair is an index: 0 means one pair, -1 none.
    fuzz::Check(utility::LastPair >= 0, "a table without pairs");
    for (int k = 0; k <= utility::LastPair; ++k) {
      fuzz::Check(!shiftjis::TrimRight(table.SearchTexts[k]).empty(),
                  "blank search text");
      fuzz::Check(!shiftjis::TrimRight(table.ReplacementTexts[k]).empty(),
                  "blank replacement from a file");
    }
  } catch (const error::Error& raised) {
    fuzz::Check(raised.number() == error::kInputPastEnd ||
                    raised.number() == error::kArgumentOutOfRange ||
                    raised.number() == error::kSubscriptOutOfRange,
                "LoadPairs' numbers");
  } catch (...) {
    // No pair: the run ended.
    fuzz::Check(utility::LastPair == -1, "ended with pairs");
  }
  dos::CloseAllFiles();
  console.TakeTranscript();
  return 0;
}
