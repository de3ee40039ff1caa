#include "dos/dos_find.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_calls.h"
#include "dos/dos_names.h"
#include "dos/find_data.h"
#include "dos/short_names.h"
#include "error/error.h"
#include "host/encoding.h"
#include "shiftjis/text.h"

namespace dos {
namespace {

// Layout of the search state in the find data's first 21 bytes: a marker,
// the pattern's 11-byte form and the mask (as MS-DOS keeps them, for anyone
// who looks), the index of the next entry and the key of the search in the
// table below.
constexpr std::uint8_t kStateMarker = 0xA5;
constexpr std::size_t kStatePattern = 1;
constexpr std::size_t kStateMask = 12;
constexpr std::size_t kStateNext = 13;
constexpr std::size_t kStateKey = 17;

// A search abandoned before its end is never told to us, so only the most
// recent ones are kept.
constexpr std::size_t kKeptSearches = 64;

struct Entry {
  std::string name;
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
};

// The entries of one search, taken when it starts, so that its order and its
// aliases stay as they were while the directory changes.
struct Search {
  std::uint32_t key = 0;
  std::string pattern11;
  std::uint8_t mask = 0;
  std::vector<Entry> entries;
};

struct FindState {
  std::optional<pc98::FarAddress> transfer;
  std::uint32_t last_key = 0;
  std::deque<Search> searches;
};

FindState& State() {
  static FindState state;
  return state;
}

void Fail(pc98::DosRegisters& out, std::uint16_t code) {
  out.flags |= pc98::kCarryFlag;
  out.ax = code;
}

void Succeed(pc98::DosRegisters& out) {
  out.flags &= static_cast<std::uint16_t>(~pc98::kCarryFlag);
}

// The transfer area as the services write it; raises 5 when it has not
// been set or does not lie wholly inside a registered buffer.
std::span<std::uint8_t> TransferArea() {
  error::CheckRange(State().transfer.has_value());
  return pc98::ResolveFarAddress(*State().transfer, kFindDataSize);
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t at,
             std::uint16_t value) {
  bytes[at] = pc98::LowByte(value);
  bytes[at + 1] = pc98::HighByte(value);
}

void PutLong(std::span<std::uint8_t> bytes, std::size_t at,
             std::uint32_t value) {
  PutWord(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  PutWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t GetLong(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) |
         static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// MS-DOS packs the local time in two-second steps and counts years from
// 1980 in 7 bits; anything outside 1980 to 2107 is held at the nearest end.
void PackTimestamp(time_t when, std::uint16_t& time, std::uint16_t& date) {
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < 1980) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (local.tm_year + 1900 > 2107) {
    time = (23 << 11) | (59 << 5) | 29;
    date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  const int seconds = std::min(local.tm_sec, 59);
  time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                    seconds / 2);
  date = static_cast<std::uint16_t>((local.tm_year + 1900 - 1980) << 9 |
                                    (local.tm_mon + 1) << 5 | local.tm_mday);
}

std::string Join(const std::string& dir, const std::string& name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

bool IsDirectory(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRoot(const std::string& host_dir) {
  char* real = realpath(host_dir.c_str(), nullptr);
  if (real == nullptr) {
    return false;
  }
  const bool root = std::string_view(real) == "/";
  free(real);
  return root;
}

struct HostEntry {
  std::string host;
  std::string short_name;
};

// The bytes of the UTF-8 character at `pos`; 1 for a byte that begins none.
std::size_t Utf8Length(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 1;
  if (pos + length > text.size()) {
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
      return 1;
    }
  }
  return length;
}

// A host name in Shift JIS with one "_" for each character that has no
// form there: a UTF-8 character is cut out whole, so that it is one stand-in
// and not one per byte.
std::string ShiftJisOrStandIns(std::string_view host) {
  if (host::HostCodeset() != "UTF-8") {
    return host::FromHost(host, "_");
  }
  std::string sjis;
  for (std::size_t i = 0; i < host.size();) {
    const std::size_t length = Utf8Length(host, i);
    const std::string_view character = host.substr(i, length);
    const std::string converted = host::FromHost(character, "_");
    sjis += host::ToHost(converted) == character ? converted : "_";
    i += length;
  }
  return sjis;
}

// A directory's entries but "." and "..", in its own order, with their 8.3
// names; nothing when it is not there. One that cannot be read raises the
// number of its failure, as ListDirectory does.
std::optional<std::vector<HostEntry>> ReadDirectory(const std::string& dir) {
  std::vector<HostEntry> entries;
  std::vector<LongName> long_names;
  const bool listed = ListDirectory(dir, [&](std::string_view name) {
    LongName long_name;
    long_name.sjis = host::FromHost(name, "_");
    // A name that does not come back the same has lost something on the
    // way (a character Shift JIS lacks, or a byte that was never text).
    long_name.exact = host::ToHost(long_name.sjis) == name;
    if (!long_name.exact) {
      long_name.sjis = ShiftJisOrStandIns(name);
    }
    entries.push_back({std::string(name), {}});
    long_names.push_back(std::move(long_name));
  });
  if (!listed) {
    return std::nullopt;
  }
  const std::vector<std::string> short_names = AssignShortNames(long_names);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].short_name = short_names[i];
  }
  return entries;
}

// The host directory a pattern's directory part names: each component by
// its Linux name (case-blind) or else by its 8.3 alias; nothing when one
// names no directory.
std::optional<std::string> ResolveDirectory(std::string_view sjis_dir) {
  const std::vector<std::string> components = SplitComponents(sjis_dir);
  std::string path =
      components.size() > 1 && components.front().empty() ? "/" : "";
  for (const std::string& component : components) {
    if (component.empty()) {
      continue;
    }
    const std::string parent = path.empty() ? "." : path;
    std::string host;
    if (component == "." || component == "..") {
      host = component;
    } else {
      host = MatchEntry(parent, host::ToHost(component));
      if (!IsDirectory(Join(parent, host))) {
        host.clear();
        if (auto entries = ReadDirectory(parent)) {
          for (const HostEntry& entry : *entries) {
            if (SameDosName(entry.short_name, component) &&
                IsDirectory(Join(parent, entry.host))) {
              host = entry.host;
              break;
            }
          }
        }
        if (host.empty()) {
          return std::nullopt;
        }
      }
    }
    path = Join(path, host);
  }
  if (path.empty()) {
    path.push_back('.');
  }
  if (!IsDirectory(path)) {
    return std::nullopt;
  }
  return path;
}

// The entry for a name of the directory; nothing when it has gone since the
// directory was read. A link is described by what it points to, a broken
// one as a file.
std::optional<Entry> Describe(const std::string& host_path,
                              std::string_view host_name,
                              std::string short_name) {
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0 && lstat(host_path.c_str(), &st) != 0) {
    return std::nullopt;
  }
  Entry entry;
  entry.name = std::move(short_name);
  if (S_ISDIR(st.st_mode)) {
    entry.attribute = kAttributeDirectory;
  } else {
    entry.attribute = kAttributeArchive;
    if ((st.st_mode & S_IWUSR) == 0) {
      entry.attribute |= kAttributeReadOnly;
    }
  }
  if (!host_name.empty() && host_name.front() == '.' && host_name != "." &&
      host_name != "..") {
    entry.attribute |= kAttributeHidden;
  }
  if (S_ISREG(st.st_mode)) {
    entry.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu));
  }
  PackTimestamp(st.st_mtime, entry.time, entry.date);
  return entry;
}

