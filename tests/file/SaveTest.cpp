/*
 * Checks that saving replaces a file completely or leaves the old one alone, and that paths cannot
 * leave the mounted folders. The failure tests break one step of an atomic save at a time,
 * opening, writing or renaming, then compare the old content, the leftovers and the log. Further
 * tests call the disk helpers and the disk loader directly, and one lets several threads save,
 * read and list on a shared file system. Results are read back both from the disk and through the
 * virtual file system, since the two could disagree.
 */
#include "FileFixture.h"

#include "file/DiskFileLoader.h"
#include "support/CaptureLog.h"

#include <csignal>
#include <thread>

#include <sys/resource.h>

namespace torvo::file::test {
namespace {

namespace fs = std::filesystem;

class AtomicSave : public FileFixture {
protected:
  // The cast of -1 gives the largest 64-bit value, so no other mount can have a higher priority
  // than this one.
  void SetUp() override { ASSERT_EQ(files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)), 0); }

  // The iterator throws when the folder is absent, so "saves" has to exist on disk before this is
  // called.
  bool anyTemporaryLeft() const {
    for (const auto& item : fs::recursive_directory_iterator(dir / "saves")) {
      if (item.path().extension() == ".tmp") return true;
    }
    return false;
  }
};

TEST_F(AtomicSave, ReplacesTheFileWholeAndLeavesNoTemporary) {
  ASSERT_EQ(files.writeAtomic("saves/slot.sav", bytesOf("first version")), 0);
  // The second content is shorter than the first, 6 bytes against 13, so writing over the old file
  // without replacing it would leave a visible tail.
  ASSERT_EQ(files.writeAtomic("saves/slot.sav", bytesOf("second")), 0);
  EXPECT_EQ(torvo::test::readFile(dir / "saves/slot.sav"), "second");
  EXPECT_EQ(readText(files, "saves/slot.sav"), "second");
  EXPECT_FALSE(anyTemporaryLeft());
}

// Each case makes one step of the save fail; the old file must survive whole and the failure
// must be reported and logged.
struct FailureCase {
  const char* name;
  const char* path;  // virtual path saved
  // Null means that the test calls limitFileSize() instead. A plain function pointer has no access
  // to the fixture, which has to remember the old limit.
  void (*arrange)(const fs::path& saves);
  // Only this prefix is compared; the text after the colon is left open.
  const char* logged;  // start of the logged line
};

class SaveFailure : public AtomicSave, public testing::WithParamInterface<FailureCase> {
protected:
  void TearDown() override {
    // The limit belongs to the whole process, so one left in place would make later tests fail.
    if (limited_) setrlimit(RLIMIT_FSIZE, &previous_);
  }
  // A disk that takes no more than a few bytes per file, as a full disk would.
  void limitFileSize() {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit small = previous_;
    // Only the soft limit drops. The hard limit stays, so the process can raise the soft one again
    // without special rights.
    small.rlim_cur = 8;
    limited_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    ASSERT_TRUE(limited_);
  }

  bool limited_ = false;
  rlimit previous_{};
};

