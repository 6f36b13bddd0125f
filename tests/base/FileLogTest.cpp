/*
 * Opens file log destinations on files in temporary folders and compares what is left on disk
 * afterwards: names, rotated copies, appended text and the outcome when a file or copy cannot be
 * made. The third constructor argument is how many numbered copies are kept and the fourth turns
 * rotation on. Where a destination stands in its own inner scope, it is closed before the files
 * are read back.
 */
#include "base/log/FileLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace torvo::file::log {
namespace {

namespace fs = std::filesystem;

// Builds the message by hand instead of through a log macro, so the line goes to this one
// destination and no registered one. The text is terminated before write() sees it.
void writeLine(Destination& destination, std::string_view text) {
  torvo::log::Message message(torvo::log::Main, torvo::log::Info, "here");
  message << text;
  message.text.terminate();
  destination.write(message);
}

struct NameCase {
  const char* path;
  uint64_t n;
  const char* expected;
};

// The number goes before the extension of the last path component. A dot in a folder name, a
// leading dot or a final dot does not count as an extension, so "my.logs/game" gives
// "my.logs/game.2", and number 0 gives the path itself.
TEST(FileLog, RotatedNames) {
  test::TempDir dir;
  // The paths below are relative, so the working directory is moved into the temporary folder. It
  // is declared after dir and therefore restored before dir is destroyed.
  test::ScopedWorkingDirectory cwd(dir.path());
  for (const NameCase& c : {NameCase{"Gloamwick.log", 0, "Gloamwick.log"}, NameCase{"Gloamwick.log", 2, "Gloamwick.2.log"},
                            NameCase{"logs/game", 2, "logs/game.2"}, NameCase{"my.logs/game", 2, "my.logs/game.2"},
                            NameCase{"logs/.hidden", 2, "logs/.hidden.2"}, NameCase{"trailing.", 1, "trailing..1"},
                            NameCase{"a/b.c/d.log", 3, "a/b.c/d.3.log"}}) {
    Destination destination(c.path, 0, 3, false);
    EXPECT_EQ(destination.rotatedName(c.n), c.expected) << c.path;
  }
}

TEST(FileLog, CreatesTheFileAndItsFolder) {
  test::TempDir dir;
  const std::string path = (dir / "logs/Gloamwick.log").string();
  Destination destination(path, 0, 3, true);
  ASSERT_TRUE(destination.isOpen());
  writeLine(destination, "Ready");
  EXPECT_TRUE(std::regex_match(test::readFile(path),
                               std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3} \[Main\] Ready\r\n)")))
      << test::readFile(path);
  EXPECT_FALSE(fs::exists(dir / "logs/Gloamwick.1.log"));
}

TEST(FileLog, EmptyPreviousLogIsAppendedTo) {
  test::TempDir dir;
  dir.write("Gloamwick.log", "");
  Destination destination((dir / "Gloamwick.log").string(), 0, 3, true);
  writeLine(destination, "First");
  EXPECT_FALSE(fs::exists(dir / "Gloamwick.1.log"));
  EXPECT_TRUE(dir.read("Gloamwick.log").ends_with("First\r\n"));
}

// Copies move up from the highest number down, or "one" would be overwritten before it reached
// number 2. With no copy 2 there is nothing to push "three" out of slot 3.
TEST(FileLog, RotationShiftsCopiesAndSkipsGaps) {
  test::TempDir dir;
  dir.write("Gloamwick.log", "current");
  dir.write("Gloamwick.1.log", "one");
  dir.write("Gloamwick.3.log", "three");
  {
    Destination destination((dir / "Gloamwick.log").string(), 0, 3, true);
    EXPECT_EQ(destination.currentSize(), 7u);
  }
  EXPECT_EQ(dir.read("Gloamwick.log"), "");
  EXPECT_EQ(dir.read("Gloamwick.1.log"), "current");
  EXPECT_EQ(dir.read("Gloamwick.2.log"), "one");
  EXPECT_EQ(dir.read("Gloamwick.3.log"), "three");  // nothing moved up into it: there was no second copy
  EXPECT_FALSE(fs::exists(dir / "Gloamwick.4.log"));
}

TEST(FileLog, RotationDisabledOrWithoutCopies) {
  test::TempDir dir;
  dir.write("a.log", "keep");
  { Destination destination((dir / "a.log").string(), 0, 3, false); }
  EXPECT_EQ(dir.read("a.log"), "keep");
  { Destination destination((dir / "a.log").string(), 0, 0, true); }
  EXPECT_EQ(dir.read("a.log"), "");  // no copies kept: the log is simply truncated
  EXPECT_FALSE(fs::exists(dir / "a.1.log"));
}

TEST(FileLog, FailedRotationKeepsThePreviousLog) {
  test::TempDir dir;
  dir.write("Gloamwick.log", "previous run\r\n");
  dir.write("Gloamwick.1.log/blocker", "a folder cannot be replaced by the log");
  // With one copy kept, the blocked name is the sole target. The log must then be continued,
  // because truncating it would lose the previous run.
  Destination destination((dir / "Gloamwick.log").string(), 0, 1, true);
  ASSERT_TRUE(destination.isOpen());
  writeLine(destination, "this run");
  const std::string content = dir.read("Gloamwick.log");
  EXPECT_TRUE(content.starts_with("previous run\r\n")) << content;
  EXPECT_TRUE(content.ends_with("this run\r\n")) << content;
}

TEST(FileLog, UnopenableFileWritesNothing) {
  test::TempDir dir;
  dir.write("blocked/file", "");
  // A regular file stands where the path needs a folder, so the log cannot be created. Writing is
  // then a no-op and flush() still reports success.
  Destination destination((dir / "blocked/file/x.log").string(), 0, 3, true);
  EXPECT_FALSE(destination.isOpen());
  writeLine(destination, "nowhere");
  EXPECT_TRUE(destination.flush());
}

}  // namespace
}  // namespace torvo::file::log