// Read-only and archive never keep an entry out; hidden, system and
// directory entries need their bit in the mask.
bool Qualifies(std::uint8_t attribute, std::uint8_t mask) {
  constexpr std::uint8_t kSelective =
      kAttributeHidden | kAttributeSystem | kAttributeDirectory;
  return (attribute & kSelective & ~mask) == 0;
}

void WriteFindData(std::span<std::uint8_t> area, const Search& search,
                   std::uint32_t next) {
  const Entry& entry = search.entries[next - 1];
  std::fill(area.begin(), area.begin() + kFindDataSize, 0);
  area[kFindState] = kStateMarker;
  std::copy(search.pattern11.begin(), search.pattern11.end(),
            area.begin() + kStatePattern);
  area[kStateMask] = search.mask;
  PutLong(area, kStateNext, next);
  PutLong(area, kStateKey, search.key);
  area[kFindAttribute] = entry.attribute;
  PutWord(area, kFindTime, entry.time);
  PutWord(area, kFindDate, entry.date);
  PutLong(area, kFindSize, entry.size);
  const std::size_t length = std::min(entry.name.size(), kFindNameSize - 1);
  std::copy(entry.name.begin(), entry.name.begin() + length,
            area.begin() + kFindName);
}

std::string StripDrive(std::string_view pattern) {
  if (pattern.size() >= 2 && pattern[1] == ':' &&
      ((pattern[0] >= 'A' && pattern[0] <= 'Z') ||
       (pattern[0] >= 'a' && pattern[0] <= 'z'))) {
    pattern.remove_prefix(2);
  }
  return std::string(pattern);
}

