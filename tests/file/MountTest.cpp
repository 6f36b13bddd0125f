#include "FileFixture.h"

#include "base/Module.h"
#include "support/CaptureLog.h"

#include <ctime>

namespace torvo::file::test {
namespace {

constexpr uint64_t Strongest = static_cast<uint64_t>(-1);

// The program's own mounts, in its order: the working folder and "data/" at 0, "saves/" at -1
// (the highest), the mods folder at 1.
class ProgramMounts : public FileFixture {
protected:
  void mountAll() {
    ASSERT_EQ(files.mount("", ".", 7, 0), 0);
    ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
    ASSERT_EQ(files.mount("saves/", "saves/", 1, Strongest), 0);
    ASSERT_EQ(files.mount("", "mods/gloamwick", 3, 1), 0);
  }
};

TEST_F(ProgramMounts, StrongerMountsProvideTheFile) {
  write("data/only-data.txt", "data");
  write("data/both.txt", "data");
  write("mods/gloamwick/both.txt", "mods");
  write("data/saves/slot.sav", "data");
  write("mods/gloamwick/saves/slot.sav", "mods");
  write("saves/slot.sav", "saves");
  // The saves folder wins although its copy is the oldest.
  setModifiedTime(dir / "saves/slot.sav", 1000);
  mountAll();

  EXPECT_EQ(readText(files, "only-data.txt"), "data");
  EXPECT_EQ(readText(files, "both.txt"), "mods");
  EXPECT_EQ(readText(files, "saves/slot.sav"), "saves");
  std::string diskPath;
  ASSERT_EQ(files.getDiskPath("saves/slot.sav", diskPath), 0);
  EXPECT_EQ(diskPath, "saves/slot.sav");
  ASSERT_EQ(files.getDiskPath("both.txt", diskPath), 0);
  EXPECT_EQ(diskPath, "mods/gloamwick/both.txt");
}

// "." and "data/" share priority 0: a copy modified more than two seconds later wins, otherwise
// the copy met last (the working folder, whose scan is still pending when "data/" is merged).
struct TieCase {
  const char* name;
  int64_t dataTime;
  int64_t workingTime;
  const char* expected;
};

class EqualPriority : public ProgramMounts, public testing::WithParamInterface<TieCase> {};

TEST_P(EqualPriority, NewerByMoreThanTwoSecondsOrLastMet) {
  const int64_t base = static_cast<int64_t>(std::time(nullptr)) - 1000;
  write("data/tie.txt", "data");
  write("tie.txt", "working");
  setModifiedTime(dir / "data/tie.txt", base + GetParam().dataTime);
  setModifiedTime(dir / "tie.txt", base + GetParam().workingTime);
  ASSERT_EQ(files.mount("", ".", 7, 0), 0);
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  EXPECT_EQ(readText(files, "tie.txt"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Mount, EqualPriority,
                         testing::Values(TieCase{"DataNewerByThree", 3, 0, "data"},
                                         TieCase{"DataNewerByTwo", 2, 0, "working"},
                                         TieCase{"SameTime", 0, 0, "working"},
                                         TieCase{"WorkingNewerByTwo", 0, 2, "working"},
                                         TieCase{"WorkingNewerByThree", 0, 3, "working"}),
                         [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

TEST_F(ProgramMounts, RootKeepsTheWorkingFolderUntilTheModsFolderIsMounted) {
  std::filesystem::create_directory(dir / "data");
  ASSERT_EQ(files.mount("", ".", 7, 0), 0);
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  std::string folder;
  ASSERT_EQ(files.find("settings.json", folder, true), 0);
  EXPECT_EQ(folder, ".");
  ASSERT_EQ(files.mount("", "mods/gloamwick", 3, 1), 0);
  ASSERT_EQ(files.find("settings.json", folder, true), 0);
  EXPECT_EQ(folder, "mods/gloamwick");
}

TEST_F(FileFixture, MissingFolderIsCreatedAndMountedUnlessItMustExist) {
  torvo::test::CaptureLog log;
  EXPECT_EQ(files.mount("", "data/", 7, 0), -1);
  EXPECT_FALSE(onDisk("data"));

  // A first run finds no saves folder: it is created and mounted like any other, so that saves
  // go there at its priority from the start.
  ASSERT_EQ(files.mount("saves/", "saves/", 1, Strongest), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "saves"));
  ASSERT_EQ(files.writeAtomic("saves/run/world.sav", bytesOf("world")), 0);
  EXPECT_EQ(torvo::test::readFile(dir / "saves/run/world.sav"), "world");
  std::string diskPath;
  ASSERT_EQ(files.getDiskPath("saves/run/world.sav", diskPath), 0);
  EXPECT_EQ(diskPath, "saves/run/world.sav");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(FileFixture, MountRaisesWhenTheFolderCannotBeMade) {
  write("blocker", "a file where a folder should be");
  EXPECT_THROW(files.mount("", "blocker/mods", 3, 1), std::filesystem::filesystem_error);
  // The mutex was released on the way out.
  EXPECT_EQ(files.mount("", "other", 3, 1), 0);
}

TEST_F(FileFixture, ModuleCreatesTheInstanceAndClearsItOnStop) {
  write("data/a.txt", "a");
  modules::FileSystem.acquire();
  ASSERT_NE(virtualFileSystem, nullptr);
  const std::shared_ptr<VirtualFileSystem> first = virtualFileSystem;
  ASSERT_EQ(first->mount("", "data/", 7, 0), 0);
  EXPECT_EQ(first->getFileInfo("a.txt"), 0);
  modules::FileSystem.release();
  EXPECT_EQ(first->getFileInfo("a.txt"), -1);
  EXPECT_EQ(first->dump(), "");

  modules::FileSystem.acquire();
  EXPECT_NE(virtualFileSystem, first);
  modules::FileSystem.release();
}

}  // namespace
}  // namespace torvo::file::test
