#include "shiftjis/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "shiftjis/internal.h"

namespace shiftjis {

using internal::ByteAt;
using internal::IsLoneLead;
using internal::WithTextStorage;

namespace {

Text Bytes(const Text& text, std::size_t from, std::size_t count) {
  return WithTextStorage([&] { return text.substr(from, count); });
}

// The byte offset after skipping `n` characters from `pos`, a lone lead byte
// at the end skipped as one character.
std::size_t SkipChars(std::string_view text, std::size_t pos, int n) {
  for (; n > 0 && pos < text.size(); --n) {
    pos += CharLength(text, pos);
  }
  return pos;
}

// The failure function of the pattern: for each prefix, the length of its
// longest proper border. Lets CharFind read each text byte once.
void Borders(std::string_view pattern, std::uint32_t* border) {
  border[0] = 0;
  std::uint32_t k = 0;
  for (std::size_t i = 1; i < pattern.size(); ++i) {
    while (k > 0 && pattern[i] != pattern[k]) {
      k = border[k - 1];
    }
    if (pattern[i] == pattern[k]) {
      ++k;
    }
    border[i] = k;
  }
}

int FindOnBoundary(std::string_view text, std::string_view pattern,
                   const std::uint32_t* border) {
  const std::size_t m = pattern.size();
  const char* data = text.data();
  std::size_t matched = 0;
  // The character walk only moves forward, up to the start of a match.
  std::size_t boundary = 0;
  int chars_before = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (matched == 0) {
      const void* hit = std::memchr(data + i, pattern[0], text.size() - i);
      if (hit == nullptr) {
        return 0;
      }
      i = static_cast<const char*>(hit) - data;
    }
    while (matched > 0 && text[i] != pattern[matched]) {
      matched = border[matched - 1];
    }
    if (text[i] == pattern[matched]) {
      ++matched;
    }
    if (matched == m) {
      const std::size_t start = i + 1 - m;
      while (boundary < start) {
        boundary += CharLength(text, boundary);
        ++chars_before;
      }
      // A match that begins on a second byte is no match.
      if (boundary == start) {
        return chars_before + 1;
      }
      matched = border[m - 1];
    }
  }
  return 0;
}

}  // namespace

int ByteLength(const Text& text) {
  return static_cast<int>(text.size());
}

Text ByteLeft(const Text& text, int n) {
  error::CheckRange(n >= 0);
  return Bytes(text, 0, static_cast<std::size_t>(n));
}

Text ByteRight(const Text& text, int n) {
  error::CheckRange(n >= 0);
  const std::size_t count = static_cast<std::size_t>(n);
  if (count >= text.size()) {
    return Bytes(text, 0, text.size());
  }
  return Bytes(text, text.size() - count, count);
}

Text ByteMid(const Text& text, int start, int count) {
  error::CheckRange(count >= 0 && start >= 1);
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  if (from >= text.size()) {
    return Text();
  }
  return Bytes(text, from, static_cast<std::size_t>(count));
}

int ByteFind(const Text& text, const Text& pattern) {
  if (text.empty()) {
    return 0;
  }
  const std::size_t pos = text.find(pattern);
  return pos == Text::npos ? 0 : static_cast<int>(pos) + 1;
}

Text Concat(const Text& a, const Text& b) {
  internal::CheckTextLength(a.size() + b.size());
  return WithTextStorage([&] {
    Text joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  });
}

int TextCompare(const Text& a, const Text& b) {
  // Characters compare as unsigned char: 0x82 sorts after 'z'.
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

Text Spaces(int n) {
  error::CheckRange(n >= 0 && n <= kMaxTextLength);
  return WithTextStorage(
      [&] { return Text(static_cast<std::size_t>(n), ' '); });
}

int CharCount(const Text& text) {
  // Byte by byte, carrying only "the next byte is a second byte": no load
  // waits on the one before, as it does when stepping by character lengths.
  int count = 0;
  bool second_next = false;
  for (const char byte : text) {
    const bool starts = !second_next;
    count += starts;
    second_next = starts && IsLeadByte(static_cast<unsigned char>(byte));
  }
  // A lone lead byte at the end is no character.
  return second_next ? count - 1 : count;
}

int CharBytePos(const Text& text, int n) {
  if (n < 1) {
    return 0;
  }
  const std::size_t pos = SkipChars(text, 0, n - 1);
  return pos < text.size() ? static_cast<int>(pos) + 1 : 0;
}

Text CharMid(const Text& text, int start, int count) {
  error::CheckRange(count >= 0 && start >= 1);
  const std::size_t from = SkipChars(text, 0, start - 1);
  const std::size_t to = SkipChars(text, from, count);
  return Bytes(text, from, to - from);
}

int CharFind(const Text& text, const Text& pattern) {
  if (text.empty()) {
    return 0;
  }
  if (pattern.empty()) {
    return 1;
  }
  if (pattern.size() > text.size()) {
    return 0;
  }
  // The callers mostly ask for one character; keep their borders off the heap.
  constexpr std::size_t kSmallPattern = 64;
  std::array<std::uint32_t, kSmallPattern> small;
  std::vector<std::uint32_t> large;
  std::uint32_t* border = small.data();
  if (pattern.size() > kSmallPattern) {
    large = WithTextStorage(
        [&] { return std::vector<std::uint32_t>(pattern.size()); });
    border = large.data();
  }
  Borders(pattern, border);
  return FindOnBoundary(text, pattern, border);
}

void CharOverwrite(Text& target, int start, int count,
                   const Text& replacement) {
  error::CheckRange(start >= 1 && count >= 0);
  const std::size_t head = SkipChars(target, 0, start - 1);
  // Character `start` must be a whole character of the target.
  error::CheckRange(head < target.size() && !IsLoneLead(target, head));

  std::size_t target_pos = head;
  std::size_t replacement_pos = 0;
  for (int taken = 0; taken < count; ++taken) {
    if (target_pos >= target.size() || IsLoneLead(target, target_pos) ||
        replacement_pos >= replacement.size() ||
        IsLoneLead(replacement, replacement_pos)) {
      break;
    }
    target_pos += CharLength(target, target_pos);
    replacement_pos += CharLength(replacement, replacement_pos);
  }
  std::size_t tail_end = target_pos;
  while (tail_end < target.size() && !IsLoneLead(target, tail_end)) {
    tail_end += CharLength(target, tail_end);
  }

  const std::size_t length = head + replacement_pos + (tail_end - target_pos);
  // A double-byte replacement for single bytes can outgrow the text limit.
  internal::CheckTextLength(length);
  Text result = WithTextStorage([&] {
    Text built;
    built.reserve(length);
    built.append(target, 0, head)
        .append(replacement, 0, replacement_pos)
        .append(target, target_pos, tail_end - target_pos);
    return built;
  });
  target = std::move(result);
}

Text TrimRight(const Text& text) {
  // One walk from the start: only a walk from the first byte knows whether
  // 0x81 0x40 is a full-width space or the second byte of ＝ (0x81 0x81)
  // followed by @.
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLength(text, pos);
    if (length == 1) {
      if (ByteAt(text, pos) != 0x20) {
        keep = pos + 1;
      }
    } else if (ByteAt(text, pos + 1) == 0x20) {
      // A trailing 0x20 goes by its byte value alone, even as a second
      // byte; its lead byte stays.
      keep = pos + 1;
    } else if (ByteAt(text, pos) != 0x81 || ByteAt(text, pos + 1) != 0x40) {
      keep = pos + 2;
    }
    pos += length;
  }
  return Bytes(text, 0, keep);
}

}  // namespace shiftjis
