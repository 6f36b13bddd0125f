/*
 * Pins down how the virtual tree mirrors mounted folders: when it reads the disk, how long it
 * keeps records, which entries it skips, and how several folders merge under one path. Tests
 * usually create files, mount a folder and then look paths up, and the order matters because a
 * folder is read on first use and remembered afterwards. Where two folders share a mount point,
 * the one with the higher last argument to mount wins reads, receives writes and can hide weaker
 * entries through markers. The remaining tests cover mapping disk paths back to virtual ones and
 * the text dump.
 */
#include "FileFixture.h"

#include "support/CaptureLog.h"

#include <algorithm>
#include <ctime>

namespace torvo::file::test {
namespace {

// Sorts the names so that tests do not depend on listing order, and returns "<failed>" on an error
// so that a failed listing cannot pass for an empty directory.
std::vector<std::string> fileNames(IVirtualFileSystem& files, std::string_view path) {
  std::vector<FileInfo> infos;
  if (files.list(path, &infos, nullptr) != 0) return {"<failed>"};
  std::vector<std::string> names;
  for (const FileInfo& info : infos) names.push_back(info.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> directoryNames(IVirtualFileSystem& files, std::string_view path) {
  std::vector<std::string> names;
  // The null argument leaves out the files; fileNames leaves out the directories in the same way.
  if (files.list(path, nullptr, &names) != 0) return {"<failed>"};
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

TEST_F(FileFixture, FoldersAreScannedWhenALookupFirstPassesThrough) {
  write("data/early.txt", "1");
  write("data/scripts/a.lua", "a");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  // Mounting read nothing yet: a file made after the mount is found by the first lookup.
  write("data/after-mount.txt", "2");
  EXPECT_EQ(files.getFileInfo("after-mount.txt"), 0);

  // The root is scanned now; scripts/ is known but not scanned until a lookup goes into it.
  write("data/late.txt", "3");
  write("data/scripts/b.lua", "b");
  EXPECT_EQ(files.getFileInfo("late.txt"), -1);
  // b.lua was created after the root scan but before the first look into scripts/, so the scan
  // triggered here still finds it, unlike late.txt.
  EXPECT_EQ(fileNames(files, "scripts/"), (Names{"a.lua", "b.lua"}));

  // Marking the root dirty makes the next lookup read it again, which is how late.txt appears
  // without a new mount.
  EXPECT_EQ(files.markDirty(""), 0);
  EXPECT_EQ(files.getFileInfo("late.txt"), 0);
}

TEST_F(FileFixture, DeletedFilesStayUntilRefreshed) {
  write("data/scripts/gone.lua", "x");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  ASSERT_EQ(files.getFileInfo("scripts/gone.lua"), 0);
  std::filesystem::remove(dir / "data/scripts/gone.lua");

  // The lookup answers from the remembered record and does not check the disk, so success here
  // does not promise that a read will work.
  EXPECT_EQ(files.getFileInfo("scripts/gone.lua"), 0);
  EXPECT_EQ(readText(files, "scripts/gone.lua"), std::nullopt);  // the disk read fails
  // Refreshing one path compares it with the disk and drops the stale record; removing a record
  // counts as success.
  EXPECT_EQ(files.refresh("scripts/gone.lua"), 0);
  EXPECT_EQ(files.getFileInfo("scripts/gone.lua"), -1);
  EXPECT_EQ(files.markDirty("scripts/"), 0);
  EXPECT_EQ(files.getFileInfo("scripts/gone.lua"), -1);
  // With neither a record nor a file left there is nothing to refresh, so the same call now fails.
  EXPECT_EQ(files.refresh("scripts/gone.lua"), -1);
}

TEST_F(FileFixture, ArchivesAndVersionControlFoldersAreSkippedExactly) {
  write("data/a.zip", "");
  write("data/b.ZIP", "");
  write("data/.zip", "");
  write("data/.svn/entries", "");
  write("data/.git/HEAD", "");
  write("data/.SVN/entries", "");
  write("data/sub.zip/inside.txt", "");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  // Only a.zip is skipped: the extension test is case-sensitive, and ".zip" is a name without an
  // extension.
  EXPECT_EQ(fileNames(files, ""), (Names{".zip", "b.ZIP"}));
  // The archive rule does not apply to directories, so sub.zip stays. The version control names
  // must match exactly, so .SVN stays while .svn and .git go.
  EXPECT_EQ(directoryNames(files, ""), (Names{".SVN", "sub.zip"}));
}

TEST_F(FileFixture, NamesAreExactAndBackslashesSeparate) {
  write("data/scripts/a.lua", "a");
  // Starts with two dots but is an ordinary folder name; treating the prefix as a step to the
  // parent would lose it.
  write("data/..hidden/b.lua", "b");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  EXPECT_EQ(files.getFileInfo("scripts/a.lua"), 0);
  EXPECT_EQ(files.getFileInfo("scripts\\a.lua"), 0);
  EXPECT_EQ(files.getFileInfo("Scripts/a.lua"), -1);
  EXPECT_EQ(files.getFileInfo("scripts/A.lua"), -1);
  // A leading "./" is not removed, so the lookup finds no such entry and fails.
  EXPECT_EQ(files.getFileInfo("./scripts/a.lua"), -1);
  EXPECT_EQ(files.getFileInfo("..hidden/b.lua"), 0);
}

TEST_F(FileFixture, ListNamesTheDirectoryOnlyWithATrailingSlash) {
  write("data/top.txt", "");
  write("data/scripts/a.lua", "");
  write("data/scripts/ui/menu.lua", "");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  // Text after the last slash is dropped and the directory before it is listed. "scripts"
  // therefore lists the root, and "scripts/ui/whatever" lists scripts/ui/ although no such file
  // exists.
  EXPECT_EQ(fileNames(files, "scripts"), (Names{"top.txt"}));
  EXPECT_EQ(fileNames(files, ""), (Names{"top.txt"}));
  EXPECT_EQ(fileNames(files, "scripts/"), (Names{"a.lua"}));
  EXPECT_EQ(directoryNames(files, "scripts/"), (Names{"ui"}));
  EXPECT_EQ(fileNames(files, "scripts/ui/whatever"), (Names{"menu.lua"}));
  EXPECT_EQ(fileNames(files, "missing/"), (Names{"<failed>"}));
}

// Markers name themselves: "x.png.DELETED" in a stronger folder removes weaker things named
// "x.png.DELETED", never "x.png".
TEST_F(FileFixture, DeletionMarkersRemoveWeakerThingsOfTheirOwnName) {
  write("data/x.png", "data");
  write("data/gone.DELETED/a.txt", "data");
  write("data/listed.DELETED", "data marker");
  write("data/kept/b.txt", "data");
  write("mods/x.png.DELETED", "");
  write("mods/gone.DELETED", "");
  write("mods/listed.DELETED", "");
  write("mods/kept.DELETED", "");
  write("mods/kept/c.txt", "mods");
  // The data folder lists its markers as files; the mods folder does not.
  ASSERT_EQ(files.mount("", "data/", 7 | MountMode::ListMarkers, 0), 0);
  ASSERT_EQ(files.mount("", "mods", 3, 1), 0);

  // x.png survives because the marker's full name, suffix included, is what gets removed. The
  // markers from mods stay out of the list, as that mount lacks the flag.
  EXPECT_EQ(fileNames(files, ""), (Names{"x.png"}));
  EXPECT_EQ(directoryNames(files, ""), (Names{"kept"}));
  // "kept.DELETED" does not touch "kept", so the directory shows the files of both folders.
  EXPECT_EQ(fileNames(files, "kept/"), (Names{"b.txt", "c.txt"}));
}

TEST_F(FileFixture, MarkersPruneScannedDirectoriesAndAreListedWithListMarkers) {
  write("data/x.png", "data");
  write("data/old-level.DELETED/a.txt", "");
  write("data/old-level.DELETED/deeper/b.txt", "");
  write("mods/x.png.DELETED", "");
  write("mods/old-level.DELETED", "");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  ASSERT_EQ(files.getFileInfo("old-level.DELETED/deeper/b.txt"), 0);  // scanned before the mod arrives
  ASSERT_EQ(files.mount("", "mods", 3 | MountMode::ListMarkers, 1), 0);

  // The marker from mods now stands as a file under the name that was a directory before, so the
  // name moves from one listing to the other.
  EXPECT_EQ(fileNames(files, ""), (Names{"old-level.DELETED", "x.png", "x.png.DELETED"}));
  EXPECT_EQ(directoryNames(files, ""), Names{});
  // Removing the directory must also take the levels below it that were already scanned, or this
  // old record would still answer.
  EXPECT_EQ(files.getFileInfo("old-level.DELETED/deeper/b.txt"), -1);
}

TEST_F(FileFixture, WritesGoToTheStrongestFolderOnThePath) {
  write("data/scripts/ui/menu.lua", "data");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  // Priority 1 beats the data folder's 0. This folder need not exist yet: the write below creates
  // it together with scripts/ui/.
  ASSERT_EQ(files.mount("", "mods/gloamwick", 3, 1), 0);
  ASSERT_EQ(files.writeAtomic("scripts/ui/menu.lua", bytesOf("modded")), 0);

  EXPECT_EQ(torvo::test::readFile(dir / "mods/gloamwick/scripts/ui/menu.lua"), "modded");
  EXPECT_EQ(torvo::test::readFile(dir / "data/scripts/ui/menu.lua"), "data");
  EXPECT_EQ(readText(files, "scripts/ui/menu.lua"), "modded");
  EXPECT_FALSE(onDisk("mods/gloamwick/scripts/ui/menu.lua.tmp"));

  FileInfo info;
  ASSERT_EQ(files.getFileInfo("scripts/ui/menu.lua", info), 0);
  EXPECT_EQ(info.name, "menu.lua");
  // "modded" has 6 bytes and the old "data" has 4, so the size shows that the record describes the
  // new file.
  EXPECT_EQ(info.size, 6u);
  // Allows five seconds between the save and this check; the casts keep the difference from
  // wrapping when the values are unsigned.
  EXPECT_NEAR(static_cast<double>(info.modifiedTime), static_cast<double>(std::time(nullptr)), 5.0);
}

TEST_F(FileFixture, LookingUpAWritePathWithoutCreatingKeepsLaterWritesWorking) {
  write("data/scripts/a.lua", "data");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  ASSERT_EQ(files.mount("", "mods/gloamwick", 3, 1), 0);
  std::string folder;
  // False means that no folder is created for the path. The lookup must also not remember the
  // folder as present, because the write below still has to create it.
  EXPECT_EQ(files.find("scripts/new.lua", folder, false), -1);
  EXPECT_FALSE(onDisk("mods/gloamwick/scripts"));

  ASSERT_EQ(files.write("scripts/new.lua", bytesOf("new")), 0);
  EXPECT_EQ(torvo::test::readFile(dir / "mods/gloamwick/scripts/new.lua"), "new");
  EXPECT_EQ(readText(files, "scripts/a.lua"), "data");
  ASSERT_EQ(files.find("scripts/new.lua", folder, false), 0);
  EXPECT_EQ(folder, "mods/gloamwick/scripts/");
  std::string diskPath;
  ASSERT_EQ(files.getDiskPath("scripts/a.lua", diskPath, false), 0);
  EXPECT_EQ(diskPath, "mods/gloamwick/scripts/a.lua");  // where a write would go
  // Without the last argument the answer is the place a read would use, which is still the data
  // folder because mods holds no a.lua.
  ASSERT_EQ(files.getDiskPath("scripts/a.lua", diskPath), 0);
  EXPECT_EQ(diskPath, "data/scripts/a.lua");  // where the file is read from
}

TEST_F(FileFixture, FailedLookupsLogOnlyWhenARecordOrFolderWasAskedFor) {
  ASSERT_EQ(files.mount("", "data", 3, 0), 0);
  torvo::test::CaptureLog log;
  // Recognisable values show whether a failed call touched the caller's record.
  FileInfo info{"untouched", 7, 9};
  EXPECT_EQ(files.getFileInfo("missing.txt"), -1);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(files.getFileInfo("missing.txt", info), -1);
  EXPECT_EQ(info, (FileInfo{"untouched", 7, 9}));
  std::string folder = "untouched";
  EXPECT_EQ(files.find("missing/x.txt", folder, false), -1);
  EXPECT_EQ(folder, "untouched");
  // One line for each of the two calls that had something to fill in; the plain existence check
  // before them adds none.
  EXPECT_EQ(log.texts(), (Names{"WE FAILED TO GET FILE INFO", "FAILED TO FIND A THING"}));
  EXPECT_EQ(log.lines[0].level, log::Warn);
}

TEST_F(FileFixture, ReadReturnsTheBytesWrittenInAnAlignedBuffer) {
  ASSERT_EQ(files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)), 0);
  std::string payload(10000, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values before repeating, zeros included,
  // so handling the data as text would be noticed. The 10000 bytes are two blocks of 4096 plus
  // 1808, so the size must not be rounded up to a block.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  ASSERT_EQ(files.writeAtomic("saves/run/world.sav", bytesOf(payload)), 0);
  ReadBuffer buffer;
  uint64_t size = 0;
  ASSERT_EQ(files.read("saves/run/world.sav", buffer, size), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % 4096, 0u);
  ASSERT_EQ(size, payload.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), size), payload);
  ASSERT_EQ(files.writeAtomic("saves/empty.sav", {}), 0);
  // An empty file is a successful read of no bytes, distinct from the nullopt of a failed read.
  EXPECT_EQ(readText(files, "saves/empty.sav"), "");
}

struct VirtualPathCase {
  const char* name;
  const char* diskPath;
  const char* expected;  // null: no mounted folder holds it
};

class ToVirtualPath : public FileFixture, public testing::WithParamInterface<VirtualPathCase> {};

TEST_P(ToVirtualPath, MapsDiskFoldersOfMountsAndScannedSubfolders) {
  write("data/scripts/a.lua", "");
  write("work/notes.txt", "");
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  ASSERT_EQ(files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)), 0);
  ASSERT_EQ(files.mount("work/", "work", 7, 0), 0);
  // Only scanned folders can be matched, so scripts/ has to be visited before its disk path can be
  // mapped.
  ASSERT_EQ(files.list("scripts/", nullptr, nullptr), 0);
  std::string virtualPath = "untouched";
  const int64_t result = files.toVirtualPath(GetParam().diskPath, virtualPath);
  if (GetParam().expected == nullptr) {
    EXPECT_EQ(result, -1);
    // On failure the caller's string keeps its old value.
    EXPECT_EQ(virtualPath, "untouched");
  } else {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(virtualPath, GetParam().expected);
  }
}

