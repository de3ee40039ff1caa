/*
 * Checks how terminal bytes become console key texts, mostly through a table of byte strings and
 * the keys expected from them. `DecodeAll` plays the part of the console: it calls `Decode` on the
 * bytes left, drops as many as the result used and collects the keys. It says that the input has
 * ended, so unfinished sequences are resolved at once; the last test calls `Decode` directly to
 * see them wait. Keys are compared as hex, since they hold NULs and Shift JIS bytes.
 */
#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::KeyDecoder;

std::string Special(int code) {
  // The list form keeps the leading NUL, which a C literal would treat as its end.
  return std::string{'\0', static_cast<char>(code)};
}

// Decodes every key of `bytes`, as the console does once no more bytes come.
std::vector<std::string> DecodeAll(const KeyDecoder& decoder,
                                   std::string_view bytes) {
  std::vector<std::string> keys;
  while (!bytes.empty()) {
    // With `true` the decoder may not ask for more, so a lone Esc comes out as a key of its own.
    KeyDecoder::Result result = decoder.Decode(bytes, true);
    EXPECT_NE(result.kind, KeyDecoder::Result::kNeedMore);
    EXPECT_GT(result.length, 0u);
    // The EXPECT above only records the failure; without the break a step of no bytes would loop
    // forever.
    if (result.length == 0) {
      break;
    }
    // Sequences that stand for no key are used up without adding one, which is how the Shift+Tab,
    // focus and mouse case expects an empty list.
    if (result.kind == KeyDecoder::Result::kKey) {
      keys.push_back(result.key);
    }
    bytes.remove_prefix(result.length);
  }
  return keys;
}

std::string Hex(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) {
    // The brackets keep the borders between keys: one kanji shows as [93FA], two separate bytes as
    // [93][FA].
    out += '[';
    // Must be unsigned: a negative char would print as FFFFFF93 and be cut to fit the buffer.
    for (unsigned char byte : key) {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%02X", byte);
      out += buffer;
    }
    out += ']';
  }
  return out;
}

