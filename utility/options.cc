/*
 * Sorts the command line in one pass: known long options set flags, unknown ones are collected for
 * the caller to refuse, and the other words go on to rest.
 */
#include "utility/options.h"

#include <string_view>

namespace utility {

Options TakeLongOptions(int argc, char** argv, std::vector<char*>* rest) {
  Options options;
  rest->clear();
  rest->push_back(argv[0]);
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (ended || word.substr(0, 2) != "--") {
      if (i == 1 && (word == "-h" || word == "/?")) {
        options.help = true;
        continue;
      }
      rest->push_back(argv[i]);
    } else if (word == "--") {
      // The word itself is dropped, but a second one is kept: "-- a --" leaves a and --.
      ended = true;
    } else if (word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "--dry-run") {
      options.dry_run = true;
    } else if (word == "--verbose") {
      options.verbose = true;
    } else if (word == "--any-encoding") {
      options.any_encoding = true;
    } else {
      options.unknown.emplace_back(word);
    }
  }
  // Not counted in argc, which is therefore rest->size() - 1.
  rest->push_back(nullptr);
  return options;
}

}  // namespace utility
