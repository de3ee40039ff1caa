/*
 * Reads and changes what the host keeps with a file besides its bytes, through stat and the
 * extended attribute calls. An access list is built as raw bytes by the small helpers and stored
 * as the attribute system.posix_acl_access, so it comes back through the same listing as other
 * attributes.
 */
#include "tests/support/posix/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace test_support {
namespace {

// The kernel's form of an access list: a version, then entries of a tag, a
// permission set and an id, little-endian.
void Put16(std::string* out, std::uint16_t value) {
  // Low byte first: 0x0102 is stored as 02 01.
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

void Put32(std::string* out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void Entry(std::string* out, std::uint16_t tag, unsigned permissions,
           std::uint32_t id) {
  Put16(out, tag);
  Put16(out, static_cast<std::uint16_t>(permissions));
  Put32(out, id);
}

constexpr std::uint16_t kUserObject = 0x01;
constexpr std::uint16_t kUser = 0x02;
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kOther = 0x20;
// The id of entries that name no particular user or group.
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

}  // namespace

bool GiveNamedUserAccess(const std::string& path, uid_t user,
                         unsigned permissions) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    return false;
  }
  const unsigned group = (st.st_mode >> 3) & 7;
  std::string acl;
  // Version 2, then the entries in the order the kernel insists on: owner, named user, group,
  // mask, other.
  Put32(&acl, 2);
  Entry(&acl, kUserObject, (st.st_mode >> 6) & 7, kNoId);
  Entry(&acl, kUser, permissions, static_cast<std::uint32_t>(user));
  Entry(&acl, kGroupObject, group, kNoId);
  // The mask caps both the group and the named user, so it needs the bits of both: group 4 with
  // permissions 2 gives 6.
  Entry(&acl, kMask, group | permissions, kNoId);
  Entry(&acl, kOther, st.st_mode & 7, kNoId);
  return setxattr(path.c_str(), "system.posix_acl_access", acl.data(),
                  acl.size(), 0) == 0;
}

bool SetAttribute(const std::string& path, const std::string& name,
                  const std::string& value) {
  return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) ==
         0;
}

std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  // Linux allows at most 65536 bytes for a name list and for one value, so a single call with this
  // size is enough.
  std::string names(65536, '\0');
  ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) {
    return attributes;
  }
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size();) {
    // The names lie one after another, each ended by a nul: the copy stops at the nul and the + 1
    // below steps over it.
    std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value(65536, '\0');
    ssize_t length =
        getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    attributes[name] = value;
  }
  return attributes;
}

void OverwriteInPlace(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  ssize_t ignored = write(fd, bytes.data(), bytes.size());
  (void)ignored;
  // The file was opened without O_TRUNC, so a longer old file still has its tail: 3 bytes written
  // over 10 need this cut to leave 3.
  ignored = ftruncate(fd, static_cast<off_t>(bytes.size()));
  (void)ignored;
  close(fd);
}

}  // namespace test_support
