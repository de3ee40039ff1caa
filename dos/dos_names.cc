#include "dos/dos_names.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/encoding.h"
#include "host/errno_map.h"
#include "host/system_calls.h"
#include "shiftjis/text.h"

namespace dos {
namespace {

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Upper-cases the single-byte ASCII letters of a Shift JIS text. The second
// byte of a double-byte character may be a letter (0x40 to 0x7E) and must
// stay as it is.
std::string FoldShiftJis(std::string_view sjis) {
  std::string folded(sjis);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (shiftjis::IsLeadByte(static_cast<unsigned char>(folded[i]))) {
      ++i;
    } else {
      folded[i] = UpperAscii(folded[i]);
    }
  }
  return folded;
}

// Folds a name in the host codeset. In UTF-8 (and EUC) every byte of a
// multi-byte character is 0x80 or above, so folding ASCII bytes is safe
// there; a Shift JIS host needs the lead-byte walk.
std::string FoldHost(std::string_view host, bool host_is_shift_jis) {
  if (host_is_shift_jis) {
    return FoldShiftJis(host);
  }
  std::string folded(host);
  for (char& c : folded) {
    c = UpperAscii(c);
  }
  return folded;
}

}  // namespace

// 0x5C is also the second byte of many double-byte characters.
std::vector<std::string> SplitComponents(std::string_view sjis) {
  std::vector<std::string> components(1);
  for (std::size_t i = 0; i < sjis.size();) {
    const std::size_t length = shiftjis::CharLength(sjis, i);
    if (length == 1 && (sjis[i] == '\\' || sjis[i] == '/')) {
      components.emplace_back();
    } else {
      components.back().append(sjis, i, length);
    }
    i += length;
  }
  return components;
}

bool IsAcceptableName(std::string_view sjis_name) {
  return !sjis_name.empty() && sjis_name.find('\0') == std::string_view::npos;
}

std::string MatchEntry(const std::string& host_dir,
                       const std::string& host_component) {
  std::string exact = host_dir + "/" + host_component;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0 || errno != ENOENT) {
    return host_component;
  }
  const bool shift_jis = host::HostIsShiftJis();
  const std::string wanted = FoldHost(host_component, shift_jis);
  std::string match;
  bool found = false;
  const bool listed = ListDirectory(host_dir, [&](std::string_view name) {
    // Folding keeps the length: most names are told apart without it.
    if (name.size() == wanted.size() && FoldHost(name, shift_jis) == wanted &&
        (!found || name < match)) {
      match = name;
      found = true;
    }
  });
  return listed && found ? match : host_component;
}

bool ListDirectory(const std::string& host_dir,
                   const std::function<void(std::string_view name)>& take) {
  struct Closer {
    void operator()(DIR* dir) const { host::Sys().closedir(dir); }
  };
  auto fail = [](int error) {
    if (error != ENOENT && error != ENOTDIR) {
      host::RaiseSystemError(error);
    }
    return false;
  };
  std::unique_ptr<DIR, Closer> dir(host::Sys().opendir(host_dir.c_str()));
  if (dir == nullptr) {
    return fail(errno);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = host::Sys().readdir(dir.get());
    if (entry == nullptr) {
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      take(name);
    }
  }
  // Still readdir's own: nothing has run since it gave nullptr.
  if (const int error = errno; error != 0) {
    return fail(error);
  }
  return true;
}

std::string ResolveHostPath(std::string_view sjis_name) {
  std::vector<std::string> components = SplitComponents(sjis_name);
  const bool absolute = components.size() > 1 && components.front().empty();
  const bool trailing = components.size() > 1 && components.back().empty();
  std::string path = absolute ? "/" : "";
  for (const std::string& component : components) {
    if (component.empty()) {
      continue;
    }
    std::string host = host::ToHost(component);
    if (host != "." && host != "..") {
      host = MatchEntry(path.empty() ? "." : path, host);
    }
    if (!path.empty() && path.back() != '/') {
      path += '/';
    }
    path += host;
  }
  if (trailing && !path.empty() && path.back() != '/') {
    path += '/';
  }
  return path;
}

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldShiftJis(a) == FoldShiftJis(b);
}

std::string UpperCaseDosName(std::string_view sjis_name) {
  return FoldShiftJis(sjis_name);
}

}  // namespace dos
