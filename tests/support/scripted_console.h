#ifndef TESTS_SUPPORT_SCRIPTED_CONSOLE_H_
#define TESTS_SUPPORT_SCRIPTED_CONSOLE_H_

#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "pc98/model_console.h"
#include "pc98/screen_model.h"

namespace test_support {

// A console for tests: keys and answer lines come from queues, the screen is
// a model open for inspection, and everything written is kept in a
// transcript. With its queues empty it behaves as closed input: no line
// (the empty text) and Return for every key, so a test never blocks; from
// the first such reading on, InputEnded is true.
class ScriptedConsole : public pc98::ModelConsole {
 public:
  // Queues the text of one key for PollKey; the empty text is a poll that
  // finds no key waiting.
  void QueueKey(std::string_view key) { keys_.emplace_back(key); }
  // Queues one answer for ReadConsoleLine, without its line end.
  void QueueLine(std::string_view line) { lines_.emplace_back(line); }

  // Everything written, with "\n" for each line end; each ReadConsoleLine
  // answer appears as written by the user, followed by "\n".
  const std::string& Transcript() const { return transcript_; }
  // The transcript so far, which starts again empty.
  std::string TakeTranscript() { return std::exchange(transcript_, {}); }
  // How many times the screen was cleared.
  int clear_count() const { return clear_count_; }
  using ModelConsole::model;
  pc98::ScreenModel& model() { return model_; }

  void ClearScreen() override;
  void WriteText(std::string_view text) override;
  void WriteLineEnd() override;
  std::string ReadConsoleLine() override;
  std::string PollKey() override;
  bool InputEnded() override { return ended_; }

 private:
  std::deque<std::string> keys_;
  std::deque<std::string> lines_;
  std::string transcript_;
  int clear_count_ = 0;
  bool ended_ = false;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_SCRIPTED_CONSOLE_H_
