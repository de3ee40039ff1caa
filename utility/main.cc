// okikaeru: rewrites a Shift JIS text file through search/replacement pairs
// and keeps the old text in OKIKAERU.ORG.

#include <signal.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string_view>

#include "dos/command_line.h"
#include "host/encoding.h"
#include "host/host_console.h"
#include "pc98/console.h"
#include "utility/run_driver.h"
#include "utility/usage.h"

namespace {

// --help and --version are answered before the console takes the terminal,
// so they leave the screen as it was and can be piped.
bool AnswersInformationRequest(int argc, char** argv) {
  if (argc < 2) {
    return false;
  }
  std::string_view word = argv[1];
  if (word == "--help" || word == "-h" || word == "/?") {
    std::fputs(host::ToHost(utility::kUsage).c_str(), stdout);
  } else if (word == "--version") {
    std::fputs("okikaeru " OKIKAERU_VERSION "\n", stdout);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and is
  // reported, rather than killing the run.
  signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_ALL, "");
  if (AnswersInformationRequest(argc, argv)) {
    // A full disk or a closed pipe must not pass for a shown text.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  try {
    std::unique_ptr<pc98::ConsoleDevice> console = host::OpenHostConsole();
    pc98::InstallConsole(console.get());
    dos::SetCommandTailFromArguments(argc, argv);
    return utility::Run();
  } catch (...) {
    // Nothing of the run could report this one: the console itself failed.
    std::fputs("okikaeru: the console could not be used\n", stderr);
    return 255;
  }
}
