#ifndef PC98_MODEL_CONSOLE_H_
#define PC98_MODEL_CONSOLE_H_

// A console whose screen is the PC-98 screen model: the model does the
// writing, the cursor and the colour, so every device shows the same cells.
// A device adds how it shows the screen and where its keys and lines come
// from.

#include <string_view>

#include "pc98/console.h"
#include "pc98/screen_model.h"

namespace pc98 {

class ModelConsole : public ConsoleDevice {
 public:
  void ClearScreen() override;
  void WriteText(std::string_view text) override;
  void WriteLineEnd() override;
  int CursorRow() override { return model_.cursor_row(); }
  int CursorColumn() override { return model_.cursor_column(); }
  void PlaceCursor(int row, int column) override;
  void PlaceCursor(int row, int column, bool visible, int first_line,
                   int last_line) override;
  void SetColor(int foreground, int background) override;
  int CellCharacter(int row, int column) override;

  const ScreenModel* Screen() const override { return &model_; }

  const ScreenModel& model() const { return model_; }

 protected:
  // Called after the screen or the cursor changed; a device that shows the
  // screen brings itself in line here.
  virtual void ScreenChanged() {}

  ScreenModel model_;
};

}  // namespace pc98

#endif  // PC98_MODEL_CONSOLE_H_
