#include "tests/support/scripted_console.h"

namespace test_support {

void ScriptedConsole::ClearScreen() {
  model_.Clear();
  ++clear_count_;
}

void ScriptedConsole::WriteText(std::string_view text) {
  model_.Write(text);
  transcript_ += text;
}

void ScriptedConsole::WriteLineEnd() {
  model_.LineEnd();
  transcript_ += '\n';
}

std::string ScriptedConsole::ReadConsoleLine() {
  std::string line;
  if (!lines_.empty()) {
    line = std::move(lines_.front());
    lines_.pop_front();
  }
  // The user's typing stays on the screen, as the console's echo leaves it.
  WriteText(line);
  WriteLineEnd();
  return line;
}

std::string ScriptedConsole::PollKey() {
  if (keys_.empty()) {
    return "\r";
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedConsole::PlaceCursor(int row, int column) {
  model_.PlaceCursor(row, column);
}

void ScriptedConsole::PlaceCursor(int row, int column, bool visible,
                                  int first_line, int last_line) {
  model_.PlaceCursor(row, column);
  model_.SetCursorShape(visible, first_line, last_line);
}

void ScriptedConsole::SetColor(int foreground, int background) {
  model_.SetColor(foreground, background);
}

int ScriptedConsole::CellCharacter(int row, int column) {
  return model_.CellCharacter(row, column);
}

}  // namespace test_support
