#include "dos/dos_find.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_calls.h"
#include "dos/dos_names.h"
#include "dos/find_data.h"
#include "dos/find_listings.h"
#include "dos/short_names.h"
#include "error/error.h"
#include "host/encoding.h"
#include "shiftjis/text.h"

namespace dos {
namespace {

// Layout of the search state in the find data's first 21 bytes: a marker,
// the pattern's 11-byte form and the mask (as MS-DOS keeps them, for anyone
// who looks), the number of the directory in the table below (3 bytes) and
// the least order key still to give (5 bytes). That is the whole state of a
// search: nothing is kept per search, so any number may be open and one
// abandoned costs nothing.
constexpr std::uint8_t kStateMarker = 0xA5;
constexpr std::size_t kStatePattern = 1;
constexpr std::size_t kStateMask = 12;
constexpr std::size_t kStateDirectory = 13;
constexpr std::size_t kStateFrom = 16;

struct Entry {
  std::string name;
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
};

// The transfer area that the services write, once it is set.
std::optional<pc98::FarAddress>& Transfer() {
  static std::optional<pc98::FarAddress> transfer;
  return transfer;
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
  error::CheckRange(Transfer().has_value());
  return pc98::ResolveFarAddress(*Transfer(), kFindDataSize);
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t at,
             std::uint16_t value) {
  bytes[at] = pc98::LowByte(value);
  bytes[at + 1] = pc98::HighByte(value);
}

// A little-endian number of `size` bytes.
void PutBytes(std::span<std::uint8_t> bytes, std::size_t at, std::size_t size,
              std::uint64_t value) {
  for (std::size_t i = 0; i < size; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint64_t GetBytes(std::span<const std::uint8_t> bytes, std::size_t at,
                       std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
  }
  return value;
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
        const std::optional<std::uint32_t> number = NumberOf(parent);
        if (const Listing* listing = number ? ReadListing(*number) : nullptr) {
          for (const Named& entry : listing->entries) {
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

void WriteFindData(std::span<std::uint8_t> area, std::string_view pattern11,
                   std::uint8_t mask, std::uint32_t number, std::uint64_t from,
                   const Entry& entry) {
  std::fill(area.begin(), area.begin() + kFindDataSize, 0);
  area[kFindState] = kStateMarker;
  std::copy(pattern11.begin(), pattern11.end(), area.begin() + kStatePattern);
  area[kStateMask] = mask;
  PutBytes(area, kStateDirectory, 3, number);
  PutBytes(area, kStateFrom, 5, from);
  area[kFindAttribute] = entry.attribute;
  PutWord(area, kFindTime, entry.time);
  PutWord(area, kFindDate, entry.date);
  PutBytes(area, kFindSize, 4, entry.size);
  const std::size_t length = std::min(entry.name.size(), kFindNameSize - 1);
  std::copy(entry.name.begin(), entry.name.begin() + length,
            area.begin() + kFindName);
}

struct Found {
  std::uint64_t key = 0;
  Entry entry;
};

// The first entry of key `from` or later that matches the pattern and the
// mask, described as it is now: one removed since the listing was read is
// passed over.
std::optional<Found> NextEntry(const Directory& directory,
                               const Listing& listing,
                               std::string_view pattern11, std::uint8_t mask,
                               std::uint64_t from) {
  std::optional<Found> found;
  auto take = [&](std::uint64_t key, const std::string& host_path,
                  std::string_view host_name, const std::string& short_name) {
    if (!MatchesFindPattern(pattern11, ElevenByteForm(short_name))) {
      return false;
    }
    std::optional<Entry> entry = Describe(host_path, host_name, short_name);
    if (!entry || !Qualifies(entry->attribute, mask)) {
      return false;
    }
    found = Found{key, std::move(*entry)};
    return true;
  };
  // A FAT directory holds "." and ".." as its first two entries; its root
  // has neither.
  if (!directory.root) {
    if (from <= kDotKey && take(kDotKey, directory.path, ".", ".")) {
      return found;
    }
    if (from <= kDotDotKey &&
        take(kDotDotKey, Join(directory.path, ".."), "..", "..")) {
      return found;
    }
  }
  auto it = std::lower_bound(
      listing.entries.begin(), listing.entries.end(), from,
      [](const Named& entry, std::uint64_t key) { return entry.key < key; });
  for (; it != listing.entries.end(); ++it) {
    if (take(it->key, Join(directory.path, it->host), it->host,
             it->short_name)) {
      return found;
    }
  }
  return std::nullopt;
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
  // Find first always reads the directory, so that a new search sees it as
  // it is now.
  const std::optional<std::uint32_t> number = NumberOf(*dir);
  const Listing* listing = number ? ReadListing(*number) : nullptr;
  if (listing == nullptr) {
    Fail(out, kDosPathNotFound);
    return;
  }
  const std::optional<Found> found = NextEntry(
      *DirectoryNumbered(*number), *listing, *pattern11, mask, kDotKey);
  if (!found) {
    Fail(out, kDosNoMoreFiles);
    return;
  }
  WriteFindData(area, *pattern11, mask, *number, found->key + 1, found->entry);
  Succeed(out);
}

void FindNext(pc98::DosRegisters& out) {
  const std::span<std::uint8_t> area = TransferArea();
  // A record that no search of ours wrote, or one whose search has ended or
  // whose directory is gone, has nothing more to give.
  const std::uint64_t from = GetBytes(area, kStateFrom, 5);
  const auto number =
      static_cast<std::uint32_t>(GetBytes(area, kStateDirectory, 3));
  const Directory* directory = DirectoryNumbered(number);
  if (area[kFindState] != kStateMarker || from >= kEndKey ||
      directory == nullptr) {
    Fail(out, kDosNoMoreFiles);
    return;
  }
  const std::string pattern11(area.begin() + kStatePattern,
                              area.begin() + kStateMask);
  const std::uint8_t mask = area[kStateMask];
  const Listing* listing = ListingOf(number);
  const std::optional<Found> found =
      listing == nullptr
          ? std::nullopt
          : NextEntry(*directory, *listing, pattern11, mask, from);
  if (!found) {
    // Ended for good: what is added later is for a new search.
    PutBytes(area, kStateFrom, 5, kEndKey);
    Fail(out, kDosNoMoreFiles);
    return;
  }
  WriteFindData(area, pattern11, mask, number, found->key + 1, found->entry);
  Succeed(out);
}

}  // namespace

void DosFindService(const pc98::DosRegisters& in, pc98::DosRegisters& out) {
  const pc98::DosRegisters request = in;  // `out` may be `in` itself
  switch (pc98::HighByte(request.ax)) {
  case kDosSetTransferAddress:
    // MS-DOS takes the address as it is; it is looked at when a search
    // writes to it.
    Transfer() = pc98::FarAddress{request.ds, request.dx};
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
