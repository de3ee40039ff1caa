#include "host/console_line_editor.h"

#include <algorithm>

#include "shiftjis/text.h"

namespace host {
namespace {

constexpr int kColumns = pc98::ScreenModel::kColumns;

bool IsDoubleAt(const std::string& line, std::size_t i) {
  return shiftjis::CharLength(line, i) == 2;
}

std::size_t Next(const std::string& line, std::size_t i) {
  return i + shiftjis::CharLength(line, i);
}

std::size_t Previous(const std::string& line, std::size_t i) {
  std::size_t previous = 0;
  for (std::size_t j = 0; j < i; j = Next(line, j)) {
    previous = j;
  }
  return previous;
}

// The cell, counted from column 1 of the line's first row, where the character
// at byte `until` begins (or the line ends), the wrap of a double-byte
// character at column 80 taken as the model takes it.
int CellOf(const std::string& line, std::size_t until, int start_column) {
  int cell = start_column - 1;
  for (std::size_t i = 0; i < line.size(); i = Next(line, i)) {
    bool wide = IsDoubleAt(line, i);
    if (wide && cell % kColumns == kColumns - 1) {
      ++cell;
    }
    if (i >= until) {
      return cell;
    }
    cell += wide ? 2 : 1;
  }
  return cell;
}

class LineEdit {
 public:
  explicit LineEdit(pc98::ScreenModel& model)
      : model_(model),
        start_row_(model.cursor_row()),
        start_column_(model.cursor_column()) {}

  // Shows the line as it stands and puts the cursor at byte `cursor`.
  void Show(const std::string& line, std::size_t cursor) {
    long scrolled_before = model_.scroll_count();
    model_.PlaceCursor(start_row_, start_column_);
    model_.Write(line);
    int end = CellOf(line, line.size(), start_column_);
    if (shown_end_ > end) {
      model_.Write(std::string(shown_end_ - end, ' '));
    }
    shown_end_ = end;
    start_row_ -= static_cast<int>(model_.scroll_count() - scrolled_before);
    Place(CellOf(line, cursor, start_column_));
  }

  // Leaves the cursor at the start of the row after the line.
  void Finish(const std::string& line) {
    int end = CellOf(line, line.size(), start_column_);
    if (!line.empty() && end % kColumns == 0) {
      // Filling the last column has already moved the cursor down a row.
      Place(end);
      return;
    }
    Place(end);
    model_.LineEnd();
  }

 private:
  void Place(int cell) {
    int row =
        std::clamp(start_row_ + cell / kColumns, 1, pc98::ScreenModel::kRows);
    model_.PlaceCursor(row, cell % kColumns + 1);
  }

  pc98::ScreenModel& model_;
  int start_row_;
  int start_column_;
  int shown_end_ = 0;
};

}  // namespace

std::string EditConsoleLine(pc98::ScreenModel& model,
                            const std::function<std::string()>& next_key,
                            const std::function<void()>& show) {
  LineEdit edit(model);
  std::string line;
  std::size_t cursor = 0;
  for (;;) {
    std::string key = next_key();
    if (key.empty() || key == "\r") {
      break;
    }
    if (key == "\x1b") {
      line.clear();
      cursor = 0;
    } else if (key == "\x08") {
      if (cursor > 0) {
        std::size_t previous = Previous(line, cursor);
        line.erase(previous, cursor - previous);
        cursor = previous;
      }
    } else if (key.size() == 2 && key[0] == '\0') {
      switch (key[1]) {
      case 75:  // left
        cursor = Previous(line, cursor);
        break;
      case 77:  // right
        cursor = cursor < line.size() ? Next(line, cursor) : cursor;
        break;
      case 71:  // HOME
        cursor = 0;
        break;
      case 79:  // HELP, the PC-98's End
        cursor = line.size();
        break;
      case 83:  // DEL
        if (cursor < line.size()) {
          line.erase(cursor, Next(line, cursor) - cursor);
        }
        break;
      default:
        continue;
      }
    } else if (static_cast<unsigned char>(key[0]) < 0x20) {
      continue;
    } else if (line.size() + key.size() <=
               static_cast<std::size_t>(kConsoleLineLimit)) {
      line.insert(cursor, key);
      cursor += key.size();
    } else {
      continue;
    }
    edit.Show(line, cursor);
    show();
  }
  edit.Finish(line);
  show();
  return line;
}

}  // namespace host
