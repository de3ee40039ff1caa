// A small program for the real-terminal tests: it opens the host console,
// draws a fixed screen and then runs the steps named on its command line,
// reporting what it saw into files of a directory:
//   console_probe DIR STEP...
// DIR/log gets one line per event ("ready PID ROW COLUMN", "K <key hex>",
// "L <line hex> ROW COLUMN", "dump", "end"); DIR/screen gets the model's 25
// rows as the terminal should show them, each time before "dump" is logged
// (and before "ready", "L").
// Steps: keys (report keys until "q"), line (one ReadConsoleLine), hide
// (hide the cursor, insert shape), scroll (30 numbered lines), exit
// (std::exit with the console still open).

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/encoding.h"
#include "host/host_console.h"
#include "host/terminal_console.h"
#include "pc98/console.h"

namespace {

std::string directory;
const pc98::ScreenModel* model = nullptr;

void Log(const std::string& line) {
  std::FILE* log = std::fopen((directory + "/log").c_str(), "a");
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%s%02X", out.empty() ? "" : " ",
                  byte);
    out += buffer;
  }
  return out;
}

std::string Position() {
  return std::to_string(pc98::CursorRow()) + " " +
         std::to_string(pc98::CursorColumn());
}

// A row as the terminal shows it: a double-byte character the terminal draws
// one cell wide is followed by the blank of its second cell.
std::string TerminalView(int row) {
  std::string view;
  for (int column = 1; column <= pc98::ScreenModel::kColumns; ++column) {
    int half = model->CellHalf(row, column);
    if (half == 2) {
      continue;
    }
    std::string host = host::ToHost(model->CellText(row, column));
    view += host;
    wchar_t wide = 0;
    std::mbstate_t state{};
    std::mbrtowc(&wide, host.data(), host.size(), &state);
    if (half == 1 && wcwidth(wide) == 1) {
      view += ' ';
    }
  }
  while (!view.empty() && view.back() == ' ') {
    view.pop_back();
  }
  return view;
}

void Dump() {
  // Written beside and renamed, so a reader never sees half a screen.
  std::string part = directory + "/screen.part";
  std::FILE* screen = std::fopen(part.c_str(), "w");
  for (int row = 1; row <= pc98::ScreenModel::kRows; ++row) {
    std::fprintf(screen, "%s\n", TerminalView(row).c_str());
  }
  std::fclose(screen);
  std::rename(part.c_str(), (directory + "/screen").c_str());
  Log("dump");
}

void DrawScreen() {
  pc98::ClearScreen();
  // 日本語ｶﾀｶﾅ, then ─①Ω, one cell wide to most terminals, then END.
  pc98::WriteText("\x93\xfa\x96\x7b\x8c\xea\xb6\xc0\xb6\xc5");
  pc98::WriteText(
      "\x84\x9f\x87\x40\x83\xb6"
      "END");
  pc98::WriteLineEnd();
  // 漢 cannot start in column 80: it goes whole to row 3, 字 behind it.
  pc98::WriteText(std::string(79, 'x'));
  pc98::WriteText("\x8a\xbf\x8e\x9a");
  pc98::WriteLineEnd();
  pc98::SetColor(4, 0);
  pc98::WriteText("red");
  pc98::SetColor(0, 7);
  pc98::WriteText("rev");
  pc98::SetColor(7, 0);
  pc98::WriteLineEnd();
}

void ReportKeys() {
  for (;;) {
    std::string key = pc98::PollKey();
    if (key.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    Log("K " + Hex(key));
    pc98::WriteText("K:" + Hex(key));
    pc98::WriteLineEnd();
    if (key == "q") {
      return;
    }
  }
}

void ReadLine() {
  pc98::WriteText("? ");
  std::string line = pc98::ReadConsoleLine();
  pc98::WriteText("=" + line);
  pc98::WriteLineEnd();
  Dump();
  Log("L " + Hex(line) + " " + Position());
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc < 2) {
    std::fputs("usage: console_probe DIR STEP...\n", stderr);
    return 2;
  }
  directory = argv[1];
  std::unique_ptr<pc98::ConsoleDevice> console = host::OpenHostConsole();
  auto* terminal = dynamic_cast<host::TerminalConsole*>(console.get());
  if (terminal == nullptr) {
    std::fputs("console_probe: not a terminal\n", stderr);
    return 2;
  }
  model = &terminal->model();
  pc98::InstallConsole(console.get());
  DrawScreen();
  Dump();
  Log("ready " + std::filesystem::read_symlink("/proc/self").string() + " " +
      Position());
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    if (step == "keys") {
      ReportKeys();
    } else if (step == "line") {
      ReadLine();
    } else if (step == "hide") {
      pc98::PlaceCursor(pc98::CursorRow(), pc98::CursorColumn(), false, 13, 15);
    } else if (step == "scroll") {
      for (int n = 1; n <= 30; ++n) {
        pc98::WriteText("line " + std::to_string(n));
        pc98::WriteLineEnd();
      }
      Dump();
    } else if (step == "exit") {
      Log("end");
      std::exit(0);
    }
  }
  Log("end");
  return 0;
}
