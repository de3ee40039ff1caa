#include "dos/find_listings.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <string_view>
#include <unordered_map>

#include "dos/dos_names.h"
#include "dos/short_names.h"
#include "error/error.h"
#include "host/encoding.h"

namespace dos {
namespace {

constexpr int kRankBits = 4;
constexpr std::uint64_t kLastRank = (1 << kRankBits) - 1;
constexpr std::uint64_t kHashRange = (std::uint64_t{1} << 36) - 2;
constexpr std::uint32_t kDirectoryNumbers = std::uint32_t{1} << 24;

// The listings of the directories searched last. A listing that is dropped
// is read again when a search of it goes on.
constexpr std::size_t kKeptListings = 16;

// The directories are kept one entry per directory searched; the listings,
// which are large, only for the few searched last.
struct FindState {
  std::uint32_t last_number = 0;
  std::unordered_map<std::uint32_t, Directory> directories;
  std::unordered_map<std::string, std::uint32_t> numbers;  // by path
  std::list<Listing> listings;  // the one used last first
};

FindState& State() {
  static FindState state;
  return state;
}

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

// A host name as a directory's entry in Shift JIS.
LongName LongNameOf(std::string_view host) {
  LongName long_name;
  long_name.sjis = host::FromHost(host, "_");
  // A name that does not come back the same has lost something on the way
  // (a character Shift JIS lacks, or a byte that was never text).
  long_name.exact = host::ToHost(long_name.sjis) == host;
  if (!long_name.exact) {
    long_name.sjis = ShiftJisOrStandIns(host);
  }
  return long_name;
}

// 1 to kHashRange for a name: FNV-1a, whose high bits mix poorly, finished
// as splitmix64 finishes.
std::uint64_t NameHash(std::string_view host) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : host) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  hash ^= hash >> 30;
  hash *= 0xBF58476D1CE4E5B9u;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EBu;
  hash ^= hash >> 31;
  return 1 + hash % kHashRange;
}

void DropListing(std::uint32_t number) {
  State().listings.remove_if(
      [&](const Listing& listing) { return listing.directory == number; });
}

}  // namespace

std::optional<std::uint32_t> NumberOf(const std::string& host_dir) {
  char* real = realpath(host_dir.c_str(), nullptr);
  if (real == nullptr) {
    return std::nullopt;
  }
  const std::string path = real;
  free(real);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  FindState& state = State();
  if (auto known = state.numbers.find(path); known != state.numbers.end()) {
    const Directory& directory = state.directories.at(known->second);
    if (directory.device == st.st_dev && directory.inode == st.st_ino) {
      return known->second;
    }
    DropListing(known->second);
    state.directories.erase(known->second);
    state.numbers.erase(known);
  }
  if (state.last_number + 1 == kDirectoryNumbers) {
    error::Raise(error::kOutOfMemory);
  }
  const std::uint32_t number = ++state.last_number;
  state.directories[number] = {path, st.st_dev, st.st_ino, path == "/"};
  state.numbers[path] = number;
  return number;
}

const Directory* DirectoryNumbered(std::uint32_t number) {
  const auto found = State().directories.find(number);
  return found == State().directories.end() ? nullptr : &found->second;
}

const Listing* ReadListing(std::uint32_t number) {
  FindState& state = State();
  const Directory& directory = state.directories.at(number);
  struct stat st;
  std::vector<Named> entries;
  if (stat(directory.path.c_str(), &st) != 0 || st.st_dev != directory.device ||
      st.st_ino != directory.inode ||
      !ListDirectory(directory.path, [&](std::string_view name) {
        entries.push_back({NameHash(name), std::string(name), {}});
      })) {
    DropListing(number);
    return nullptr;
  }
  std::sort(entries.begin(), entries.end(), [](const Named& a, const Named& b) {
    return a.key != b.key ? a.key < b.key : a.host < b.host;
  });
  // Names that share a hash are told apart by their rank among them; two
  // share a key only where seventeen share a 36-bit hash.
  std::uint64_t previous = 0;
  std::uint64_t rank = 0;
  for (Named& entry : entries) {
    const std::uint64_t hash = entry.key;
    rank = hash == previous ? std::min(rank + 1, kLastRank) : 0;
    previous = hash;
    entry.key = hash << kRankBits | rank;
  }

  auto kept = std::find_if(
      state.listings.begin(), state.listings.end(),
      [&](const Listing& listing) { return listing.directory == number; });
  std::unordered_map<std::string_view, std::string_view> given;
  if (kept != state.listings.end()) {
    for (const Named& entry : kept->entries) {
      given.emplace(entry.host, entry.short_name);
    }
  }
  std::vector<LongName> long_names;
  long_names.reserve(entries.size());
  for (const Named& entry : entries) {
    long_names.push_back(LongNameOf(entry.host));
    if (auto it = given.find(entry.host); it != given.end()) {
      long_names.back().kept = it->second;
    }
  }
  std::vector<std::string> short_names = AssignShortNames(long_names);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].short_name = std::move(short_names[i]);
  }
  if (kept != state.listings.end()) {
    state.listings.erase(kept);
  }
  state.listings.push_front({number, std::move(entries)});
  if (state.listings.size() > kKeptListings) {
    state.listings.pop_back();
  }
  return &state.listings.front();
}

const Listing* ListingOf(std::uint32_t number) {
  FindState& state = State();
  for (auto it = state.listings.begin(); it != state.listings.end(); ++it) {
    if (it->directory == number) {
      state.listings.splice(state.listings.begin(), state.listings, it);
      return &state.listings.front();
    }
  }
  return ReadListing(number);
}

}  // namespace dos
