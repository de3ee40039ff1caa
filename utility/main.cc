// okikaeru: rewrites a Shift JIS text file through search/replacement pairs
// and keeps the old text in OKIKAERU.ORG.

#include <clocale>
#include <cstdio>
#include <memory>

#include "platform/console.h"
#include "platform/posix/command_line.h"
#include "platform/posix/host_console.h"
#include "utility/run_driver.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    std::unique_ptr<platform::ConsoleDevice> console =
        platform::posix::OpenHostConsole();
    platform::InstallConsole(console.get());
    platform::posix::SetCommandTailFromArguments(argc, argv);
    return utility::Run();
  } catch (...) {
    // Nothing of the run could report this one: the console itself failed.
    std::fputs("okikaeru: the console could not be used\n", stderr);
    return 255;
  }
}
