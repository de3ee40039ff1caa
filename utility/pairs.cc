#include "utility/pairs.h"

#include <new>
#include <string>
#include <string_view>

#include "dos/file_services.h"
#include "error/error.h"
#include "pc98/console.h"
#include "utility/encoding_guess.h"
#include "utility/fields.h"
#include "utility/messages.h"
#include "utility/refusals.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr int kConsoleSlots = 21;
constexpr int kConsolePairLimit = 20;
// A pair list is at most 65,536 bytes of 4-byte entries, 0 to the count.
constexpr long kMostFilePairs = 65536 / 4 - 1;

void MakeTable(long slots) {
  try {
    PairTable.SearchTexts.assign(slots, Text());
    PairTable.ReplacementTexts.assign(slots, Text());
  } catch (const std::bad_alloc&) {
    error::Raise(error::kOutOfMemory);
  }
}

bool IsCancelKey(const Text& key) {
  return key == "N" || key == "n" || key == "\xD0";  // ﾐ is N in kana mode
}

Text WaitForKey() {
  Text key;
  while (key.empty()) {
    key = pc98::PollKey();
  }
  return key;
}

// What a first reading of the pair file shows, before its fields are read.
struct PairFileLook {
  Encoding encoding = Encoding::kShiftJis;
  bool empty = true;
  bool lone_lf = false;  // an LF without a CR before it
};

PairFileLook LookAtPairFile() {
  constexpr std::size_t kPiece = 64 * 1024;
  PairFileLook look;
  EncodingGuess guess;
  char before = '\0';
  dos::OpenInput(kInputFile, PairFileName);
  for (std::string_view bytes = dos::PeekInput(kInputFile, kPiece);
       !bytes.empty(); bytes = dos::PeekInput(kInputFile, kPiece)) {
    look.empty = false;
    guess.Feed(bytes);
    for (std::size_t lf = bytes.find('\n');
         !look.lone_lf && lf != std::string_view::npos;
         lf = bytes.find('\n', lf + 1)) {
      look.lone_lf = (lf == 0 ? before : bytes[lf - 1]) != '\r';
    }
    before = bytes.back();
    dos::ConsumeInput(kInputFile, bytes.size());
  }
  dos::Close(kInputFile);
  look.encoding = guess.Result();
  return look;
}

}  // namespace

Text SavedForm(const Text& text) {
  // A quoted field ends at its first double quote, so a text holding one
  // cannot be quoted; it is written as it is.
  if (!ReadsBackUnquoted(text) && text.find('"') == Text::npos) {
    return "\"" + text + "\"";
  }
  return text;
}

void EnterPairs(bool save) {
  MakeTable(kConsoleSlots);
  pc98::WriteLine(messages::kOpeningLine1);
  pc98::WriteLine(messages::kOpeningLine2);
  int slot = 0;
  while (slot < kConsolePairLimit) {
    // A pair that the end of input cuts short was never confirmed: the
    // entry ends with the pairs that were.
    Text search = PromptField(messages::kSearchPrompt);
    PairTable.SearchTexts[slot] = search;
    if (search.empty() || pc98::InputEnded()) {
      break;
    }
    Text replacement = PromptField(messages::kReplacementPrompt);
    PairTable.ReplacementTexts[slot] = replacement;
    if (pc98::InputEnded()) {
      break;
    }
    pc98::WriteLine("<" + search + messages::kShowPairMiddle + replacement +
                    messages::kShowPairEnd);
    pc98::WriteLine(messages::kConfirmLine);
    const Text key = WaitForKey();
    if (pc98::InputEnded()) {
      break;
    }
    if (IsCancelKey(key)) {
      pc98::WriteLine(messages::kCancelledLine);
    } else {
      ++slot;
    }
  }
  if (slot == 0) {
    EndRun();
  }
  LastPair = slot - 1;
  if (save) {
    SavePairs();
  }
}

void SavePairs() {
  // Whole or not at all: the old file stays until the new one is complete.
  dos::OpenReplacement(kOutputFile, kPairFileName);
  for (int i = 0; i <= LastPair; ++i) {
    WriteLine(kOutputFile, SavedForm(PairTable.SearchTexts[i]));
    WriteLine(kOutputFile, SavedForm(PairTable.ReplacementTexts[i]));
  }
  WriteLine(kOutputFile, "");
  WriteLine(kOutputFile, "");
  dos::Close(kOutputFile);
}

void LoadPairs(const Options& options) {
  pc98::WriteLine(PairFileName + messages::kLoadingSuffix);
  const PairFileLook look = LookAtPairFile();
  if (look.encoding != Encoding::kShiftJis && !options.any_encoding) {
    RefuseEncoding(PairFileName, look.encoding);
  }
  dos::OpenInput(kInputFile, PairFileName);
  long count = 0;
  while (!AtFileEnd(kInputFile)) {
    ReadField(kInputFile);
    if (AtFileEnd(kInputFile)) {
      break;
    }
    ReadField(kInputFile);
    ++count;
  }
  dos::Close(kInputFile);
  if (count > kMostFilePairs) {
    error::Raise(error::kSubscriptOutOfRange);
  }
  MakeTable(count + 1);

  dos::OpenInput(kInputFile, PairFileName);
  int slot = 0;
  NoPairCause cause = NoPairCause::kEmpty;
  while (!AtFileEnd(kInputFile)) {
    PairTable.SearchTexts[slot] = ReadField(kInputFile);
    if (shiftjis::TrimRight(PairTable.SearchTexts[slot]).empty()) {
      cause = NoPairCause::kEmptySearch;
      break;
    }
    cause = NoPairCause::kNoReplacement;
    if (AtFileEnd(kInputFile)) {
      break;
    }
    PairTable.ReplacementTexts[slot] = ReadField(kInputFile);
    if (shiftjis::TrimRight(PairTable.ReplacementTexts[slot]).empty()) {
      break;
    }
    ++slot;
  }
  dos::Close(kInputFile);
  if (slot == 0) {
    // Lines ended by LF alone are one field by the rules: where the file
    // has them, they are the likely cause.
    RefuseNoPair(PairFileName, look.empty     ? NoPairCause::kEmpty
                               : look.lone_lf ? NoPairCause::kLfLineEnds
                                              : cause);
  }
  LastPair = slot - 1;
}

}  // namespace utility