TEST_P(SaveFailure, KeepsTheOldFile) {
  const fs::path saves = dir / "saves";
  torvo::test::writeFile(saves / "slot.sav", "old save");
  // Scans the folder before the failure is arranged: slot.sav is already known, while what arrange
  // creates on disk is not yet in the tree.
  ASSERT_EQ(files.list("saves/", nullptr, nullptr), 0);
  if (GetParam().arrange != nullptr) GetParam().arrange(saves);
  else limitFileSize();

  torvo::test::CaptureLog log;
  // 4096 bytes are far above the limit of 8, so the disk-full case fails while writing, after the
  // temporary was opened.
  EXPECT_EQ(files.writeAtomic(GetParam().path, bytesOf(std::string(4096, 'n'))), -1);
  // Lifted before the checks, because the limit also covers test output that goes to a file.
  if (limited_) {
    setrlimit(RLIMIT_FSIZE, &previous_);
    limited_ = false;
  }
  EXPECT_EQ(torvo::test::readFile(saves / "slot.sav"), "old save");
  EXPECT_EQ(readText(files, "saves/slot.sav"), "old save");
  // The first case puts a directory at this very name, so only a regular file counts as a
  // leftover.
  EXPECT_FALSE(fs::exists(saves / "slot.sav.tmp") && fs::is_regular_file(saves / "slot.sav.tmp"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_EQ(log.lines[0].text.rfind(GetParam().logged, 0), 0u) << log.lines[0].text;
}

// A directory in place of the temporary makes opening fail. A directory in place of the target
// lets the temporary be written in full and fails only at the rename, since a file cannot replace
// a directory.
INSTANTIATE_TEST_SUITE_P(
    Save, SaveFailure,
    testing::Values(
        FailureCase{"TemporaryCannotBeOpened", "saves/slot.sav",
                    [](const fs::path& saves) { fs::create_directory(saves / "slot.sav.tmp"); },
                    "Saving saves/slot.sav failed to open: "},
        FailureCase{"DiskFull", "saves/slot.sav", nullptr, "Saving saves/slot.sav failed to write: "},
        FailureCase{"TargetIsAFolder", "saves/folder",
                    [](const fs::path& saves) { torvo::test::writeFile(saves / "folder/inside", "x"); },
                    "Saving saves/folder failed to rename: "}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(AtomicSave, DiskWriteHelpersReportTheFailedStep) {
  const std::string missingFolder = (dir / "no/such/folder/file").string();
  // The helpers do not create missing folders, so the open step fails; a save through the virtual
  // file system does create them.
  const WriteResult open = writeFileAtomic(missingFolder, bytesOf("x"));
  EXPECT_EQ(open.failedStep, WriteStep::Open);
  EXPECT_EQ(open.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(writeFile(missingFolder, bytesOf("x")).failedStep, WriteStep::Open);
  EXPECT_TRUE(writeFile((dir / "saves/plain.txt").string(), bytesOf("plain")));
  EXPECT_EQ(torvo::test::readFile(dir / "saves/plain.txt"), "plain");
}

TEST_F(FileFixture, DiskLoaderReadsExactlyTheRecordedSize) {
  write("data/short.txt", "abc");
  DiskFileLoader loader("data/", 0, 0);
  std::string buffer(3, '\0');
  EXPECT_EQ(loader.read("short.txt", std::as_writable_bytes(std::span(buffer))), 0);
  EXPECT_EQ(buffer, "abc");
  std::string longer(4, '\0');
  // Asking for 4 bytes of a 3-byte file is a failure, not a short read.
  EXPECT_EQ(loader.read("short.txt", std::as_writable_bytes(std::span(longer))), -1);
  EXPECT_EQ(loader.read("missing.txt", std::as_writable_bytes(std::span(buffer))), -1);

  const auto sub = DiskFileLoader::forSubfolder(loader, "scripts");
  EXPECT_EQ(sub->root(), "data/scripts/");
  // A root without a trailing slash gets one before the subfolder is added.
  EXPECT_EQ(DiskFileLoader::forSubfolder(DiskFileLoader(".", 3, 7), "ui")->root(), "./ui/");
  EXPECT_EQ(sub->priority(), 0u);
}

// Paths from scripts and save files may try to climb out of the mounted folders.
struct EscapeCase {
  const char* name;
  const char* path;
};

class Escape : public FileFixture, public testing::WithParamInterface<EscapeCase> {};

TEST_P(Escape, NoPathReachesOutsideTheMounts) {
  write("game/data/scripts/a.lua", "inside");
  write("game/saves/slot.sav", "save");
  write("secret.txt", "outside");
  // The working folder is one level below the temporary folder, so secret.txt is a real file just
  // outside it.
  torvo::test::ScopedWorkingDirectory game(dir / "game");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  ASSERT_EQ(files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)), 0);
  const std::string path = GetParam().path;

  EXPECT_EQ(files.writeAtomic(path, bytesOf("escaped")), -1);
  EXPECT_EQ(files.write(path, bytesOf("escaped")), -1);
  EXPECT_EQ(readText(files, path), std::nullopt);
  EXPECT_EQ(files.getFileInfo(path), -1);
  std::string diskPath;
  EXPECT_EQ(files.getDiskPath(path, diskPath, true), -1);
  EXPECT_EQ(files.list(path + "/", nullptr, nullptr), -1);

  EXPECT_EQ(torvo::test::readFile(dir / "secret.txt"), "outside");
  // Searches the whole temporary folder, because an escaped write could land somewhere other than
  // secret.txt.
  for (const auto& item : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(item.path().extension(), ".tmp") << item.path();
    EXPECT_NE(torvo::test::readFile(item.path()), "escaped") << item.path();
  }
}

// Taken from the working folder, these paths all lead to the outer secret.txt.
// "saves/new/../../../secret.txt" goes down two levels and up three, through a folder that does
// not exist.
INSTANTIATE_TEST_SUITE_P(FileSystem, Escape,
                         testing::Values(EscapeCase{"Parent", "../secret.txt"},
                                         EscapeCase{"FromSaves", "saves/../../secret.txt"},
                                         EscapeCase{"FromSubfolder", "scripts/../../secret.txt"},
                                         EscapeCase{"Backslashes", "saves\\..\\..\\secret.txt"},
                                         EscapeCase{"Dot", "./../secret.txt"},
                                         EscapeCase{"NewFolders", "saves/new/../../../secret.txt"}),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// Workers of asynchronous loads and saves use the file system beside the main thread.
TEST_F(AtomicSave, ThreadsShareTheFileSystem) {
  constexpr int Threads = 4, Rounds = 40;
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t) {
    workers.emplace_back([this, t] {
      for (int round = 0; round < Rounds; ++round) {
        // Threads write only below their own folder, so a read straight after a save must give
        // that save's content. Five names over 40 rounds mean that files are replaced repeatedly
        // while others list the parent.
        const std::string path = "saves/t" + std::to_string(t) + "/r" + std::to_string(round % 5) + ".sav";
        const std::string content = std::to_string(t) + ":" + std::to_string(round);
        EXPECT_EQ(files.writeAtomic(path, bytesOf(content)), 0);
        EXPECT_EQ(readText(files, path), content);
        std::vector<FileInfo> listing;
        EXPECT_EQ(files.list("saves/", &listing, nullptr), 0);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < Threads; ++t) {
    // The last round is 39, and 39 % 5 is 4, so r4.sav must hold the final content of its thread.
    EXPECT_EQ(readText(files, "saves/t" + std::to_string(t) + "/r4.sav"), std::to_string(t) + ":39");
  }
  EXPECT_FALSE(anyTemporaryLeft());
}

}  // namespace
}  // namespace torvo::file::test
