#ifndef TESTS_SUPPORT_POSIX_SYSTEM_CALL_DOUBLE_H_
#define TESTS_SUPPORT_POSIX_SYSTEM_CALL_DOUBLE_H_

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// One call through the host's system-call table.
struct SystemCall {
  const char* name;  // "open", "write", "fsync", "readdir", ...
  long number;       // 1 for the first call seen, and so on
  int fd;            // the descriptor it works on (a directory's for readdir
                     // and closedir), or -1
  std::string path;  // the name it works on, or empty
};

// Stands in for the host's system calls for its lifetime (one at a time).
// Every call is recorded and handed to `decide`, which gives 0 to let the
// host carry it out, or an errno value to fail it with, the host untouched
// (a failed readdir gives nullptr, a failed closedir leaves the directory
// open).
class SystemCallDouble {
 public:
  using Decide = std::function<int(const SystemCall& call)>;
  explicit SystemCallDouble(Decide decide);
  ~SystemCallDouble();
  SystemCallDouble(const SystemCallDouble&) = delete;
  SystemCallDouble& operator=(const SystemCallDouble&) = delete;

  // The names of the calls seen, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  // How many calls `decide` failed.
  long failed() const { return failed_; }

  // For the table's entries: records the call and gives what `decide` says.
  // Calls from several threads are taken one at a time.
  int Decision(const char* name, int fd, const char* path);

 private:
  Decide decide_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
  long failed_ = 0;
};

// A decision that fails call number `at` (from 1) with `errno_value`.
SystemCallDouble::Decide FailCall(long at, int errno_value);

// True when the descriptor is open on a directory.
bool IsDirectory(int fd);

}  // namespace test_support

#endif  // TESTS_SUPPORT_POSIX_SYSTEM_CALL_DOUBLE_H_
