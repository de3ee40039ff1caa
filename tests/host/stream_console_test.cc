#include "host/stream_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using host::StreamConsole;

// A stream holding `bytes`, read from the start.
std::FILE* InputOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  int c = 0;
  while ((c = std::getc(file)) != EOF) {
    bytes += static_cast<char>(c);
  }
  return bytes;
}

// One stream console over a given input and a fresh output.
struct Streams {
  explicit Streams(const std::string& input, bool echoed = false)
      : in(InputOf(input)), out(std::tmpfile()), console(in, out, echoed) {}
  ~Streams() {
    std::fclose(in);
    std::fclose(out);
  }
  std::FILE* in;
  std::FILE* out;
  StreamConsole console;
};

TEST(StreamConsole, EachAnswerIsOneInputLine) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // then the empty text, at the end
  };
  const Case cases[] = {
      {"LF", "abc\ndef\n", {"abc", "def"}},
      {"CR LF and a last line without its end", "abc\r\ndef", {"abc", "def"}},
      {"empty lines", "\n\r\n", {"", ""}},
      {"UTF-8 to Shift JIS", "\xe6\x97\xa5\xef\xbd\xb1\n", {"\x93\xfa\xb1"}},
      {"unconvertible bytes kept", "a\xff\xfe\n", {"a\xff\xfe"}},
      {"no input", "", {}},
      // A line is at most a text long, cut where a character begins.
      {"too long",
       std::string(40000, 'x') + "\nnext\n",
       {std::string(32767, 'x'), "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Streams streams(c.input);
    for (const std::string& line : c.lines) {
      EXPECT_EQ(streams.console.ReadConsoleLine(), line);
    }
    EXPECT_EQ(streams.console.ReadConsoleLine(), "");
    EXPECT_EQ(streams.console.ReadConsoleLine(), "");
    // Only the line ends are written, never the answers.
    EXPECT_EQ(Contents(streams.out), std::string(c.lines.size() + 2, '\n'));
  }
}

TEST(StreamConsole, ALongLineIsCutBetweenCharacters) {
  std::string kanji;  // 16,384 of 日: 32,768 bytes in Shift JIS
  for (int i = 0; i < 16384; ++i) {
    kanji += "\xe6\x97\xa5";
  }
  Streams streams(kanji + "\n");
  std::string line = streams.console.ReadConsoleLine();
  EXPECT_EQ(line.size(), 32766u);
  EXPECT_EQ(line.substr(line.size() - 2), "\x93\xfa");
}

TEST(StreamConsole, AKeyIsTheFirstCharacterOfTheNextLine) {
  struct Case {
    std::string input;
    std::string key;
  };
  const Case cases[] = {
      {"yes\n", "y"},
      {"\n", "\r"},
      {"\r\n", "\r"},
      {"\xe6\x97\xa5\xe6\x9c\xac\n", "\x93\xfa"},  // 日本
      {"\xef\xbd\xb1\n", "\xb1"},                  // half-width ｱ
      {std::string("\0H\n", 3), std::string("\0H", 2)},
      {"", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // After the key's line comes another, unless the input is closed at once.
    Streams streams(c.input.empty() ? "" : c.input + "next\n");
    EXPECT_EQ(streams.console.PollKey(), c.key);
    if (!c.input.empty()) {
      EXPECT_EQ(streams.console.PollKey(), "n");
    }
    EXPECT_EQ(streams.console.PollKey(), "\r");
  }
}

TEST(StreamConsole, WritesPlainTextAndKeepsTheModel) {
  Streams streams("answer\n");
  StreamConsole& console = streams.console;
  console.ClearScreen();
  console.SetColor(0, 7);
  console.PlaceCursor(1, 1, false, 13, 15);
  console.WriteText("\x93\xfa\x96\x7b ABC");  // 日本 ABC
  console.WriteLineEnd();
  console.WriteText("\x85\x40|\xfd|");  // no Unicode form for either
  EXPECT_EQ(console.ReadConsoleLine(), "answer");
  console.Flush();
  EXPECT_EQ(Contents(streams.out), "\xe6\x97\xa5\xe6\x9c\xac ABC\n?|?|\n");
  EXPECT_EQ(console.CellCharacter(1, 1), 3825);  // 日
  EXPECT_EQ(console.CellCharacter(1, 2), -3825);
  EXPECT_EQ(console.model().RowText(2).substr(0, 11), "\x85\x40|\xfd|answer");
  EXPECT_EQ(console.CursorRow(), 3);
  EXPECT_EQ(console.CursorColumn(), 1);
}

// A terminal that echoes has shown the answer and its line end; the model
// still moves to the next line. An answer cut short by the end of input has
// shown no line end, so one is written.
TEST(StreamConsole, AnEchoingTerminalShowsEachLineEndOnce) {
  struct Case {
    bool echoed;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {true, "abc\n", "? !"},
      {true, "abc", "? \n!"},
      {false, "abc\n", "? \n!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.echoed << " " << c.input.size());
    Streams streams(c.input, c.echoed);
    streams.console.WriteText("? ");
    EXPECT_EQ(streams.console.ReadConsoleLine(), "abc");
    EXPECT_EQ(streams.console.CursorRow(), 2);
    EXPECT_EQ(streams.console.CursorColumn(), 1);
    streams.console.WriteText("!");
    EXPECT_EQ(Contents(streams.out), c.output);
  }
}

}  // namespace
