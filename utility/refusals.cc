#include "utility/refusals.h"

#include <string_view>

#include "dos/file_services.h"
#include "host/encoding.h"
#include "pc98/console.h"
#include "utility/error_texts.h"
#include "utility/run_driver.h"
#include "utility/standard_error.h"

namespace utility {
namespace {

using shiftjis::Text;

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
  Refuse(host_name + ": " + InLocale(messages::kLooksLikeBefore) + from +
         InLocale(messages::kLooksLikeAfter) + InLocale(messages::kConvert) +
         command);
}

void RefuseNoPair(const Text& name, NoPairCause cause) {
  const Text host_name = HostName(name);
  Text why;
  switch (cause) {
  case NoPairCause::kEmpty:
    why = InLocale(messages::kEmptyPairFile);
    break;
  case NoPairCause::kLfLineEnds:
    why = Text(InLocale(messages::kLfLineEnds)) + InLocale(messages::kConvert) +
          "sed 's/\\r*$/\\r/' " + ShellWord(host_name) + " > " +
          ShellWord(BesideName(host_name, ".crlf"));
    break;
  case NoPairCause::kEmptySearch:
    why = InLocale(messages::kEmptyFirstSearch);
    break;
  case NoPairCause::kNoReplacement:
    why = InLocale(messages::kNoFirstReplacement);
    break;
  }
  Refuse(host_name + ": " + InLocale(messages::kNoPair) + why);
}

}  // namespace utility
