#ifndef TESTS_SUPPORT_TEMP_DIR_H_
#define TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <vector>

namespace test_support {

// A fresh directory under TMPDIR, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes the temporary directory the current one for its lifetime.
class InTempDir : public TempDir {
 public:
  InTempDir();
  ~InTempDir();

 private:
  std::string previous_;
};

// Whole-file helpers for fixtures.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// Sets a file's time of last write to a local time; false when it fails.
bool SetLocalWriteTime(const std::string& path, int year, int month, int day,
                       int hour, int minute, int second);
// The names in a directory, sorted.
std::vector<std::string> EntryNames(const std::string& dir);

}  // namespace test_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
