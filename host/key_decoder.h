#ifndef HOST_KEY_DECODER_H_
#define HOST_KEY_DECODER_H_

// Turns the bytes a terminal sends into the console's key texts. Terminals
// differ (xterm, tmux, the Linux console, rxvt), so CSI and SS3 sequences are
// parsed with their parameters rather than matched against one terminal's
// table:
//
//   key             bytes seen                          key text
//   Up Down         ESC [ A, ESC [ B, ESC O A, ESC O B  00h 72, 00h 80
//   Left Right      ESC [ D, ESC [ C, ESC O D, ESC O C  00h 75, 00h 77
//   Home            ESC [ H, ESC O H, ESC [ 1 ~, 7 ~    00h 71 (HOME/CLR)
//   End             ESC [ F, ESC O F, ESC [ 4 ~, 8 ~    00h 79 (HELP)
//   Insert Delete   ESC [ 2 ~, ESC [ 3 ~                00h 82, 00h 83
//   PageUp PageDown ESC [ 5 ~, ESC [ 6 ~                00h 73 (ROLL DOWN),
//                                                       00h 81 (ROLL UP)
//   F1-F4           ESC O P-S, ESC [ 1 1-1 4 ~, ESC [ [ A-D  00h 59-62
//   F5-F10          ESC [ 1 5 ~, 1 7-2 1 ~, ESC [ [ E   00h 63-68
//   Shift+F1-F10    the same with modifier 2 (ESC [ 1 ; 2 P, ESC [ 1 5 ; 2 ~),
//                   or the VT220's F11-F20, ESC [ 2 3 ~ to 3 4 ~, which rxvt
//                   sends for them (so xterm's F11, F12 are Shift+F1, F2)
//                                                       00h 84-93
//   Return          0Dh, 0Ah, ESC O M                   0Dh
//   Backspace       7Fh, 08h                            08h
//   Esc             ESC alone                           1Bh
//
// Other modifiers are ignored (Ctrl+Up is Up). Sequences of no key (mouse,
// focus, Shift+Tab, keypad 5) give nothing. A character of the host codeset
// is converted to Shift JIS: 日 arrives as its two bytes, a half-width
// katakana as its one byte; a character with no Shift JIS form gives 〓.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

class KeyDecoder {
 public:
  // How the host codeset tells where a character ends.
  enum class Charset { kUtf8, kShiftJis, kLocale };

  // Outcome of one decoding step.
  struct Result {
    enum Kind {
      kKey,       // `key` is one key's text, taken from `length` bytes
      kNothing,   // `length` bytes that make no key (to be dropped)
      kNeedMore,  // the bytes may be the start of a longer sequence
    };
    Kind kind = kNothing;
    std::string key;
    std::size_t length = 0;
  };

  explicit KeyDecoder(Charset charset) : charset_(charset) {}
  // The charset of the current locale (a C locale counts as UTF-8).
  static Charset HostCharset();

  // Decodes the first key of `bytes` (not empty). While `complete` is false a
  // sequence that may still go on gives kNeedMore; once the caller has waited
  // and nothing more came, it calls again with `complete` true, and an ESC
  // that begins no whole sequence is the Esc key.
  //   Decode("\x1b[1;2P", true) -> kKey "\0T" (Shift+F1, 84), length 6
  Result Decode(std::string_view bytes, bool complete) const;

 private:
  Result DecodeCharacter(std::string_view bytes, bool complete) const;

  Charset charset_;
};

}  // namespace host

#endif  // HOST_KEY_DECODER_H_
