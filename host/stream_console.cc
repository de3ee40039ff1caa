#include "host/stream_console.h"

#include "host/encoding.h"
#include "shiftjis/text.h"

namespace host {

void StreamConsole::WriteText(std::string_view text) {
  pc98::ModelConsole::WriteText(text);
  std::string host = ToHost(text, "?");
  std::fwrite(host.data(), 1, host.size(), out_);
}

void StreamConsole::WriteLineEnd() {
  pc98::ModelConsole::WriteLineEnd();
  std::fputc('\n', out_);
}

bool StreamConsole::ReadInputLine(std::string& line) {
  Flush();
  std::string host;
  int c = 0;
  bool any = false;
  line_ended_ = false;
  // A line is at most a text long; the rest of a longer one is read and
  // dropped, as the line editor refuses what does not fit.
  constexpr std::size_t kMostHostBytes = 4 * shiftjis::kMaxTextLength;
  while ((c = std::getc(in_)) != EOF) {
    any = true;
    if (c == '\n') {
      line_ended_ = true;
      break;
    }
    if (host.size() < kMostHostBytes) {
      host += static_cast<char>(c);
    }
  }
  if (!host.empty() && host.back() == '\r') {
    host.pop_back();
  }
  line = FromHost(host);
  if (line.size() > static_cast<std::size_t>(shiftjis::kMaxTextLength)) {
    // Cut where a character begins, never between its two bytes.
    std::size_t keep = 0;
    for (std::size_t at = 0;
         at < static_cast<std::size_t>(shiftjis::kMaxTextLength);) {
      std::size_t width = shiftjis::CharLength(line, at);
      if (at + width > static_cast<std::size_t>(shiftjis::kMaxTextLength)) {
        break;
      }
      at += width;
      keep = at;
    }
    line.resize(keep);
  }
  return any;
}

std::string StreamConsole::ReadConsoleLine() {
  std::string line;
  ReadInputLine(line);
  ended_ = ended_ || !line_ended_;
  model_.Write(line);
  if (echoed_ && line_ended_) {
    pc98::ModelConsole::WriteLineEnd();
  } else {
    WriteLineEnd();
  }
  return line;
}

std::string StreamConsole::PollKey() {
  std::string line;
  if (!ReadInputLine(line)) {
    ended_ = true;
    return "\r";
  }
  if (line.empty()) {
    return "\r";
  }
  auto first = static_cast<unsigned char>(line[0]);
  bool two_bytes =
      (shiftjis::IsLeadByte(first) || first == 0x00) && line.size() >= 2;
  return line.substr(0, two_bytes ? 2 : 1);
}

}  // namespace host
