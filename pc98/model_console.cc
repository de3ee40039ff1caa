/*
 * Passes operations to the screen model, then calls ScreenChanged where the screen or cursor may
 * differ; the model goes first because a device may draw from it in that hook.
 */
#include "pc98/model_console.h"

namespace pc98 {

void ModelConsole::ClearScreen() {
  model_.Clear();
  ScreenChanged();
}

void ModelConsole::WriteText(std::string_view text) {
  model_.Write(text);
  ScreenChanged();
}

void ModelConsole::WriteLineEnd() {
  model_.LineEnd();
  ScreenChanged();
}

void ModelConsole::PlaceCursor(int row, int column) {
  model_.PlaceCursor(row, column);
  ScreenChanged();
}

void ModelConsole::PlaceCursor(int row, int column, bool visible,
                               int first_line, int last_line) {
  model_.PlaceCursor(row, column);
  // Place and shape are both set before the one notification, so no device draws the new place
  // with the old shape.
  model_.SetCursorShape(visible, first_line, last_line);
  ScreenChanged();
}

void ModelConsole::SetColor(int foreground, int background) {
  model_.SetColor(foreground, background);
}

int ModelConsole::CellCharacter(int row, int column) {
  return model_.CellCharacter(row, column);
}

}  // namespace pc98
