// okikaeru: rewrites a Shift JIS text file through search/replacement pairs
// and keeps the old text in OKIKAERU.ORG.

#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include "dos/command_line.h"
#include "host/encoding.h"
#include "host/host_console.h"
#include "pc98/console.h"
#include "utility/options.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"
#include "utility/standard_error.h"
#include "utility/usage.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails as a full disk does, and is
  // reported, rather than killing the run.
  signal(SIGXFSZ, SIG_IGN);
  std::setlocale(LC_ALL, "");
  std::vector<char*> rest;
  const utility::Options options = utility::TakeLongOptions(argc, argv, &rest);
  // --help and --version are answered before the console takes the
  // terminal, so they leave the screen as it was and can be piped.
  if (options.help || options.version) {
    std::fputs(options.help ? host::ToHost(utility::kUsage).c_str()
                            : "okikaeru " OKIKAERU_VERSION "\n",
               stdout);
    // A full disk or a closed pipe must not pass for a shown text.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!options.unknown.empty()) {
    return utility::RefuseUnknownOptions(options);
  }
  int status;
  try {
    // A preview's standard output is the diff alone.
    std::unique_ptr<pc98::ConsoleDevice> console =
        host::OpenHostConsole(options.dry_run);
    pc98::InstallConsole(console.get());
    dos::SetCommandTailFromArguments(static_cast<int>(rest.size() - 1),
                                     rest.data());
    // A script's input is never read for the error report's answer: the
    // line it would take belongs to a later command.
    status = utility::Run(options, isatty(STDIN_FILENO) == 1);
    pc98::InstallConsole(nullptr);
  } catch (...) {
    // Nothing of the run could report this one: the console itself failed.
    std::fputs("okikaeru: the console could not be used\n", stderr);
    return 255;
  }
  // The console has given the terminal back: these stand below its screen.
  for (const auto& line : utility::StandardErrorLines) {
    utility::SayOnStandardError(line);
  }
  return status;
}
