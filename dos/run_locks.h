#ifndef DOS_RUN_LOCKS_H_
#define DOS_RUN_LOCKS_H_

// The locks that keep runs apart: one run at a time in a directory, since
// runs there share its work files, and one at a time on a file, from
// whatever directory. Linux code (run_locks.cc), over the system calls of
// host/system_calls.h; the kernel drops every lock when the process ends.

#include <string>

namespace dos {

// Holds the current directory's work files for this process until
// ReleaseWorkDirectory or the process's end, however it ends; leaves no file
// behind. Raises 70 at once when another process holds them. Nothing when
// this process holds them already.
void HoldWorkDirectory();
void ReleaseWorkDirectory();

// Holds the named file against every other process that holds it so, from
// whatever directory, until ReleaseWorkDirectory or the process's end;
// leaves no file behind. Raises 70 at once when another process holds it.
// A name that is no regular file yet (missing, a directory, a device), or a
// file system that cannot lock, holds nothing: the step that opens the file
// reports what is wrong with it.
void HoldFile(const std::string& name);

}  // namespace dos

#endif  // DOS_RUN_LOCKS_H_