// The folder decides the match, not the file: "data/new.lua" maps to "new.lua" although it was
// never created. For "data//scripts\\a.lua" the doubled slash becomes one and the backslash a
// slash, then the root "data/" is replaced by the empty mount point. Under "saves/" the prefix is
// put back, so that path comes out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tree, ToVirtualPath,
    testing::Values(VirtualPathCase{"MountRoot", "data/new.lua", "new.lua"},
                    VirtualPathCase{"Subfolder", "data/scripts/a.lua", "scripts/a.lua"},
                    VirtualPathCase{"SeparatorsCollapse", "data//scripts\\a.lua", "scripts/a.lua"},
                    VirtualPathCase{"MountPoint", "saves/slot.sav", "saves/slot.sav"},
                    // A folder mounted without a trailing separator does not match its files.
                    VirtualPathCase{"RootWithoutSeparator", "work/notes.txt", nullptr},
                    VirtualPathCase{"CaseCounts", "Data/scripts/a.lua", nullptr},
                    VirtualPathCase{"Unmounted", "elsewhere/a.lua", nullptr}),
    [](const testing::TestParamInfo<VirtualPathCase>& info) { return info.param.name; });

TEST_F(FileFixture, DumpShowsDirectoriesThenFilesByDepth) {
  write("data/top.txt", "top");
  write("data/scripts/a.lua", "twelve bytes");
  // A fixed time makes the dumped line predictable; the expected text is formatted in local time
  // below, so the test holds in any time zone.
  setModifiedTime(dir / "data/scripts/a.lua", 1700000000);
  ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  // Brings the contents of scripts/ into the tree so that the dump can show them.
  ASSERT_EQ(files.list("scripts/", nullptr, nullptr), 0);

  char time[64];
  const std::time_t seconds = 1700000000;
  std::tm local{};
  localtime_r(&seconds, &local);
  std::strftime(time, sizeof time, "%a %b %d %H:%M:%S %Y", &local);
  const std::string dump = files.dump();
  // Cuts the dump before the entry of the 3-byte top.txt, whose time is not fixed. Sizes are
  // padded to seven characters, hence six spaces before the 3 here and five before the 12.
  EXPECT_EQ(dump.substr(0, dump.find("(F;      3;")),
            "[scripts]\n    (F;     12; " + std::string(time) + ") a.lua\n");
  EXPECT_NE(dump.find(") top.txt\n"), std::string::npos);
}

}  // namespace
}  // namespace torvo::file::test
