#ifndef DOS_FILE_ATTRIBUTES_H_
#define DOS_FILE_ATTRIBUTES_H_

// What makes a file the file it is, beside its bytes: owner, group, mode,
// access list and extended attributes (security labels among them). A copy
// that replaces a file by renaming a new one over it must give the new file
// all of them, or take another way.

#include <sys/stat.h>

#include <string>

namespace dos {

// The extended attribute by which an interrupted in-place copy marks its
// destination; never copied from one file to another.
inline constexpr char kCopyMarkAttribute[] = "user.okikaeru.mark";

// True when a new file of this process could likely be given all of the
// attributes of the file `path` (of status `st`): its owner and group are
// ours to give, and its extended attributes lie in namespaces we may set.
// A false answer is sure; a true one is confirmed by GiveAttributes.
bool CanGiveAttributes(const std::string& path, const struct stat& st);

// Gives the open file `to` the owner, group, mode, access list and extended
// attributes of the file at `path` (not followed; of status `st`), exactly:
// an attribute `to` has that `path` lacks is removed. Gives 0 or the errno
// value of the first step that failed (EPERM where the owner cannot be
// given).
int GiveAttributes(const std::string& path, const struct stat& st, int to);

}  // namespace dos

#endif  // DOS_FILE_ATTRIBUTES_H_
