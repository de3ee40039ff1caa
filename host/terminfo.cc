#include "host/terminfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// The compiled entry's header: six little-endian 16-bit numbers.
constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
constexpr int kHeaderBytes = 12;
constexpr int kCursorAddress = 10;  // "cup" among the string capabilities
// A compiled entry is at most 32 KiB; anything bigger is not one.
constexpr std::size_t kMostEntryBytes = 32768;

std::optional<std::string> ReadEntryFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  std::string bytes(kMostEntryBytes + 1, '\0');
  std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(n);
  return bytes;
}

int Short(const std::string& bytes, std::size_t at) {
  auto low = static_cast<unsigned char>(bytes[at]);
  auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(low | high << 8);
}

// Whether a compiled entry has cursor addressing; nothing when the bytes
// are no entry.
std::optional<bool> HasCursorAddress(const std::string& entry) {
  if (entry.size() < kHeaderBytes || entry.size() > kMostEntryBytes) {
    return std::nullopt;
  }
  int magic = Short(entry, 0);
  int name_bytes = Short(entry, 2);
  int flags = Short(entry, 4);
  int numbers = Short(entry, 6);
  int strings = Short(entry, 8);
  if ((magic != kLegacyMagic && magic != kExtendedMagic) || name_bytes < 0 ||
      flags < 0 || numbers < 0 || strings < 0) {
    return std::nullopt;
  }
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(name_bytes) +
                   static_cast<std::size_t>(flags);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * (magic == kLegacyMagic ? 2 : 4);
  if (strings <= kCursorAddress) {
    return false;
  }
  at += 2 * kCursorAddress;
  if (at + 2 > entry.size()) {
    return std::nullopt;
  }
  return Short(entry, at) >= 0;  // -1 absent, -2 cancelled
}

std::vector<std::string> SearchDirectories() {
  std::vector<std::string> directories;
  const char* terminfo = std::getenv("TERMINFO");
  if (terminfo != nullptr && *terminfo != '\0') {
    directories.emplace_back(terminfo);
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo",
                                           "/usr/share/terminfo"};
  const char* dirs = std::getenv("TERMINFO_DIRS");
  if (dirs != nullptr && *dirs != '\0') {
    std::string list = dirs;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = list.find(':', start);
      std::string one = list.substr(start, end - start);
      // An empty element stands for the system's own directories.
      if (one.empty()) {
        directories.insert(directories.end(), system.begin(), system.end());
      } else {
        directories.push_back(one);
      }
      if (end == std::string::npos) {
        break;
      }
      start = end + 1;
    }
  }
  directories.insert(directories.end(), system.begin(), system.end());
  return directories;
}

}  // namespace

bool TerminalCanPlaceCursor(const std::string& term) {
  if (term.empty() || term == "dumb") {
    return false;
  }
  if (term.find('/') != std::string::npos || term == "." || term == "..") {
    return true;  // no entry can be named so; the type is not known
  }
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& directory : SearchDirectories()) {
    // Entries sit under their first letter, or its hex code on some systems.
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      std::optional<std::string> entry =
          ReadEntryFile(directory + "/" + sub + "/" + term);
      if (!entry) {
        continue;
      }
      if (std::optional<bool> able = HasCursorAddress(*entry)) {
        return *able;
      }
    }
  }
  return true;
}

}  // namespace host
