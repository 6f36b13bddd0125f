/*
 * Checks crash reports at two levels. The first tests call writeReport and setCrashData inside the
 * test process and compare the names packed into the zip. The CrashHandling tests need a real
 * death, so crashChild forks, installs the crash handling in the child, lets it crash there and
 * hands the wait status back to the parent. The parent then checks both the signal that ended the
 * child and the archive left in the shared temporary folder.
 */
#include "crash/Crash.h"

#include "base/LuaState.h"

#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace torvo::crash {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> archiveNames(const fs::path& path) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // An archive that cannot be opened gives an empty list, so a missing report shows as a failed
  // comparison.
  if (archive == nullptr) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) names.emplace_back(zip_get_name(archive, i, 0));
  zip_discard(archive);
  // Sorted, so expectations do not depend on the order of packing; the capital G puts the log
  // before the saves.
  std::sort(names.begin(), names.end());
  return names;
}

// Save files whose modification times are `age` seconds in the past.
void writeSave(const test::TempDir& dir, const std::string& name, int age) {
  const fs::path path = dir.write(name, "save " + name);
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
}

TEST(CrashReport, HoldsTheLogAndTheTwoNewestSaves) {
  test::TempDir dir;
  test::ScopedWorkingDirectory cwd(dir.path());
  dir.write("Gloamwick.log", "log");
  writeSave(dir, "saves/world/old.dat", 300);
  writeSave(dir, "saves/world/region/newest.DAT", 10);
  writeSave(dir, "saves/world/middle.dat", 100);
  // The newest file of all, yet no .dat file, so it must not take a place. newest.DAT counts
  // despite its capitals and its subfolder.
  writeSave(dir, "saves/world/notes.txt", 1);
  ASSERT_TRUE(writeReport("Gloamwick.log", "saves/world", "crash_report.zip"));
  EXPECT_EQ(archiveNames("crash_report.zip"),
            (std::vector<std::string>{"Gloamwick.log", "saves/world/middle.dat", "saves/world/region/newest.DAT"}));
}

TEST(CrashReport, FewerThanTwoSavesAddsNone) {
  test::TempDir dir;
  test::ScopedWorkingDirectory cwd(dir.path());
  dir.write("Gloamwick.log", "log");
  writeSave(dir, "saves/one.dat", 5);
  ASSERT_TRUE(writeReport("Gloamwick.log", "saves", "crash_report.zip"));
  EXPECT_EQ(archiveNames("crash_report.zip"), std::vector<std::string>{"Gloamwick.log"});
  // An unset or missing folder is no error either.
  ASSERT_TRUE(writeReport("Gloamwick.log", "", "crash_report.zip"));
  EXPECT_EQ(archiveNames("crash_report.zip"), std::vector<std::string>{"Gloamwick.log"});
}

TEST(CrashReport, KeepsOnlyTheLatestCrashData) {
  setCrashData("first", "saves/a");
  setCrashData("second", "saves/b");
  EXPECT_EQ(crashDataName(), "second");
  EXPECT_EQ(crashDataFolder(), "saves/b");
}

// Runs `crash` in a child process set up like the game, in `dir`; returns the wait status.
template <class Crash>
int crashChild(const test::TempDir& dir, Crash crash) {
  const pid_t child = fork();
  if (child == 0) {
    // _exit ends the child without running the exit handlers and test code inherited from the
    // parent. Code 3 is a normal exit, so the callers' WIFSIGNALED check fails.
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    setup(test::gameExecutable().parent_path() / "gloamwick-crash-report");
    setCrashData("slot", "saves/slot");
    crash();
    // Reached only when crash() returns, which the tests then see as a child that was not killed.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

class CrashHandling : public testing::Test {
protected:
  void SetUp() override {
    dir.write("Gloamwick.log", "last words");
    // a.dat is the oldest of the three, so `expected` leaves it out.
    writeSave(dir, "saves/slot/a.dat", 30);
    writeSave(dir, "saves/slot/b.dat", 20);
    writeSave(dir, "saves/slot/c.dat", 10);
  }
  const std::vector<std::string> expected{"Gloamwick.log", "saves/slot/b.dat", "saves/slot/c.dat"};
  test::TempDir dir;
};

TEST_F(CrashHandling, ScriptForcedCrashLeavesAReport) {
  const int status = crashChild(dir, [] { luaState().run("utils.setCrashData('slot', 'saves/slot'); utils.crashGame()"); });
  ASSERT_TRUE(WIFSIGNALED(status));
  // Writing the report must not swallow the crash: the process still ends by its own signal.
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(archiveNames(dir / "crash_report.zip"), expected);
}

TEST_F(CrashHandling, UncaughtExceptionLeavesAReport) {
  // Thrown on a thread of its own: nothing up its stack catches it.
  const int status = crashChild(dir, [] { std::thread([] { throw std::runtime_error("nobody catches this"); }).join(); });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_EQ(archiveNames(dir / "crash_report.zip"), expected);
}

}  // namespace
}  // namespace torvo::crash
