#include "dos/file_attributes.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "host/system_calls.h"

namespace dos {
namespace {

// Names come as a run of NUL-ended texts; the list may grow between the
// asking for its size and the reading, so both are tried again.
int ListNames(const std::string* path, int fd, std::vector<std::string>* out) {
  out->clear();
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t size = path != nullptr
                       ? host::Sys().llistxattr(path->c_str(), nullptr, 0)
                       : host::Sys().flistxattr(fd, nullptr, 0);
    if (size < 0) {
      // A file system without extended attributes has none to keep.
      return errno == ENOTSUP ? 0 : errno;
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    size =
        path != nullptr
            ? host::Sys().llistxattr(path->c_str(), names.data(), names.size())
            : host::Sys().flistxattr(fd, names.data(), names.size());
    if (size < 0) {
      if (errno == ERANGE) {
        continue;
      }
      return errno == ENOTSUP ? 0 : errno;
    }
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size();) {
      std::size_t end = names.find('\0', at);
      if (end == std::string::npos) {
        end = names.size();
      }
      std::string name = names.substr(at, end - at);
      if (!name.empty() && name != kCopyMarkAttribute) {
        out->push_back(name);
      }
      at = end + 1;
    }
    return 0;
  }
  return ERANGE;
}

int ValueOf(const std::string& path, const std::string& name,
            std::string* value) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t size =
        host::Sys().lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) {
      return errno;
    }
    value->assign(static_cast<std::size_t>(size), '\0');
    size = host::Sys().lgetxattr(path.c_str(), name.c_str(), value->data(),
                                 value->size());
    if (size >= 0) {
      value->resize(static_cast<std::size_t>(size));
      return 0;
    }
    if (errno != ERANGE) {
      return errno;
    }
  }
  return ERANGE;
}

bool InOurGroups(gid_t gid) {
  if (gid == getegid()) {
    return true;
  }
  int count = getgroups(0, nullptr);
  if (count <= 0) {
    return false;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) {
      return true;
    }
  }
  return false;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool CanGiveAttributes(const std::string& path, const struct stat& st) {
  const bool privileged = geteuid() == 0;
  if (!privileged && (st.st_uid != geteuid() || !InOurGroups(st.st_gid))) {
    return false;
  }
  std::vector<std::string> names;
  if (ListNames(&path, -1, &names) != 0) {
    return false;
  }
  for (const std::string& name : names) {
    // A user's own attributes and access lists are the owner's to set; the
    // others (labels, capabilities, trusted ones) want privilege.
    if (!privileged && !StartsWith(name, "user.") &&
        name != "system.posix_acl_access") {
      return false;
    }
  }
  return true;
}

int GiveAttributes(const std::string& path, const struct stat& st, int to) {
  struct stat to_st;
  if (host::Sys().fstat(to, &to_st) != 0) {
    return errno;
  }
  if ((to_st.st_uid != st.st_uid || to_st.st_gid != st.st_gid) &&
      host::Sys().fchown(to, st.st_uid, st.st_gid) != 0) {
    return errno;
  }
  std::vector<std::string> names;
  if (int error = ListNames(&path, -1, &names)) {
    return error;
  }
  for (const std::string& name : names) {
    std::string value;
    if (int error = ValueOf(path, name, &value)) {
      if (error == ENODATA) {
        continue;  // removed meanwhile
      }
      return error;
    }
    if (host::Sys().fsetxattr(to, name.c_str(), value.data(), value.size(),
                              0) != 0) {
      return errno;
    }
  }
  // A new file may have taken a default access list from its directory.
  std::vector<std::string> own;
  if (int error = ListNames(nullptr, to, &own)) {
    return error;
  }
  for (const std::string& name : own) {
    bool kept = false;
    for (const std::string& wanted : names) {
      kept = kept || wanted == name;
    }
    if (!kept && host::Sys().fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA) {
      return errno;
    }
  }
  // Last: a change of owner clears the set-id bits, and the access list's
  // mask is the mode's group bits.
  if (host::Sys().fchmod(to, st.st_mode & 07777) != 0) {
    return errno;
  }
  return 0;
}

}  // namespace dos