// The byte offset just past the last separator, 0 when there is none.
std::size_t FileComponentStart(std::string_view sjis) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t length = shiftjis::CharLength(sjis, i);
    if (length == 1 && (sjis[i] == '\\' || sjis[i] == '/')) {
      start = i + 1;
    }
    i += length;
  }
  return start;
}

void FindFirst(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  const std::span<std::uint8_t> area = TransferArea();
  const std::string pattern =
      StripDrive(pc98::ResolveFarString({in.ds, in.dx}));
  const std::size_t start = FileComponentStart(pattern);
  const std::optional<std::string> dir =
      ResolveDirectory(std::string_view(pattern).substr(0, start));
  if (!dir) {
    Fail(out, kDosPathNotFound);
    return;
  }
  const std::optional<std::string> pattern11 =
      ParseFindPattern(std::string_view(pattern).substr(start));
  if (!pattern11) {
    Fail(out, kDosFileNotFound);
    return;
  }
  const std::uint8_t mask = pc98::LowByte(in.cx);
  // A mask of the volume bit alone asks for the volume label, which no
  // directory here has.
  if (mask == kAttributeVolume) {
    Fail(out, kDosNoMoreFiles);
    return;
  }
  // The whole directory is read here, so find next never reads it.
  const std::optional<std::vector<HostEntry>> listing = ReadDirectory(*dir);
  if (!listing) {
    Fail(out, kDosPathNotFound);
    return;
  }

  Search search;
  search.pattern11 = *pattern11;
  search.mask = mask;
  auto consider = [&](const std::string& host_path, std::string_view host_name,
                      const std::string& short_name) {
    if (!MatchesFindPattern(*pattern11, ElevenByteForm(short_name))) {
      return;
    }
    std::optional<Entry> entry = Describe(host_path, host_name, short_name);
    if (entry && Qualifies(entry->attribute, mask)) {
      search.entries.push_back(std::move(*entry));
    }
  };
  // A FAT directory holds "." and ".." as its first two entries; its root
  // has neither.
  if (!IsRoot(*dir)) {
    consider(*dir, ".", ".");
    consider(Join(*dir, ".."), "..", "..");
  }
  for (const HostEntry& entry : *listing) {
    consider(Join(*dir, entry.host), entry.host, entry.short_name);
  }
  if (search.entries.empty()) {
    Fail(out, kDosNoMoreFiles);
    return;
  }

  FindState& state = State();
  if (++state.last_key == 0) {
    ++state.last_key;
  }
  search.key = state.last_key;
  state.searches.push_back(std::move(search));
  if (state.searches.size() > kKeptSearches) {
    state.searches.pop_front();
  }
  WriteFindData(area, state.searches.back(), 1);
  Succeed(out);
}

void FindNext(pc98::DosRegisters& out) {
  const std::span<std::uint8_t> area = TransferArea();
  // A record that no search of ours wrote, or one whose search has ended
  // or been dropped, has nothing more to give.
  FindState& state = State();
  const std::uint32_t key = GetLong(area, kStateKey);
  const std::uint32_t next = GetLong(area, kStateNext);
  auto search = std::find_if(state.searches.begin(), state.searches.end(),
                             [&](const Search& s) { return s.key == key; });
  if (area[kFindState] != kStateMarker || search == state.searches.end()) {
    Fail(out, kDosNoMoreFiles);
    return;
  }
  if (next >= search->entries.size()) {
    state.searches.erase(search);
    Fail(out, kDosNoMoreFiles);
    return;
  }
  WriteFindData(area, *search, next + 1);
  Succeed(out);
}

}  // namespace

void DosFindService(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  const pc98::DosRegisters request = in;  // `out` may be `in` itself
  switch (pc98::HighByte(request.ax)) {
  case kDosSetTransferAddress:
    // MS-DOS takes the address as it is; it is looked at when a search
    // writes to it.
    State().transfer = pc98::FarAddress{request.ds, request.dx};
    Succeed(out);
    return;
  case kDosFindFirst:
    FindFirst(request, out);
    return;
  case kDosFindNext:
    FindNext(out);
    return;
  default:
    Fail(out, kDosInvalidFunction);
    return;
  }
}

}  // namespace dos
