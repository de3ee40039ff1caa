#ifndef DOS_NEW_FILE_H_
#define DOS_NEW_FILE_H_

// A file's bytes moved into a new file that takes a destination's place
// whole or not at all, and the helpers such copies share. Every call goes
// through the system-call table.

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "dos/file_services.h"

namespace dos {

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd);
  // Closes now; gives 0 or the errno value.
  int Close();

 private:
  int fd_;
};

// The parts of a host path: "." and "/" where the path has no directory.
std::string DirectoryOf(const std::string& path);
std::string BaseOf(const std::string& path);
std::string Join(const std::string& dir, const std::string& name);

// 0666 less the process's umask.
mode_t NewFileMode();

// The file a chain of symbolic links ends at (the last name, existing or
// not). Gives 0 or an errno value.
int FollowLinks(const std::string& path, std::string* target);

// Copies every byte of `in` from its reading position to `out` at its
// writing position (a binary copy: a 0x1A byte is data). Gives 0 or an errno
// value.
int CopyData(int in, int out);

// Flushes a directory, which makes a rename in it durable. Gives 0 or an
// errno value; a directory that may not be opened, or cannot be flushed at
// all, gives 0.
int SyncDirectory(const std::string& dir);

// Removes from `dir` the new files that copies of processes that no longer
// run left behind (killed as they renamed them).
void RemoveStrays(const std::string& dir);

// Makes a new file for writing in `dir` (`mode` less the umask): without a
// name where the file system allows, so that a process killed before it is
// named leaves nothing, else under a new name beside, set in `name` (empty
// for an unnamed file), which a later RemoveStrays removes if the process
// dies. Gives the descriptor, or -1 with errno set.
int MakeNewFile(const std::string& dir, mode_t mode, std::string* name);

// Gives the unnamed open file `fd` a new name in `dir`, set in `name`.
// Gives 0 or an errno value.
int NameNewFile(int fd, const std::string& dir, std::string* name);

// True when an open file is still the one a stamp was taken of, unchanged.
bool HasStamp(const struct stat& st, const FileStamp& stamp);

// What Replacement::Commit gives when the destination is no longer the file
// it was expected to be: another program replaced or changed it.
constexpr int kReplacedMeanwhile = EBUSY;

// A new file beside a destination, that takes the destination's place
// whole or is removed: written or linked first, flushed, then renamed over.
// Where the file system allows, it has no name until it is complete, so a
// process killed while writing it leaves nothing behind.
class Replacement {
 public:
  explicit Replacement(const std::string& destination);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Makes the new file, empty and open for writing at fd(). Gives 0 or an
  // errno value.
  int Create();

  // Makes the new file a second name of the open file `source`, whose data
  // is then handed over instead of copied: the file that was opened, not
  // whatever has its name by now. False when that cannot be (another file
  // system, no hard links, no /proc).
  bool Link(int source);

  int fd() const { return out_.get(); }

  // Flushes the new file's data; a named one is closed. Gives 0 or an
  // errno value.
  int Seal();

  // Puts the new file in the destination's place and makes that durable.
  // With `expected`, the destination must still be the file of that stamp:
  // the two are exchanged at once and the file swapped out is checked (or,
  // where the file system cannot exchange, the destination is checked just
  // before the rename); another file there is put back and left alone, and
  // the result is kReplacedMeanwhile. Gives 0 or an errno value.
  int Commit(const FileStamp* expected = nullptr);

 private:
  int Name();

  std::string destination_;
  std::string dir_;
  std::string temporary_;  // the new file's name until it is renamed
  bool unnamed_ = false;
  Descriptor out_;
};

}  // namespace dos

#endif  // DOS_NEW_FILE_H_
