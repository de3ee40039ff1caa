// Splits its own command line with the toolbox and prints each word with its
// length in characters, in the locale's codeset:
//   consumer 'a"b c"' -x 日本語
// prints "1 AB C 4", "2 ^[X 2" and "3 日本語 3", one a line; a switch word
// shows its marker byte as "^[".

#include <clocale>
#include <cstdio>
#include <string>

#include "dos/command_line.h"
#include "host/encoding.h"
#include "shiftjis/text.h"
#include "toolbox/split_command_line.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  dos::SetCommandTailFromArguments(argc, argv);
  for (int n = 1;; ++n) {
    shiftjis::Text word = toolbox::SplitCommandLine(n);
    if (word.empty()) {
      break;
    }
    int characters = shiftjis::CharCount(word);
    if (word[0] == toolbox::kSwitchMarker) {
      word = "^[" + word.substr(1);
    }
    std::printf("%d %s %d\n", n, host::ToHost(word).c_str(), characters);
  }
  return 0;
}
