#include "utility/refusals.h"

#include <string_view>

#include "dos/file_services.h"
#include "host/encoding.h"
#include "pc98/console.h"
#include "utility/run_driver.h"
#include "utility/standard_error.h"

namespace utility {
namespace {

using shiftjis::Text;

// The texts in Shift JIS, the UTF-8 form beside each.
// Shift JIS ではなく
constexpr char kNotShiftJisJa[] = "Shift JIS \x82\xC5\x82\xCD\x82\xC8\x82\xAD ";
// のようです（そのまま読むには --any-encoding）。
constexpr char kLooksLikeJa[] =
    " \x82\xCC\x82\xE6\x82\xA4\x82\xC5\x82\xB7\x81i\x82\xBB\x82\xCC\x82\xDC"
    "\x82\xDC\x93\xC7\x82\xDE\x82\xC9\x82\xCD --any-encoding\x81j\x81"
    "B";
// 変換するには:
constexpr char kConvertJa[] =
    "\x95\xCF\x8A\xB7\x82\xB7\x82\xE9\x82\xC9\x82\xCD: ";
// 組を読めませんでした。
constexpr char kNoPairJa[] =
    "\x91g\x82\xF0\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82"
    "\xBD\x81"
    "B";
// ファイルに何も書かれていません。
constexpr char kEmptyJa[] =
    "\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x89\xBD\x82\xE0\x8F\x91\x82\xA9\x82\xEA\x82\xC4\x82\xA2"
    "\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// 行末が LF だけです。組ファイルの行末は CR LF です。
constexpr char kLfLineEndsJa[] =
    "\x8Ds\x96\x96\x82\xAA LF \x82\xBE\x82\xAF\x82\xC5\x82\xB7\x81"
    "B\x91g\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8Ds\x96\x96\x82\xCD CR LF \x82\xC5\x82\xB7\x81"
    "B";
// 最初の検索文字列が空です。空の文字列で組は終わります。
constexpr char kEmptySearchJa[] =
    "\x8D\xC5\x8F\x89\x82\xCC\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xAA"
    "\x8B\xF3\x82\xC5\x82\xB7\x81"
    "B\x8B\xF3\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xC5\x91g\x82\xCD\x8FI\x82"
    "\xED\x82\xE8\x82\xDC\x82\xB7\x81"
    "B";
// 最初の検索文字列に置換後の文字列がありません。空の文字列で組は終わります。
constexpr char kNoReplacementJa[] =
    "\x8D\xC5\x8F\x89\x82\xCC\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xC9"
    "\x92u\x8A\xB7\x8C\xE3\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x82\xA0\x82"
    "\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\x8B\xF3\x82\xCC\x95\xB6\x8E\x9A\x97\xF1\x82\xC5\x91g\x82\xCD\x8FI\x82"
    "\xED\x82\xE8\x82\xDC\x82\xB7\x81"
    "B";

// The name the user's shell knows the file by: case and separators as on
// the disk, in Shift JIS like every text said.
Text HostName(const Text& name) {
  return host::FromHost(dos::HostPath(name));
}

[[noreturn]] void Refuse(const Text& line) {
  // After what the console has said, which a shared terminal shows first.
  pc98::Console().Flush();
  SayOnStandardError(line);
  EndRunWithStatus(2);
}

}  // namespace

Text ShellWord(const Text& word) {
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./"
      "+,:=@%-";
  const Text safe = !word.empty() && word[0] == '-' ? "./" + word : word;
  if (!safe.empty() && safe.find_first_not_of(kPlain) == Text::npos) {
    return safe;
  }
  // A quote byte is never the second byte of a double-byte character.
  Text quoted = "'";
  for (char c : safe) {
    quoted += c == '\'' ? Text("'\\''") : Text(1, c);
  }
  return quoted + "'";
}

Text BesideName(const Text& path, const char* tag) {
  // Neither a slash nor a dot is ever the second byte of a character.
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == Text::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == Text::npos || dot <= base) {
    return path + tag;
  }
  return path.substr(0, dot) + tag + path.substr(dot);
}

void RefuseEncoding(const Text& name, Encoding encoding) {
  const Text host_name = HostName(name);
  const Text from = encoding == Encoding::kUtf8 ? "UTF-8" : "EUC-JP";
  const Text command = "iconv -f " + from + " -t CP932 " +
                       ShellWord(host_name) + " > " +
                       ShellWord(BesideName(host_name, ".sjis"));
  if (JapaneseLocale()) {
    Refuse(host_name + ": " + kNotShiftJisJa + from + kLooksLikeJa +
           kConvertJa + command);
  }
  Refuse(host_name + ": looks like " + from +
         ", not Shift JIS (--any-encoding reads it as it is); convert it "
         "with: " +
         command);
}

void RefuseNoPair(const Text& name, NoPairCause cause) {
  const Text host_name = HostName(name);
  const bool japanese = JapaneseLocale();
  Text why;
  switch (cause) {
  case NoPairCause::kEmpty:
    why = japanese ? kEmptyJa : "the file holds no text";
    break;
  case NoPairCause::kLfLineEnds: {
    const Text command = "sed 's/\\r*$/\\r/' " + ShellWord(host_name) + " > " +
                         ShellWord(BesideName(host_name, ".crlf"));
    why = japanese ? kLfLineEndsJa + Text(kConvertJa) + command
                   : "its lines end in LF alone, and a pair file's lines end "
                     "in CR LF; convert it with: " +
                         command;
    break;
  }
  case NoPairCause::kEmptySearch:
    why = japanese ? kEmptySearchJa
                   : "the first search text is empty, and an empty text "
                     "ends the pairs";
    break;
  case NoPairCause::kNoReplacement:
    why = japanese ? kNoReplacementJa
                   : "the first search text has no replacement, and an "
                     "empty text ends the pairs";
    break;
  }
  Refuse(host_name + ": " + (japanese ? Text(kNoPairJa) : "no pair read: ") +
         why);
}

}  // namespace utility
