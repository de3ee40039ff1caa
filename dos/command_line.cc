#include "dos/command_line.h"

#include <string>

#include "dos/command_tail.h"
#include "host/encoding.h"

namespace dos {

// The shell has already removed its own quoting, so the words are joined
// as they are and the splitter sees the quotes the user meant for it. The
// tail is not cut to the 126 bytes of an MS-DOS tail: the splitter keeps at
// most 20 words anyway.
void SetCommandTailFromArguments(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      joined += ' ';
    }
    joined += argv[i];
  }
  SetCommandTail(host::FromHost(joined));
}

}  // namespace dos
