#ifndef DOS_COPY_MARKS_H_
#define DOS_COPY_MARKS_H_

// The mark of a COPY that writes its destination in place: while it stands,
// the destination may be torn, and only the complete source can make it
// whole. It is a file in the work directory (the current one), naming the
// source and the destination, and an extended attribute on the destination
// naming that directory, so that a run in the directory and a run on the
// destination from anywhere both find it. Where the destination's file
// system has no extended attributes, only the directory's file is left.
//
// Order: the attribute is set before the file is written and removed after
// the file is gone; so an attribute without its file is stale (the write
// had not begun, or had ended), and only a file means a write that may have
// been cut short.

#include <sys/stat.h>

#include <string>

#include "dos/command_interpreter.h"

namespace dos {

// The mark's file in the work directory.
inline constexpr const char* kCopyMarkFile = kCopyMarkFileName;

// Marks `destination` (open for writing at `out`, of status `out_st`) as
// written in place from `source` (of status `source_st`); both host paths,
// made absolute here. Gives 0 or an errno value; on failure nothing is
// marked.
int BeginMark(const std::string& source, const struct stat& source_st,
              const std::string& destination, int out,
              const struct stat& out_st);

// Takes the mark away once the destination is whole and flushed. Gives 0
// or an errno value.
int EndMark(int out);

// Removes the work directory's mark when it names the file of `st`: a COPY
// has just made that file whole another way. Gives 0 or an errno value.
int ClearMarkOf(const struct stat& st);

// Settles every mark that a run on `target` (host path) in the current
// directory must see before it writes anything: the current directory's,
// and the one `target` carries for another directory (whose work files are
// then held for the rest of the process). An interrupted copy is finished
// from its source, and a line on the console says so. With `restoring`, a
// mark of this directory on `target` itself is left for the restore, which
// replaces the target whole. Raises 70 when a mark cannot be settled (its
// source or destination is not the file it names, or the other directory is
// in use), the error's own number when finishing fails; nothing is written
// then.
void SettleMarks(const std::string& target, bool restoring);

}  // namespace dos

#endif  // DOS_COPY_MARKS_H_
