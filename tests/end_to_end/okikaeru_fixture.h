#ifndef TESTS_END_TO_END_OKIKAERU_FIXTURE_H_
#define TESTS_END_TO_END_OKIKAERU_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/posix/run_program.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/sjis.h"
#include "tests/support/temp_dir.h"

namespace okikaeru_test {

using test_support::Sjis;
using test_support::Utf8;

// The built okikaeru run in a fresh directory, in stream mode.
class Okikaeru : public ::testing::Test {
 protected:
  test_support::ProgramResult Run(const std::vector<std::string>& args,
                                  const std::string& input = "");
  // The same with standard error apart, in `error`, under the locale
  // `locale` (LC_ALL).
  test_support::ProgramResult RunApart(const std::vector<std::string>& args,
                                       const std::string& input = "",
                                       const std::string& locale = "C.UTF-8");
  void Put(const std::string& name, const std::string& bytes);
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const;
  std::string Path(const std::string& name) const { return dir_->File(name); }
  // Starts again in a new empty directory (one per case of a table).
  void Fresh() { dir_ = std::make_unique<test_support::TempDir>(); }

  std::unique_ptr<test_support::TempDir> dir_ =
      std::make_unique<test_support::TempDir>();
};

// The same, with a small tmpfs of our own at disk_ for a full disk. A test
// is skipped where no tmpfs can be mounted (it needs root).
class OkikaeruOnSmallDisk : public Okikaeru {
 protected:
  void MountDisk(const std::string& size);
  // The built okikaeru run with the small disk as the current directory.
  test_support::ProgramResult RunOnDisk(const std::vector<std::string>& args,
                                        const std::string& input = "");

  std::string disk_;
  std::unique_ptr<test_support::ScratchMount> mount_;
};

// The same on a disk of 64 KiB, mounted before each test: room for a few
// small files, soon full.
class OkikaeruOnTinyDisk : public OkikaeruOnSmallDisk {
 protected:
  void SetUp() override { MountDisk("64k"); }
};

// The message of a COPY that copied its file.
inline const std::string kCopied = "        1 個のファイルをコピーしました\n";

// The report lines of error `number` for target `name` (UTF-8 output).
std::string ReportOf(int number, const std::string& name);

// A pair file of the given Shift JIS texts, ended by two empty lines.
std::string PairFile(const std::vector<std::string>& texts);

}  // namespace okikaeru_test

#endif  // TESTS_END_TO_END_OKIKAERU_FIXTURE_H_
