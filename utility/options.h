#ifndef UTILITY_OPTIONS_H_
#define UTILITY_OPTIONS_H_

#include <string>
#include <vector>

namespace utility {

// What the long options of a command line ask for. A Linux user puts them
// anywhere among the words, so they are looked for in every word and taken
// out before the command tail is built; "--" ends them, and every word
// after it is a word of the tail.
struct Options {
  bool help = false;          // --help
  bool version = false;       // --version
  bool dry_run = false;       // --dry-run
  bool verbose = false;       // --verbose
  bool any_encoding = false;  // --any-encoding
  // The words that begin with "--" and are none of the above, as given.
  std::vector<std::string> unknown;
};

// Takes the long options out of argv[1] to argv[argc - 1]. What is left is
// argv[0] and the other words in their order, then a null pointer, in
// `rest`, which can stand for argc and argv. "-h" and "/?" as the first
// word ask for help as --help does.
Options TakeLongOptions(int argc, char** argv, std::vector<char*>* rest);

}  // namespace utility

#endif  // UTILITY_OPTIONS_H_
