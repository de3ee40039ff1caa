#ifndef DOS_FIND_LISTINGS_H_
#define DOS_FIND_LISTINGS_H_

// What the directory search knows of the directories it searched: a table
// of them, one small entry each, and the listings of the few searched last,
// their entries in the order of keys and with the 8.3 names they were
// given. Linux code (find_listings.cc), beside dos_find.cc.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dos {

// A search gives its entries in the order of keys that depend on each
// entry's own name alone, so that a search going on after the key it gave
// last finds each entry that stayed exactly once, whatever was added or
// removed meanwhile and however often the directory is read again. "." and
// ".." come first; a name's key is a hash of it with a rank among the few
// names that share the hash (only their keys can move when names come or
// go). kEndKey is past every key.
inline constexpr std::uint64_t kDotKey = 0;
inline constexpr std::uint64_t kDotDotKey = 1;
inline constexpr std::uint64_t kEndKey = (std::uint64_t{1} << 40) - 1;

// A directory searched, one per directory whatever the number of its
// searches: the record can hold its number but not its name.
struct Directory {
  std::string path;  // absolute
  dev_t device = 0;
  ino_t inode = 0;
  bool root = false;
};

struct Named {
  std::uint64_t key = 0;
  std::string host;
  std::string short_name;
};

// A directory's entries by key, with the 8.3 names they were given.
struct Listing {
  std::uint32_t directory = 0;
  std::vector<Named> entries;
};

// The number of the directory at `host_dir`, entered in the table when it is
// new; nothing when it is not there. A new directory where a known one was
// gets a new number, so that a search of the old one ends rather than going
// on in another. Raises 7 once every number the record can hold (three
// bytes) is given.
std::optional<std::uint32_t> NumberOf(const std::string& host_dir);

// The directory of a number given, or nullptr for one never given or
// given up.
const Directory* DirectoryNumbered(std::uint32_t number);

// Reads a directory afresh and keeps its listing first; an entry that was
// in the listing kept before keeps its 8.3 name, so that a new name can
// never take the alias of one that stayed. Nothing when the directory is not
// there, or no longer the one its number was given to. One that cannot be
// read raises the number of its failure, as ListDirectory does, and the
// listing kept before stays as it was.
const Listing* ReadListing(std::uint32_t number);

// The listing kept for a directory, or else the directory read again.
const Listing* ListingOf(std::uint32_t number);

}  // namespace dos

#endif  // DOS_FIND_LISTINGS_H_
