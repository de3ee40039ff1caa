#ifndef DOS_COMMAND_INTERPRETER_H_
#define DOS_COMMAND_INTERPRETER_H_

// The system's command interpreter. There is no external one: the commands
// are carried out in process, and no name is ever handed to a shell.

#include <string>
#include <vector>

#include "dos/file_services.h"

namespace dos {

// The file in the current directory that marks a COPY writing its
// destination in place (below) until that is done.
inline constexpr char kCopyMarkFileName[] = "OKIKAERU.MRK";

// Carries out one command given as its words, the first being the command's
// name ("COPY", source, destination). Each word is used exactly as given: a
// name holding blanks stays one name. Shows the command's messages on the
// console and gives its result: 0 when it succeeded, else the error number
// that fits the cause (53 source missing, 76 path missing, 61 disk full,
// 70 read-only file system, 75 access denied, 64 bad name, 57 I/O fault).
// Raises nothing of its own: every failure is a result and a message.
// The command's name is compared case-blind. An unknown command gives 5
// with "コマンドまたはファイル名が違います"; COPY with other than two names,
// or onto its own source (the same name, or a symbolic link to it; but see
// SetReplacedFileNames), gives 5. A COPY between two hard links of one file
// is complete already: it moves nothing and succeeds. Names are taken
// literally: no wildcards.
//
// COPY copies the file's bytes whole (a 0x1A byte is data). A destination
// stays the same file: its other names, owner, group, mode, access list and
// extended attributes are kept. Where renaming a new file over it keeps all
// of that (it has one name, and a new file of ours can be given its owner
// and attributes), it is replaced whole or not at all (written beside it,
// unnamed until it is complete where the file system allows, flushed,
// renamed over it, the directory flushed). Otherwise it is written in place:
// the source is flushed first, and a mark (kCopyMarkFileName in the current
// directory, and an extended attribute on the destination naming that
// directory) stands until the destination is whole and flushed; an
// interrupted in-place COPY is finished by SettleInterruptedCopies. A
// program that holds the destination open sees the new bytes only in
// place; after a rename it keeps the old file. A failed flush of the
// directory after the rename gives 57. A directory as
// the destination receives the file under the source's name. A read-only
// file, a device or a pipe as the destination, and anything but a regular
// file as the source, are refused (75) without waiting on them. A new file
// left by a process killed while renaming it is removed by a later COPY
// into its directory. A destination that
// is a symbolic link is written at the file it names, and stays a link,
// unless the name is one of the work files (below). On success it shows
// "        1 個のファイルをコピーしました"; on failure a line telling why and
// "        0 個のファイルをコピーしました".
int ExecuteCommand(const std::vector<std::string>& words);

// Names of the program's own work files (Shift JIS, compared case-blind with
// the words given to ExecuteCommand). A COPY to one of them replaces a
// symbolic link that stands at the name instead of writing through it.
void SetWorkFileNames(const std::vector<std::string>& names);

// Names of the files that are deleted right after they have been copied
// from. A COPY from one of them may hand its data over by a hard link (when
// it is the file's only name and the destination is on the same file
// system) instead of copying it, since nothing ever writes it again.
void SetHandOverFileNames(const std::vector<std::string>& names);

// Names of the files that a COPY onto them replaces whole right after they
// have been copied from. A COPY from one of them may give the destination
// the file's own data by a hard link (when it is the file's only name, not
// reached through a symbolic link, and the destination is on the same file
// system) instead of copying it: the replacing COPY renames a new file over
// the name, after which the old data is the destination's alone. Such a
// destination has the file's own mode and owner. Until the replacing COPY
// succeeds the two names share the data: a COPY between them is carried
// out, not refused as onto itself, and a COPY onto the replaced file that
// fails first gives the destination a copy of its own (where there is room;
// else it stays a link, which still holds the old bytes).
void SetReplacedFileNames(const std::vector<std::string>& names);

// A COPY from or onto the named file (compared case-blind) requires it to be
// the file of `stamp`, unchanged: else it gives 70 and copies nothing. Onto
// it, the check and the replacement are one step (the two names are
// exchanged and the file swapped out is checked; another file is put back)
// where the file system can exchange names, else the check comes just
// before the rename.
void ExpectFileStamp(const std::string& name, const FileStamp& stamp);

// Settles the in-place COPY that a process killed (or failed) while writing
// left marked, before a run on `target` in the current directory writes
// anything: the mark of this directory, whatever its destination, and the
// mark `target` carries of a run in another directory (whose work files are
// then held, as HoldWorkDirectory holds this one's, until the process
// ends). Such a COPY is finished from its complete source, with a line on
// the console that says so. With `restoring`, a mark of this directory on
// `target` itself is left to the restore, which replaces the target whole
// and takes the mark away. Raises 70 when a mark cannot be settled (its
// source or destination is no longer the file it names, or the other
// directory is in use by another run), nothing written; a failure to write
// raises its own number, the mark kept.
void SettleInterruptedCopies(const std::string& target, bool restoring);

}  // namespace dos

#endif  // DOS_COMMAND_INTERPRETER_H_
