#ifndef TESTS_SUPPORT_SCRATCH_MOUNT_H_
#define TESTS_SUPPORT_SCRATCH_MOUNT_H_

#include <string>

namespace test_support {

// A small tmpfs of our own mounted at `dir` (needs root; ok() tells), for a
// full or a read-only disk. Unmounted at the end.
class ScratchMount {
 public:
  ScratchMount(const std::string& dir, const std::string& size);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool ok() const { return mounted_; }
  // Remounts the file system read-only; false when that fails.
  bool MakeReadOnly();

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_SCRATCH_MOUNT_H_
