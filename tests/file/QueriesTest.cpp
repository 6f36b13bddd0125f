/*
 * Runs the tree walk, the name matcher, root stripping, the process-wide helpers and the change
 * filter against real files written to disk. Tests write their files first and mount afterwards,
 * so that the scan of a folder finds them. The walk tests share one helper that collects reported
 * files and directories into two lists, which are then checked for content, for order, or for
 * both. The pattern and strip tests need no disk and run from tables of cases. The process-wide
 * tests work on the global file system, which exists for them between acquire and release.
 */
#include "FileFixture.h"

#include "base/Module.h"
#include "file/FileQueries.h"

#include <algorithm>

namespace torvo::file::test {
namespace {

using Names = std::vector<std::string>;

// Counts slashes, so "top.txt" has depth 0 and "a/one.txt" depth 1. A directory path ends in a
// slash, which gives "a/" depth 1 as well; files and directories are therefore compared only
// within their own list.
size_t depthOf(const std::string& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

// Takes a copy on purpose: the recorded list keeps its order for the checks on order that follow.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The walk, recording what it reports.
class Walk : public FileFixture {
protected:
  void SetUp() override {
    // The tree is three folders deep, has one upper-case extension for the case test, and puts two
    // files in b/ so that grouping by directory can be seen.
    write("data/top.txt", "");
    write("data/Notes.TXT", "");
    write("data/image.png", "");
    write("data/a/one.txt", "");
    write("data/a/deep/two.txt", "");
    write("data/a/deep/deeper/three.txt", "");
    write("data/b/four.txt", "");
    write("data/b/five.lua", "");
    ASSERT_EQ(files.mount("", "data/", 7, 0), 0);
  }

  // The default stopAfter of -1 never equals the number of reported files, so the walk runs to its
  // end. With 2, the second file makes the callback return 1. The user values 11 and 22 differ so
  // that handing one callback the other's value would fail the test.
  int64_t walk(std::string_view start, std::optional<std::string_view> pattern, uint64_t flags, int stopAfter = -1) {
    return enumerate(
        files, start,
        [&](const std::string& path, const FileInfo& info, uint64_t user) {
          EXPECT_EQ(user, 11u);
          // The record carries the bare name while the path is the full virtual one, so the name
          // must be the tail of the path: "one.txt" at the end of "a/one.txt".
          EXPECT_EQ(path.substr(path.size() - info.name.size()), info.name);
          reported.push_back(path);
          return int64_t{static_cast<int>(reported.size()) == stopAfter};
        },
        11, pattern, flags,
        [&](const std::string& path, uint64_t user) {
          EXPECT_EQ(user, 22u);
          directories.push_back(path);
          return int64_t{0};
        },
        22);
  }

  Names reported;
  Names directories;
};

TEST_F(Walk, BreadthFirstReportsEveryFileOfADirectoryBeforeItsSubdirectories) {
  EXPECT_EQ(walk("", std::nullopt, Recursive), 0);
  // Sorting compares bytes, which puts the capital N of "Notes.TXT" ahead of the lower-case names.
  EXPECT_EQ(sorted(reported), (Names{"Notes.TXT", "a/deep/deeper/three.txt", "a/deep/two.txt", "a/one.txt",
                                     "b/five.lua", "b/four.txt", "image.png", "top.txt"}));
  // Only depth is compared here, so files of equal depth may come in either order. The depths must
  // read 0, 0, 0, 1, 1, 1, 2, 3.
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end(),
                             [](const std::string& x, const std::string& y) { return depthOf(x) < depthOf(y); }));
  EXPECT_EQ(sorted(directories), (Names{"", "a/", "a/deep/", "a/deep/deeper/", "b/"}));
  EXPECT_TRUE(std::is_sorted(directories.begin(), directories.end(),
                             [](const std::string& x, const std::string& y) { return depthOf(x) < depthOf(y); }));
  // Files of one directory come together, right after its directory callback.
  const auto one = std::find(reported.begin(), reported.end(), "a/one.txt");
  const auto four = std::find(reported.begin(), reported.end(), "b/four.txt");
  const auto five = std::find(reported.begin(), reported.end(), "b/five.lua");
  EXPECT_EQ(std::abs(four - five), 1);
  EXPECT_TRUE(one < std::min(four, five) || one > std::max(four, five));
}

// The listing's own order follows a hash of the names; the walk gives them by name, so loads from a
// folder (prefab ids among them) come out the same on every run.
TEST_F(Walk, ReportsEachDirectoryInNameOrder) {
  EXPECT_EQ(walk("", std::nullopt, Recursive), 0);
  // Name order holds inside one directory, not over the whole list: b/ is finished before a/deep/
  // because it lies one level higher.
  EXPECT_EQ(reported, (Names{"Notes.TXT", "image.png", "top.txt", "a/one.txt", "b/five.lua", "b/four.txt",
                             "a/deep/two.txt", "a/deep/deeper/three.txt"}));
  EXPECT_EQ(directories, (Names{"", "a/", "b/", "a/deep/", "a/deep/deeper/"}));
}

TEST_F(Walk, PatternsMatchNamesWithoutCase) {
  EXPECT_EQ(walk("", "*.txt", Recursive), 0);
  EXPECT_EQ(sorted(reported), (Names{"Notes.TXT", "a/deep/deeper/three.txt", "a/deep/two.txt", "a/one.txt",
                                     "b/four.txt", "top.txt"}));
}

TEST_F(Walk, StartWithoutSlashListsThatDirectoryOnlyWithoutRecursion) {
  // The start "a" is taken as the directory "a/". With no flags the walk does not even report
  // a/deep/ to the directory callback.
  EXPECT_EQ(walk("a", std::nullopt, 0), 0);
  EXPECT_EQ(reported, (Names{"a/one.txt"}));
  EXPECT_EQ(directories, (Names{"a/"}));
}

TEST_F(Walk, ANonzeroCallbackStopsTheWalk) {
  // A stop gives -1, not the 1 that the callback returned. A missing start directory gives -1 too,
  // so the result alone does not tell the two apart.
  EXPECT_EQ(walk("", std::nullopt, Recursive, 2), -1);
  EXPECT_EQ(reported.size(), 2u);
  reported.clear();
  EXPECT_EQ(walk("missing/", std::nullopt, Recursive), -1);
  EXPECT_TRUE(reported.empty());
  // The directory callback can stop the walk as well; here the comparison turns into 1 at "a/",
  // after the root has passed with 0.
  const auto stopAtDirectory = [](const std::string& path, uint64_t) { return int64_t{path == "a/"}; };
  EXPECT_EQ(enumerate(files, "", [](const std::string&, const FileInfo&, uint64_t) { return int64_t{0}; }, 0,
                      std::nullopt, Recursive, stopAtDirectory),
            -1);
}

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class Pattern : public testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, MatchesWholeNames) {
  // The pattern must cover the name from start to end, which is why "*.lua" refuses
  // "menu.lua.bak".
  EXPECT_EQ(matchesPattern(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

// Some cases need the star to be retried. For "*a?c" on "abcabc", an empty star matches the first
// "abc" but leaves three characters over, so the star has to grow to "abc" before the rest fits.
// In "save_*_?.dat" the question mark takes exactly one character, so "2" fits and "12" does not.
INSTANTIATE_TEST_SUITE_P(Queries, Pattern,
                         testing::Values(PatternCase{"*.lua", "A.LUA", true},
                                         PatternCase{"*.lua", "menu.lua", true},
                                         PatternCase{"*.lua", "menu.lua.bak", false},
                                         PatternCase{"?.lua", "a.lua", true},
                                         PatternCase{"?.lua", "ab.lua", false},
                                         PatternCase{"?.lua", ".lua", false},
                                         PatternCase{"*.dat", "save.DAT", true},
                                         PatternCase{"*", "", true},
                                         PatternCase{"", "", true},
                                         PatternCase{"", "a", false},
                                         PatternCase{"a*", "a", true},
                                         PatternCase{"**", "anything", true},
                                         PatternCase{"a*b*c", "aXbYbZc", true},
                                         PatternCase{"a*b", "aXbYc", false},
                                         PatternCase{"*ab", "aaab", true},
                                         PatternCase{"*a?c", "abcabc", true},
                                         PatternCase{"save_*_?.dat", "save_world_2.dat", true},
                                         PatternCase{"save_*_?.dat", "save_world_12.dat", false}),
                         [](const testing::TestParamInfo<PatternCase>& info) {
                           // Cases are numbered from 0 because patterns hold characters that a
                           // test name may not contain.
                           return "Case" + std::to_string(info.index);
                         });

struct StripCase {
  const char* path;
  const char* expected;
};

class StripRoot : public testing::TestWithParam<StripCase> {};

// Everything up to and including the first slash goes. A path without a slash gives an empty
// string, not the path itself, and a trailing slash is kept: "data/textures/" becomes "textures/".
TEST_P(StripRoot, DropsTheFirstComponent) { EXPECT_EQ(stripRoot(GetParam().path), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Queries, StripRoot,
                         testing::Values(StripCase{"data/textures/a.png", "textures/a.png"},
                                         StripCase{"data/a.png", "a.png"}, StripCase{"a.png", ""},
                                         StripCase{"/a.png", ""}, StripCase{"", ""},
                                         StripCase{"a/b/c/d.lua", "b/c/d.lua"},
                                         StripCase{"data/textures/", "textures/"}),
                         [](const testing::TestParamInfo<StripCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// The process's file system, as the game uses it.
class ProcessFileSystem : public FileFixture {
protected:
  // Acquire must come before a test mounts through virtualFileSystem, and the release in TearDown
  // balances it.
  void SetUp() override { modules::FileSystem.acquire(); }
  void TearDown() override { modules::FileSystem.release(); }
};

TEST_F(ProcessFileSystem, GetFilesListsOneDirectoryOrMatchesBelowIt) {
  write("data/saves/one.dat", "1");
  write("data/saves/old/two.dat", "22");
  write("data/saves/notes.txt", "");
  ASSERT_EQ(virtualFileSystem->mount("", "data/", 7, 0), 0);

  // With a pattern the search goes below the start folder and returns names as full virtual paths;
  // without one it lists a single directory with bare names.
  std::vector<FileInfo> found = getFiles("saves", "*.dat");
  // Sorting fixes the indices used below: "saves/old/two.dat" comes first because 'l' is less than
  // 'n'.
  std::sort(found.begin(), found.end(), [](const FileInfo& x, const FileInfo& y) { return x.name < y.name; });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "saves/old/two.dat");
  EXPECT_EQ(found[0].size, 2u);
  EXPECT_EQ(found[1].name, "saves/one.dat");

  Names bare;
  for (const FileInfo& info : getFiles("saves/")) bare.push_back(info.name);
  EXPECT_EQ(sorted(bare), (Names{"notes.txt", "one.dat"}));
  // A missing folder gives an empty list in both forms, so callers cannot tell it from an empty
  // folder.
  EXPECT_TRUE(getFiles("missing/").empty());
  EXPECT_TRUE(getFiles("missing/", "*").empty());
}

TEST_F(ProcessFileSystem, ExistsForKnownFilesAndListableWorkingFolders) {
  write("data/textures/a.png", "");
  write("data/scripts/main.lua", "");
  // This folder lies beside data/, not in it, and is what makes "scripts" count as existing
  // further down. There is no such twin for textures.
  write("scripts/local.lua", "");
  ASSERT_EQ(virtualFileSystem->mount("", "data/", 7, 0), 0);
  EXPECT_TRUE(exists("textures/a.png"));
  EXPECT_TRUE(exists("scripts\\main.lua"));
  EXPECT_FALSE(exists("textures/b.png"));
  // A directory counts only when the working folder has one of that name.
  EXPECT_TRUE(exists("scripts"));
  EXPECT_TRUE(exists("scripts/"));
  EXPECT_FALSE(exists("textures"));
  // On disk this path leaves the working folder and comes back into it by name, reaching a folder
  // that does exist. It must still be refused.
  EXPECT_FALSE(exists("../" + dir.path().filename().string() + "/scripts"));
}

TEST_F(FileFixture, ChangeFeedIgnoresFoldersAndTemporaryFiles) {
  write("data/a.lua", "");
  write("data/a.lua.tmp", "");
  // The answer depends on the disk for folders but on the name for temporary files, so
  // "data/gone.tmp" is ignored although it does not exist. A missing ordinary file is not ignored,
  // which lets deletions through.
  EXPECT_TRUE(isIgnoredChange("data"));
  EXPECT_TRUE(isIgnoredChange("data/a.lua.tmp"));
  EXPECT_FALSE(isIgnoredChange("data/a.lua"));
  EXPECT_FALSE(isIgnoredChange("data/gone.lua"));
  EXPECT_TRUE(isIgnoredChange("data/gone.tmp"));
}

}  // namespace
}  // namespace torvo::file::test
