/*
 * Checks that edits on disk travel from the directory watcher through processChanges to change
 * listeners as virtual paths. Each test mounts or watches a folder, changes files under it, then
 * calls settle, which polls until enough paths have arrived. The listener writes into vectors
 * owned by the running fixture, reached through two file-level pointers that SetUp sets and
 * TearDown clears. A folder has to be watched before it is edited, so the tests mount and scan
 * first and write afterwards.
 */
#include "file/DirectoryWatcher.h"
#include "file/FileChanges.h"
#include "file/FileQueries.h"

#include "base/log/FileLog.h"
#include "file/FileLoader.h"
#include "FileFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace torvo::file::test {
namespace {

namespace fs = std::filesystem;

// Listeners are never removed, so one listener records into whichever fixture is running.
std::vector<std::string>* recording = nullptr;
// The reported paths that the file system could open when their listeners ran.
std::vector<std::string>* resolvable = nullptr;

// Tries the lookup while the listener is still running, so a path counts as opened only if it
// resolves at the moment of the report. Both pointers are null between tests, and a report
// arriving then is dropped.
int64_t record(void*, const std::string& virtualPath) {
  if (recording != nullptr) recording->push_back(virtualPath);
  if (resolvable != nullptr && virtualFileSystem && virtualFileSystem->getFileInfo(virtualPath) == 0) {
    resolvable->push_back(virtualPath);
  }
  return 0;
}

class Watcher : public FileFixture {
protected:
  void SetUp() override {
    // The static initialiser runs once per process, however many tests use the fixture.
    // Registering in each SetUp would add the listener again and record each path several times.
    static const bool listening = (addChangeListener(record, nullptr), true);
    (void)listening;
    watcher::start();
    files = std::make_shared<VirtualFileSystem>();
    virtualFileSystem = files;
    recording = &reported;
    resolvable = &opened;
  }
  void TearDown() override {
    // The listener stays registered after the test, so it must let go of these vectors before the
    // fixture that owns them is destroyed.
    recording = nullptr;
    resolvable = nullptr;
    virtualFileSystem.reset();
    files.reset();
    watcher::stop();
  }

  // Mounts a folder with the watch bit and scans it, which registers it with the watcher.
  void mountWatched(std::string_view mountPoint, const std::string& folder) {
    ASSERT_EQ(files->mount(mountPoint, folder, MountMode::Watch, 0), 0);
    ASSERT_EQ(files->list(std::string(mountPoint), nullptr, nullptr), 0);
  }

  // Feeds changes until `count` paths have been reported, within a bounded number of polls; then a
  // few more polls show that nothing else arrives.
  std::vector<std::string> settle(size_t count) {
    // Sleeps at most 300 times 5 ms, so a missing report costs about 1.5 seconds and then fails
    // the caller's comparison instead of hanging.
    for (int poll = 0; poll < 300 && reported.size() < count; ++poll) {
      processChanges();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int poll = 0; poll < 10; ++poll) processChanges();
    return reported;
  }

