#ifndef UTILITY_ERROR_TEXTS_H_
#define UTILITY_ERROR_TEXTS_H_

// The texts of the error numbers, and the pick of a text's language for
// standard error.

#include "shiftjis/text.h"
#include "utility/messages.h"

namespace utility {

// The text of error `number` in the program's message table, in Shift JIS:
// "ファイルが見つかりません(ERR=53)" for 53, and
// "未定義のエラーが発生しました(ERR=??)" for a number the table lacks.
const char* ErrorTableText(int number);

// The message of error `number` for standard error, in the locale's
// language (JapaneseLocale): the table's text, or its English counterpart
// ("file not found (ERR=53)"); a number without a text gives the undefined
// error with the number in place of "??" ("undefined error (ERR=3)").
shiftjis::Text ErrorMessage(int number);

// The Japanese or the English text, as the locale's language asks.
const char* InLocale(const messages::Bilingual& text);

}  // namespace utility

#endif  // UTILITY_ERROR_TEXTS_H_