TEST(KeyDecoder, TerminalSequencesGiveTheConsoleKeyTexts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // Shift adds 25 to a function key's code: F1 goes from 59 to 84 and F10 from 68 to 93. In the
  // modifier number, one more than the sum of Shift 1, Alt 2 and Ctrl 4, 6 includes Shift and 5
  // does not, so Ctrl+F2 stays 60. Arrows and Home ignore the modifier. An unfinished sequence
  // falls apart into Esc and its plain characters, and each byte of broken UTF-8 gives its own 81h
  // ACh while the "z" between them survives.
  const Case cases[] = {
      {"xterm and tmux arrows",
       "\x1b[A\x1b[B\x1b[D\x1b[C",
       {Special(72), Special(80), Special(75), Special(77)}},
      {"application cursor keys",
       "\x1bOA\x1bOB\x1bOD\x1bOC",
       {Special(72), Special(80), Special(75), Special(77)}},
      {"modified arrows", "\x1b[1;5A\x1b[1;2D", {Special(72), Special(75)}},
      {"Home and End, xterm", "\x1b[H\x1b[F", {Special(71), Special(79)}},
      {"Home and End, SS3", "\x1bOH\x1bOF", {Special(71), Special(79)}},
      {"Home and End, tmux", "\x1b[1~\x1b[4~", {Special(71), Special(79)}},
      {"Home and End, rxvt", "\x1b[7~\x1b[8~", {Special(71), Special(79)}},
      {"Shift+Home", "\x1b[1;2H", {Special(71)}},
      {"Insert Delete", "\x1b[2~\x1b[3~", {Special(82), Special(83)}},
      {"Shift+Delete", "\x1b[3;2~", {Special(83)}},
      {"PageUp PageDown", "\x1b[5~\x1b[6~", {Special(73), Special(81)}},
      {"F1-F4 SS3",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Special(59), Special(60), Special(61), Special(62)}},
      {"F1-F4 VT220", "\x1b[11~\x1b[14~", {Special(59), Special(62)}},
      {"F1 Linux console", "\x1b[[A\x1b[[E", {Special(59), Special(63)}},
      {"F5-F10",
       "\x1b[15~\x1b[17~\x1b[21~",
       {Special(63), Special(64), Special(68)}},
      {"Shift+F1 xterm", "\x1b[1;2P", {Special(84)}},
      {"Shift+F4 xterm", "\x1b[1;2S", {Special(87)}},
      {"Shift+F1 SS3 modifier", "\x1bO2P", {Special(84)}},
      {"Shift+F5 Shift+F10",
       "\x1b[15;2~\x1b[21;2~",
       {Special(88), Special(93)}},
      {"Ctrl+Shift+F6", "\x1b[17;6~", {Special(89)}},
      {"Ctrl+F2 is F2", "\x1b[1;5Q", {Special(60)}},
      {"rxvt Shift+F1, Shift+F10",
       "\x1b[23~\x1b[34~",
       {Special(84), Special(93)}},
      {"Return", "\r\n", {"\r", "\r"}},
      {"keypad Enter and digits", "\x1bOM\x1bOq\x1bOk", {"\r", "1", "+"}},
      {"Backspace both ways", "\x7f\x08", {"\x08", "\x08"}},
      {"lone Esc", "\x1b", {"\x1b"}},
      {"Esc before a letter", "\x1bx", {"\x1b", "x"}},
      {"Esc Esc and an arrow", "\x1b\x1b[A", {"\x1b", Special(72)}},
      {"unfinished CSI", "\x1b[1;", {"\x1b", "[", "1", ";"}},
      {"ASCII and control keys", "a\t ~", {"a", "\t", " ", "~"}},
      {"no key: Shift+Tab, focus, mouse", "\x1b[Z\x1b[I\x1b[<0;3;4M\x1b[E", {}},
      {"UTF-8 kanji", "\xe6\x97\xa5\xe6\x9c\xac", {"\x93\xfa", "\x96\x7b"}},
      {"UTF-8 half-width katakana",
       "\xef\xbd\xb1\xef\xbe\x9f",
       {"\xb1", "\xdf"}},
      {"UTF-8 full-width Latin", "\xef\xbc\xa1", {"\x82\x60"}},
      {"no Shift JIS form", "\xf0\x9f\x98\x80", {"\x81\xac"}},
      {"broken UTF-8",
       "\xe6\x97z\xff",
       {"\x81\xac", "\x81\xac", "z", "\x81\xac"}},
  };
  KeyDecoder decoder(KeyDecoder::Charset::kUtf8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(DecodeAll(decoder, c.bytes)), Hex(c.keys));
  }
}

TEST(KeyDecoder, ShiftJisHostPassesCharactersThrough) {
  KeyDecoder decoder(KeyDecoder::Charset::kShiftJis);
  // The literal is split before the "a", which would otherwise be read as another digit of the
  // escape \xb1. B1h is a whole character by itself, while 93h takes the byte after it.
  EXPECT_EQ(Hex(DecodeAll(decoder,
                          "\x93\xfa\xb1"
                          "a\x1b[A")),
            Hex({"\x93\xfa", "\xb1", "a", Special(72)}));
}

TEST(KeyDecoder, AnUnfinishedSequenceWaitsForMore) {
  // Each is the beginning of something longer, the last one being two bytes of a three-byte UTF-8
  // character. The lone Esc that is a key once the input has ended must wait here.
  const char* cases[] = {"\x1b",  "\x1b[",  "\x1b[1;2",
                         "\x1bO", "\x1b[[", "\xe6\x97"};
  KeyDecoder decoder(KeyDecoder::Charset::kUtf8);
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes + 1);
    EXPECT_EQ(decoder.Decode(bytes, false).kind, KeyDecoder::Result::kNeedMore);
  }
  // One call gives one key: the sequence takes 6 bytes and the "q" behind it stays for the next
  // call.
  KeyDecoder::Result whole = decoder.Decode("\x1b[1;2Pq", false);
  EXPECT_EQ(whole.key, Special(84));
  EXPECT_EQ(whole.length, 6u);
}

}  // namespace
