/*
 * Looks error numbers up in the Japanese table of messages.h or the English one here.
 * ErrorTableText always takes the Japanese table, while ErrorMessage and InLocale ask
 * JapaneseLocale at each call. A number that Find does not know comes back as null, and the caller
 * then gives the undefined-error text.
 */
#include "utility/error_texts.h"

#include <string>

#include "utility/standard_error.h"

namespace utility {
namespace {

using shiftjis::Text;

// The message table's meanings in English, number for number.
constexpr messages::ErrorText kEnglishTexts[] = {
    {5, "argument out of range (ERR=5)"},
    {6, "overflow (ERR=6)"},
    {7, "out of memory (ERR=7)"},
    {9, "subscript out of range (ERR=9)"},
    {14, "out of text space (ERR=14)"},
    {53, "file not found (ERR=53)"},
    {57, "device I/O error (ERR=57)"},
    {61, "disk full (ERR=61)"},
    {62, "input past end of file (ERR=62)"},
    {64, "bad file name (ERR=64)"},
    {67, "too many files (ERR=67)"},
    {68, "device unavailable (ERR=68)"},
    {70, "write-protected or locked (ERR=70)"},
    {71, "disk not ready (ERR=71)"},
    {72, "disk media error (ERR=72)"},
    {75, "access denied (ERR=75)"},
    {76, "directory not found (ERR=76)"},
};

// The size is deduced from the table and the scan needs no order, so an entry can be added
// anywhere.
template <std::size_t kSize>
const char* Find(const messages::ErrorText (&table)[kSize], int number) {
  for (const auto& entry : table) {
    if (entry.number == number) {
      return entry.text;
    }
  }
  return nullptr;
}

}  // namespace

const char* ErrorTableText(int number) {
  const char* text = Find(messages::kErrorTexts, number);
  return text != nullptr ? text : messages::kUndefinedError;
}

Text ErrorMessage(int number) {
  const bool japanese = JapaneseLocale();
  const char* text = japanese ? Find(messages::kErrorTexts, number)
                              : Find(kEnglishTexts, number);
  if (text != nullptr) {
    return text;
  }
  if (!japanese) {
    return "undefined error (ERR=" + std::to_string(number) + ")";
  }
  // The table's "??" stands for a number it cannot know; a line on standard
  // error can give it.
  Text undefined = messages::kUndefinedError;
  undefined.replace(undefined.find("??"), 2, std::to_string(number));
  return undefined;
}

const char* InLocale(const messages::Bilingual& text) {
  return JapaneseLocale() ? text.japanese : text.english;
}

}  // namespace utility
