// Two fields edited with EditLine: one of half-width characters only, one of
// full-width characters only (with the input method switched on where there
// is one). Up and Down move between them; Return or Esc ends, and the
// program shows the ending key and both texts.

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "dos/host_input_method.h"
#include "error/error.h"
#include "host/host_console.h"
#include "pc98/console.h"
#include "shiftjis/text.h"
#include "toolbox/edit_line.h"

namespace {

struct Field {
  const char* label;
  int row;
  int width;
  int input_mode;
  shiftjis::Text text;
};

constexpr int kFieldColumn = 14;

const char* KeyName(const shiftjis::Text& key) {
  if (key == toolbox::kKeyEsc) {
    return "Esc";
  }
  if (key == toolbox::kKeyReturn) {
    return "Return";
  }
  return "another key";
}

void Run() {
  Field fields[] = {
      {"Half-width:", 3, 20, -2, "abc"},
      {"Full-width:", 5, 30, 2, ""},
  };
  pc98::ClearScreen();
  pc98::WriteLine(
      "Up/Down: other field   Ins: insert/overwrite   "
      "Return or Esc: done");
  for (const Field& field : fields) {
    pc98::PlaceCursor(field.row, 1);
    pc98::WriteText(field.label);
  }
  shiftjis::Text end_key;
  int current = 0;
  // Each field is drawn once before the first edit.
  for (int i = 1; i >= 0; --i) {
    pc98::PlaceCursor(fields[i].row, kFieldColumn);
    pc98::WriteText(shiftjis::Concat(
        fields[i].text,
        shiftjis::Spaces(fields[i].width -
                         shiftjis::ByteLength(fields[i].text))));
  }
  for (;;) {
    Field& field = fields[current];
    pc98::PlaceCursor(field.row, kFieldColumn);
    field.text =
        toolbox::EditLine(field.text, field.width, end_key, field.input_mode);
    if (end_key == toolbox::kKeyUp || end_key == toolbox::kKeyPgUp) {
      current = 0;
    } else if (end_key == toolbox::kKeyDown || end_key == toolbox::kKeyPgDn) {
      current = 1;
    } else {
      break;
    }
  }
  pc98::PlaceCursor(8, 1, true, 0, 15);
  pc98::WriteLine(shiftjis::Concat("Ended with ", KeyName(end_key)));
  for (const Field& field : fields) {
    pc98::WriteLine(shiftjis::Concat(
        shiftjis::Concat(shiftjis::Concat(field.label, " ["), field.text),
        "]"));
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  try {
    std::unique_ptr<pc98::ConsoleDevice> console = host::OpenHostConsole();
    pc98::InstallConsole(console.get());
    dos::InstallHostInputMethod();
    try {
      Run();
    } catch (const error::Error& e) {
      pc98::WriteLine(shiftjis::Concat("Error ", std::to_string(e.number())));
    }
    console->Flush();
  } catch (...) {
    std::fputs("edit_fields: the console could not be used\n", stderr);
    return 1;
  }
  return 0;
}
