// The terminfo lookup over the system's own entries (ncurses-base, which
// every Debian system has) and over entries compiled here with tic.

#include "host/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ScopedEnv;

using host::TerminalCanPlaceCursor;
using test_support::TempDir;
using test_support::WriteFileBytes;

// A fresh database of our own, searched first; no ~/.terminfo in the way.
class Terminfo : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tic -V >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tic (ncurses-bin) is not installed";
    }
  }
  // Compiles `source` into our database; false when tic refuses it.
  bool Compile(const std::string& source) {
    WriteFileBytes(dir_.File("source"), source);
    std::string command = "tic -x -o '" + database_ + "' '" +
                          dir_.File("source") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  TempDir dir_;
  std::string database_ = dir_.File("db");
  ScopedEnv home_{"HOME", dir_.path()};
  ScopedEnv terminfo_{"TERMINFO", database_};
  ScopedEnv dirs_{"TERMINFO_DIRS", std::nullopt};
};

TEST_F(Terminfo, SystemEntries) {
  struct Case {
    const char* term;
    bool able;
  };
  const Case cases[] = {
      {"dumb", false}, {"", false},
      {"xterm", true}, {"vt100", true},
      {"linux", true}, {"screen", true},
      {"ansi", true},  {"no-such-terminal-type", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TerminalCanPlaceCursor(c.term), c.able);
  }
}

TEST_F(Terminfo, OwnEntriesInBothNumberSizes) {
  // colors#65536 makes tic write numbers of 32 bits, which moves the string
  // table; without it they are 16 bits.
  ASSERT_TRUE(Compile(
      "plain-cup|test,\n\tcols#80, bel=^G, cup=\\E[%i%p1%d;%p2%dH,\n"
      "plain-none|test,\n\tcols#80, bel=^G, cr=\\r,\n"
      "wide-cup|test,\n\tcolors#65536, cols#80, cup=\\E[%i%p1%d;%p2%dH,\n"
      "wide-none|test,\n\tcolors#65536, cols#80, bel=^G,\n"
      "cancelled|test,\n\tcup@, use=plain-cup,\n"
      "xterm|an xterm here without cursor addressing,\n\tcols#80, bel=^G,\n"));
  struct Case {
    const char* term;
    bool able;
  };
  const Case cases[] = {
      {"plain-cup", true},
      {"plain-none", false},
      {"wide-cup", true},
      {"wide-none", false},
      {"cancelled", false},
      // $TERMINFO is searched before the system's directories.
      {"xterm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TerminalCanPlaceCursor(c.term), c.able);
  }
}

TEST_F(Terminfo, WhatIsNoEntryIsPassedOver) {
  // A file that is not a compiled entry, in front of the system's xterm.
  std::filesystem::create_directories(database_ + "/x");
  WriteFileBytes(database_ + "/x/xterm", "not an entry");
  WriteFileBytes(database_ + "/x/xshort", "\x1a\x01");
  EXPECT_TRUE(TerminalCanPlaceCursor("xterm"));
  EXPECT_TRUE(TerminalCanPlaceCursor("xshort"));
  // A type with a slash is never read as a path.
  std::filesystem::create_directories(dir_.File("d"));
  std::filesystem::copy_file("/lib/terminfo/d/dumb", dir_.File("d/dumb"));
  EXPECT_TRUE(TerminalCanPlaceCursor("../d/dumb"));
}

TEST_F(Terminfo, TerminfoDirsAndTheSystemDirectoriesInIt) {
  ASSERT_TRUE(Compile("listed|test,\n\tcols#80, bel=^G,\n"));
  ScopedEnv no_terminfo("TERMINFO", std::nullopt);
  EXPECT_TRUE(TerminalCanPlaceCursor("listed"));  // not found: unknown
  ScopedEnv dirs("TERMINFO_DIRS", "/nonexistent:" + database_ + ":");
  EXPECT_FALSE(TerminalCanPlaceCursor("listed"));
  EXPECT_FALSE(TerminalCanPlaceCursor("dumb"));
  EXPECT_TRUE(TerminalCanPlaceCursor("xterm"));
}

}  // namespace
