/*
 * Puts a table of system calls in the host's place whose entries first ask the live double whether
 * to fail. Constructing a SystemCallDouble sets `active` and installs kDouble; from then on an
 * entry goes through Through, which has Decision record the call and give 0 or an errno value,
 * then either forwards the call to the host's own table or fails it. The entries receive no
 * pointer to the double, so they reach it through `active`, which is why a second one is refused.
 */
#include "tests/support/posix/system_call_double.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "host/system_calls.h"

namespace test_support {
namespace {

using host::HostSystemCalls;

// Read without a lock, since mutex_ guards only what Decision does. Make and destroy a double
// while no other thread is calling through the table.
SystemCallDouble* active = nullptr;

// Runs `call` on the host unless the double says it fails, with -1 or, for
// a call that gives a pointer, nullptr.
template <typename Result, typename Call>
Result Through(const char* name, int fd, const char* path, Call call) {
  if (active != nullptr) {
    // A nonzero decision returns before `call` runs. With FailCall(2, ENOSPC) the first call gets
    // 0 and is forwarded; if the second is a write, it gives -1 with errno ENOSPC.
    if (int error = active->Decision(name, fd, path)) {
      // Set after Decision has returned, so that nothing done while recording or deciding can
      // overwrite it.
      errno = error;
      // Must be chosen at compile time: -1 cannot be static_cast to a pointer such as DIR*, and
      // nullptr cannot be returned as an int.
      if constexpr (std::is_pointer_v<Result>) {
        return nullptr;
      } else {
        return static_cast<Result>(-1);
      }
    }
  }
  // Going through the installed table instead would lead back into kDouble and never end.
  return call(HostSystemCalls());
}

using Host = host::SystemCalls;

// The entries are positional, so their order must match the members of host::SystemCalls.
// Neighbours such as lstat and stat, or rename and link, have the same signature, and swapping
// them would still compile.
const Host kDouble = {
    [](const char* path, int flags, mode_t mode) {
      return Through<int>("open", -1, path, [&](const Host& h) {
        return h.open(path, flags, mode);
      });
    },
    [](int fd, void* bytes, std::size_t size) {
      return Through<ssize_t>("read", fd, nullptr, [&](const Host& h) {
        return h.read(fd, bytes, size);
      });
    },
    [](int fd, const void* bytes, std::size_t size) {
      return Through<ssize_t>("write", fd, nullptr, [&](const Host& h) {
        return h.write(fd, bytes, size);
      });
    },
    [](int fd) {
      return Through<int>("close", fd, nullptr,
                          [&](const Host& h) { return h.close(fd); });
    },
    [](int fd, struct stat* st) {
      return Through<int>("fstat", fd, nullptr,
                          [&](const Host& h) { return h.fstat(fd, st); });
    },
    [](const char* path, struct stat* st) {
      return Through<int>("lstat", -1, path,
                          [&](const Host& h) { return h.lstat(path, st); });
    },
    [](const char* path, struct stat* st) {
      return Through<int>("stat", -1, path,
                          [&](const Host& h) { return h.stat(path, st); });
    },
    [](int dir_fd, const char* path, int mode, int flags) {
      // `dir_fd` is not passed to the decision, which sees -1 and the path exactly as given, even
      // when it is relative to that directory.
      return Through<int>("faccessat", -1, path, [&](const Host& h) {
        return h.faccessat(dir_fd, path, mode, flags);
      });
    },
    [](const char* path, char* bytes, std::size_t size) {
      return Through<ssize_t>("readlink", -1, path, [&](const Host& h) {
        return h.readlink(path, bytes, size);
      });
    },
    [](const char* path) {
      return Through<int>("unlink", -1, path,
                          [&](const Host& h) { return h.unlink(path); });
    },
    [](const char* from, const char* to) {
      // Of two paths only the destination reaches the decision; link, linkat and exchange likewise
      // report their second path.
      return Through<int>("rename", -1, to,
                          [&](const Host& h) { return h.rename(from, to); });
    },
    [](const char* from, const char* to) {
      return Through<int>("link", -1, to,
                          [&](const Host& h) { return h.link(from, to); });
    },
    [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
      return Through<int>("linkat", -1, to, [&](const Host& h) {
        return h.linkat(from_dir, from, to_dir, to, flags);
      });
    },
    [](int fd) {
      return Through<int>("fsync", fd, nullptr,
                          [&](const Host& h) { return h.fsync(fd); });
    },
    [](int fd, uid_t owner, gid_t group) {
      return Through<int>("fchown", fd, nullptr, [&](const Host& h) {
        return h.fchown(fd, owner, group);
      });
    },
    [](int fd, mode_t mode) {
      return Through<int>("fchmod", fd, nullptr,
                          [&](const Host& h) { return h.fchmod(fd, mode); });
    },
    [](int fd, int operation) {
      return Through<int>("flock", fd, nullptr, [&](const Host& h) {
        return h.flock(fd, operation);
      });
    },
    [](int out, int in) {
      // The descriptor reported is the one written to. Here `out` is the first parameter, while in
      // copy_file_range below it is the second.
      return Through<int>("clone_file", out, nullptr,
                          [&](const Host& h) { return h.clone_file(out, in); });
    },
    [](int in, int out, std::size_t size) {
      return Through<ssize_t>(
          "copy_file_range", out, nullptr,
          [&](const Host& h) { return h.copy_file_range(in, out, size); });
    },
    [](int fd, off_t offset, off_t size) {
      return Through<int>("sync_file_range", fd, nullptr, [&](const Host& h) {
        return h.sync_file_range(fd, offset, size);
      });
    },
    [](int fd, void* bytes, std::size_t size, off_t offset) {
      return Through<ssize_t>("pread", fd, nullptr, [&](const Host& h) {
        return h.pread(fd, bytes, size, offset);
      });
    },
    [](const char* a, const char* b) {
      return Through<int>("exchange", -1, b,
                          [&](const Host& h) { return h.exchange(a, b); });
    },
    [](int fd, off_t size) {
      return Through<int>("ftruncate", fd, nullptr,
                          [&](const Host& h) { return h.ftruncate(fd, size); });
    },
    [](const char* path, char* names, std::size_t size) {
      return Through<ssize_t>("llistxattr", -1, path, [&](const Host& h) {
        return h.llistxattr(path, names, size);
      });
    },
    [](const char* path, const char* name, void* value, std::size_t size) {
      return Through<ssize_t>("lgetxattr", -1, path, [&](const Host& h) {
        return h.lgetxattr(path, name, value, size);
      });
    },
    [](int fd, char* names, std::size_t size) {
      return Through<ssize_t>("flistxattr", fd, nullptr, [&](const Host& h) {
        return h.flistxattr(fd, names, size);
      });
    },
    [](int fd, const char* name, const void* value, std::size_t size,
       int flags) {
      return Through<int>("fsetxattr", fd, nullptr, [&](const Host& h) {
        return h.fsetxattr(fd, name, value, size, flags);
      });
    },
    [](int fd, const char* name) {
      return Through<int>("fremovexattr", fd, nullptr, [&](const Host& h) {
        return h.fremovexattr(fd, name);
      });
    },
    [](const char* path) {
      return Through<DIR*>("opendir", -1, path,
                           [&](const Host& h) { return h.opendir(path); });
    },
    [](DIR* dir) {
      // A null result also means the end of the directory, so a caller can tell a failure only by
      // errno. dirfd is called directly and is therefore not recorded.
      return Through<struct dirent*>(
          "readdir", dirfd(dir), nullptr,
          [&](const Host& h) { return h.readdir(dir); });
    },
    [](DIR* dir) {
      return Through<int>("closedir", dirfd(dir), nullptr,
                          [&](const Host& h) { return h.closedir(dir); });
    },
};

}  // namespace

// A second double throws before it touches `active` or the table. Its destructor then does not
// run, so the first one stays installed.
SystemCallDouble::SystemCallDouble(Decide decide) : decide_(std::move(decide)) {
  if (active != nullptr) {
    throw std::logic_error("one system-call double at a time");
  }
  active = this;
  // Installed last, so that the first call to arrive through kDouble already finds `active` set.
  host::InstallSystemCalls(&kDouble);
}

SystemCallDouble::~SystemCallDouble() {
  // The reverse of the constructor: the table is taken out before `active` is cleared.
  host::InstallSystemCalls(nullptr);
  active = nullptr;
}

int SystemCallDouble::Decision(const char* name, int fd, const char* path) {
  // Held while `decide_` runs, so a decision may keep state of its own without a lock. It must not
  // call through the installed table, because this mutex is not recursive and the thread would
  // block on itself.
  std::lock_guard lock(mutex_);
  calls_.emplace_back(name);
  // The name is already in calls_, so its size is this call's number, 1 for the first. A null path
  // becomes empty text because a std::string cannot be built from nullptr.
  SystemCall call{name, static_cast<long>(calls_.size()), fd,
                  path != nullptr ? path : ""};
  // Calling an empty std::function would throw; without a decision the calls are only recorded.
  int error = decide_ ? decide_(call) : 0;
  if (error != 0) {
    ++failed_;
  }
  return error;
}

SystemCallDouble::Decide FailCall(long at, int errno_value) {
  // Counts calls of every kind together, not only those of one name. An `at` of 0, or one past the
  // last call, fails nothing, which failed() then shows as 0.
  return [at, errno_value](const SystemCall& call) {
    return call.number == at ? errno_value : 0;
  };
}

bool IsDirectory(int fd) {
  struct stat st;
  // Asks the host directly, so the query is not recorded and a decision can use it while Decision
  // holds the lock. A descriptor that fstat rejects gives false.
  return HostSystemCalls().fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace test_support
