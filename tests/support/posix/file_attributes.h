#ifndef TESTS_SUPPORT_POSIX_FILE_ATTRIBUTES_H_
#define TESTS_SUPPORT_POSIX_FILE_ATTRIBUTES_H_

// What a file is beside its bytes, set and read through the host's calls,
// for tests that check a rewrite keeps it.

#include <sys/types.h>

#include <map>
#include <string>

namespace test_support {

// Gives the file an access list: its mode's owner, group and other bits,
// and the named user with `permissions` (a bit set of 4 read, 2 write,
// 1 execute), the mask wide enough for it. False when the file system
// refuses (no access lists).
bool GiveNamedUserAccess(const std::string& path, uid_t user,
                         unsigned permissions);

// Sets one extended attribute; false when the file system refuses.
bool SetAttribute(const std::string& path, const std::string& name,
                  const std::string& value);

// Every extended attribute of the file (access lists among them) and its
// value.
std::map<std::string, std::string> Attributes(const std::string& path);

// Writes the bytes over the file's own, keeping it the same file.
void OverwriteInPlace(const std::string& path, const std::string& bytes);

}  // namespace test_support

#endif  // TESTS_SUPPORT_POSIX_FILE_ATTRIBUTES_H_
