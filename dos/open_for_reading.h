#ifndef DOS_OPEN_FOR_READING_H_
#define DOS_OPEN_FOR_READING_H_

// The one open of a host file for reading, shared by the services that
// each keep their own rule of what is no file to read.

#include <sys/stat.h>

#include <string>

namespace dos {

// What an open refuses beside what the host refuses.
enum class Refuse {
  kDirectories,        // INT 21h: MS-DOS opens no directory as a file
  kAllButRegularFiles  // the file services and COPY: no pipe, device, socket
};

// Opens `host_path` for reading without ever waiting on it (a pipe's open
// would wait for a writer, and its reads for data), again where a signal
// interrupted the open, and fills `st` with what it opened. Gives the
// descriptor, or -1 with errno set: the host's reason, EISDIR for a refused
// directory, EACCES for another refused kind (a socket, which cannot be
// opened at all, among them where everything but regular files is
// refused).
int OpenForReading(const std::string& host_path, Refuse refuse,
                   struct stat& st);

}  // namespace dos

#endif  // DOS_OPEN_FOR_READING_H_
