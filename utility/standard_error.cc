/*
 * Reads the language of messages from the environment and writes single prefixed lines to standard
 * error in the host's encoding.
 */
#include "utility/standard_error.h"

#include <cstdio>
#include <cstdlib>

#include "host/encoding.h"

namespace utility {

bool JapaneseLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next name is tried.
    if (value != nullptr && *value != '\0') {
      return std::string_view(value).substr(0, 2) == "ja";
    }
  }
  return false;
}

void SayOnStandardError(std::string_view sjis_line) {
  std::string line = "okikaeru: " + host::ToHost(sjis_line, "?") + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace utility
