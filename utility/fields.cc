#include "utility/fields.h"

#include <cstddef>
#include <string>

#include "dos/file_services.h"
#include "error/error.h"
#include "pc98/console.h"
#include "utility/messages.h"

namespace utility {
namespace {

using shiftjis::CharLength;
using shiftjis::Text;

constexpr int kEnd = -1;

bool IsFullWidthSpaceAt(const Text& text, std::size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0x81 &&
         static_cast<unsigned char>(text[at + 1]) == 0x40;
}

// The offset of the first character that is not a leading blank: space,
// TAB, the full-width space, and LF where `lf_is_blank`.
std::size_t SkipLeadingBlanks(const Text& text, std::size_t at,
                              bool lf_is_blank) {
  while (at < text.size()) {
    char c = text[at];
    if (c == ' ' || c == '\t' || (lf_is_blank && c == '\n')) {
      ++at;
    } else if (IsFullWidthSpaceAt(text, at)) {
      at += 2;
    } else {
      break;
    }
  }
  return at;
}

// The end of `text` from `at` on less its trailing spaces and full-width
// spaces, read by characters so that no second byte is taken for a blank.
std::size_t TrailingBlanksStart(const Text& text, std::size_t at) {
  std::size_t kept_end = at;
  while (at < text.size()) {
    std::size_t length = CharLength(text, at);
    bool blank =
        text[at] == ' ' || (length == 2 && IsFullWidthSpaceAt(text, at));
    at += length;
    if (!blank) {
      kept_end = at;
    }
  }
  return kept_end;
}

void Collect(Text& field, int byte) {
  if (byte == 0) {
    return;  // NUL bytes never reach a field
  }
  if (field.size() >= static_cast<std::size_t>(shiftjis::kMaxTextLength)) {
    error::Raise(error::kArgumentOutOfRange);
  }
  field += static_cast<char>(byte);
}

// After a CR, one LF directly behind it belongs to the line end.
void ConsumeLineFeedAfterCr(int file) {
  int next = dos::ReadByte(file);
  if (next != '\n' && next != kEnd) {
    dos::PutBack(file);
  }
}

}  // namespace

bool AtFileEnd(int file) {
  return dos::AtEnd(file);
}

Text ReadField(int file) {
  int byte = dos::ReadByte(file);
  while (byte == ' ') {
    byte = dos::ReadByte(file);
  }
  if (byte == kEnd) {
    error::Raise(error::kInputPastEnd);
  }
  Text field;
  if (byte == '"') {
    for (byte = dos::ReadByte(file); byte != kEnd && byte != '"';
         byte = dos::ReadByte(file)) {
      Collect(field, byte);
    }
    if (byte == '"') {
      byte = dos::ReadByte(file);
      while (byte == ' ') {
        byte = dos::ReadByte(file);
      }
      if (byte == '\r') {
        ConsumeLineFeedAfterCr(file);
      } else if (byte != ',' && byte != kEnd) {
        dos::PutBack(file);
      }
    }
    return field;
  }
  bool after_dropped_lf = false;
  for (; byte != kEnd; byte = dos::ReadByte(file)) {
    if (byte == ',') {
      break;
    }
    if (byte == '\r') {
      if (after_dropped_lf) {
        // LF CR inside a field: both are dropped and the field goes on.
        after_dropped_lf = false;
        continue;
      }
      ConsumeLineFeedAfterCr(file);
      break;
    }
    after_dropped_lf = byte == '\n';
    if (!after_dropped_lf) {
      Collect(field, byte);
    }
  }
  std::size_t start = SkipLeadingBlanks(field, 0, /*lf_is_blank=*/true);
  if (start < field.size() && field[start] == '"') {
    std::size_t close = field.find('"', start + 1);
    if (close != Text::npos) {
      return field.substr(start + 1, close - start - 1);
    }
    ++start;
  }
  return field.substr(start, TrailingBlanksStart(field, start) - start);
}

Text PromptField(const Text& prompt) {
  for (;;) {
    pc98::WriteText(prompt);
    pc98::WriteText("? ");
    Text line = pc98::ReadConsoleLine();
    std::size_t start = SkipLeadingBlanks(line, 0, /*lf_is_blank=*/false);
    if (start < line.size() && line[start] == '"') {
      std::size_t close = line.find('"', start + 1);
      if (close == Text::npos) {
        return line.substr(start + 1);
      }
      if (SkipLeadingBlanks(line, close + 1, false) == line.size()) {
        return line.substr(start + 1, close - start - 1);
      }
    } else if (line.find(',', start) == Text::npos) {
      // A comma byte is never the second byte of a double-byte character.
      return line.substr(start, TrailingBlanksStart(line, start) - start);
    }
    pc98::WriteLine(messages::kRetryLine);
  }
}

bool ReadsBackUnquoted(const Text& text) {
  if (text.find_first_of(",\r\n") != Text::npos) {
    return false;
  }
  return SkipLeadingBlanks(text, 0, /*lf_is_blank=*/true) == 0 &&
         (text.empty() || text[0] != '"') &&
         TrailingBlanksStart(text, 0) == text.size();
}

void WriteLine(int file, std::string_view text) {
  dos::Write(file, text);
  dos::Write(file, "\r\n");
}

}  // namespace utility
