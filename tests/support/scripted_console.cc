/*
 * Feeds queued keys and lines to a ModelConsole, passing each write to the base class for the
 * screen and then adding it to the transcript.
 */
#include "tests/support/scripted_console.h"

namespace test_support {

void ScriptedConsole::ClearScreen() {
  ModelConsole::ClearScreen();
  ++clear_count_;
}

void ScriptedConsole::WriteText(std::string_view text) {
  ModelConsole::WriteText(text);
  transcript_ += text;
}

void ScriptedConsole::WriteLineEnd() {
  ModelConsole::WriteLineEnd();
  transcript_ += '\n';
}

std::string ScriptedConsole::ReadConsoleLine() {
  std::string line;
  if (lines_.empty()) {
    ended_ = true;
  } else {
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
    ended_ = true;
    // Keeps a loop that waits for a key moving. A queued empty key differs: it is returned as it
    // is and leaves `ended_` alone.
    return "\r";
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace test_support
