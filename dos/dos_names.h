#ifndef DOS_DOS_NAMES_H_
#define DOS_DOS_NAMES_H_

// MS-DOS names on a Linux file system. The system's names are Shift JIS,
// separate directories with a backslash and are case-blind; the host's are
// in the locale's codeset and case-sensitive.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// True when a name can be handed to the file system at all: not empty and
// without a NUL byte. Raises nothing.
bool IsAcceptableName(std::string_view sjis_name);

// A Shift JIS name split at each backslash or slash that stands as a
// character of its own. Raises nothing.
//   SplitComponents("SUB\\\x95\x5C.TXT") == {"SUB", "\x95\x5C.TXT"}
std::vector<std::string> SplitComponents(std::string_view sjis);

// The host path for a Shift JIS name: converted to the host codeset (bytes
// that have no form there kept as they are), a backslash or slash outside a
// double-byte character taken as a separator, and each component matched
// case-blind against the directory it is in (MatchEntry). A component that
// matches nothing is kept as given, so a new file is created under the name
// as given. Raises as MatchEntry does.
//   ResolveHostPath("SUB\\DOC.TXT") == "sub/doc.txt"  (when those exist)
//   ResolveHostPath("\x95\x5C.TXT") == "表.TXT"      (0x5C is a second byte)
std::string ResolveHostPath(std::string_view sjis_name);

// The entry of `host_dir` that `host_component` names: the component itself
// when something of that exact name exists (or it cannot be told), else the
// entry that equals it case-blind (ASCII letters only; the byte-wise least
// when several do), else the component unchanged. A directory that is not
// there matches nothing; one that cannot be read raises as ListDirectory.
std::string MatchEntry(const std::string& host_dir,
                       const std::string& host_component);

// Calls `take` with each name in `host_dir` but "." and "..", in the
// directory's own order. Gives false when the directory is not there
// (ENOENT, ENOTDIR, also when it goes while being read). Any other failure
// to open or read it raises its number (ErrorNumberFor: EACCES 75, EIO 57,
// ENOMEM 7): a listing is never cut short without a word.
bool ListDirectory(const std::string& host_dir,
                   const std::function<void(std::string_view name)>& take);

// True when two Shift JIS names are equal with ASCII letters compared
// case-blind; the second byte of a double-byte character is never folded.
// Raises nothing.
bool SameDosName(std::string_view a, std::string_view b);

// A Shift JIS name with its ASCII letters upper-cased, the second byte of a
// double-byte character left alone. Raises nothing.
std::string UpperCaseDosName(std::string_view sjis_name);

}  // namespace dos

#endif  // DOS_DOS_NAMES_H_