  std::shared_ptr<VirtualFileSystem> files;
  std::vector<std::string> reported;
  std::vector<std::string> opened;
};

TEST_F(Watcher, EditedFileReachesListenersByVirtualPath) {
  write("data/scripts/ui/menu.lua", "return 1");
  mountWatched("", "data/");
  ASSERT_EQ(files->list("scripts/", nullptr, nullptr), 0);
  write("data/scripts/ui/menu.lua", "return 2");  // in a folder the file system has not scanned yet
  write("data/top.lua", "return 3");
  EXPECT_EQ(settle(2), (std::vector<std::string>{"scripts/ui/menu.lua", "top.lua"}));
}

TEST_F(Watcher, EveryFileIsReportedButEachOncePerBatch) {
  write("data/a.lua", "");
  write("data/b.lua", "");
  mountWatched("", "data/");
  write("data/a.lua", "first write");
  write("data/a.lua", "second write");
  write("data/b.lua", "other file");
  // Both writes to a.lua happen before the first poll, so they fall into one batch and give one
  // entry. The vector comparison also fixes the order, a.lua before b.lua.
  EXPECT_EQ(settle(2), (std::vector<std::string>{"a.lua", "b.lua"}));
}

TEST_F(Watcher, FoldersAndTemporaryFilesAreSkipped) {
  mountWatched("", "data/");
  fs::create_directories(dir / "data/new/deeper");
  write("data/new/deeper/inside.lua", "x");
  write("data/save.dat.tmp", "partial");
  fs::rename(dir / "data/save.dat.tmp", dir / "data/save.dat");
  const auto paths = settle(2);
  // Counting instead of comparing whole vectors leaves the order of the two reports open, while
  // still failing on a duplicate.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "new/deeper/inside.lua"), 1) << testing::PrintToString(paths);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "save.dat"), 1) << testing::PrintToString(paths);
  for (const std::string& path : paths) EXPECT_FALSE(path.ends_with(".tmp") || path.ends_with("/")) << path;
}

TEST_F(Watcher, FilesOfAFolderMadeWhileWatchingResolve) {
  write("data/scripts/old.lua", "return 0");
  mountWatched("", "data/");
  // This lookup happens before fresh/ exists, so nothing the file system learned from it can
  // include the new folders.
  ASSERT_EQ(files->getFileInfo("scripts/old.lua"), 0);
  fs::create_directories(dir / "data/scripts/fresh/deeper");
  write("data/scripts/fresh/deeper/made.lua", "return 1");
  const auto paths = settle(1);
  ASSERT_EQ(std::count(paths.begin(), paths.end(), "scripts/fresh/deeper/made.lua"), 1) << testing::PrintToString(paths);
  // Filled inside the listener, so this proves the new file resolved during the report; the lookup
  // below only proves it afterwards.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "scripts/fresh/deeper/made.lua"), 1) << testing::PrintToString(opened);
  EXPECT_EQ(files->getFileInfo("scripts/fresh/deeper/made.lua"), 0);
  EXPECT_EQ(files->getFileInfo("scripts/old.lua"), 0);
}

TEST_F(Watcher, DeletedFileIsReportedAndNoLongerExists) {
  write("data/gone.lua", "x");
  mountWatched("", "data/");
  ASSERT_EQ(files->getFileInfo("gone.lua"), 0);
  fs::remove(dir / "data/gone.lua");
  EXPECT_EQ(settle(1), std::vector<std::string>{"gone.lua"});
  EXPECT_NE(files->getFileInfo("gone.lua"), 0);
}

TEST_F(Watcher, WorkingFolderAndDataFolderReportADataFileOnce) {
  write("data/scripts/x.lua", "");
  // With both folders mounted at the root, one file has two possible virtual paths,
  // data/scripts/x.lua and scripts/x.lua. Only the second, from the more specific mount, is
  // expected.
  mountWatched("", ".");
  mountWatched("", "data/");
  // The engine's own log in the watched working folder feeds nothing.
  ignoreChangesTo("Gloamwick.log");
  log::Destination logFile((dir / "Gloamwick.log").string(), 0, 3, false);
  for (int line = 0; line < 20; ++line) {
    torvo::log::Message message(torvo::log::Main, torvo::log::Info, "here");
    message << "line " << line;
    message.text.terminate();
    logFile.write(message);
  }
  write("data/scripts/x.lua", "changed");
  EXPECT_EQ(settle(1), std::vector<std::string>{"scripts/x.lua"});
}

TEST_F(Watcher, NestedFoldersShareOneWatchAndMissingFoldersFail) {
  fs::create_directories(dir / "data/scripts");
  std::shared_ptr<watcher::DirectoryWatcher> outer, inner, missing;
  ASSERT_EQ(watcher::watch("data/", outer), 0);
  EXPECT_EQ(watcher::watch("data/missing", missing), -1);
  EXPECT_EQ(missing, nullptr);
  ASSERT_EQ(watcher::watch("data/scripts", inner), 0);
  outer.reset();  // the inner handle keeps the shared watch alive
  // Mode 0 has no watch bit, so the report can only come from the watch held by inner. The mount
  // is what gives the changed file its virtual path.
  ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
  write("data/scripts/late.lua", "x");
  EXPECT_EQ(settle(1), std::vector<std::string>{"scripts/late.lua"});
}

}  // namespace
}  // namespace torvo::file::test
