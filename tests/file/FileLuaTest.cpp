/*
 * Tests the `file` table and the stream types as Lua scripts see them. Each test runs script text
 * in the game's Lua state through run(), which returns the script's result as text, and checks the
 * outcome on disk from C++. Asynchronous callbacks collect their results in the global `events`,
 * which a later script reads after process() or waitAll() has delivered them. Globals outlive a
 * single run(), and the teardown clears `events` for the next test.
 */
#include "SaveFileFixture.h"

#include "base/LuaState.h"
#include "file/FileAsync.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

namespace torvo::file::test {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& code) {
  return torvo::test::runLua(luaState(), code);
}

class FileLua : public SaveFileFixture {
protected:
  void TearDown() override {
    // Pending callbacks still write to `events`, so they have to run before it is set to nil.
    waitAll();
    run("events = nil");
    SaveFileFixture::TearDown();
  }
};

TEST_F(FileLua, SaveAndLoadAStream) {
  EXPECT_EQ(run(R"(
    local out = WriteStream.new()
    out:uint32(7)
    out:string("wheat")
    for i = 1, 2000 do out:uint32(i % 13) end
    return file.save("saves/slot.sav", out))"),
            "0");
  // The content is 4 bytes for the first number, 7 for the string and 8000 for the loop, 8011 in
  // all. That is 0x1F4B, stored lowest byte first as 4b 1f 00 00, and the final 01 marks
  // compressed data. The explicit length 9 keeps the zero bytes in the expected string.
  EXPECT_EQ(onDisk("saves/slot.sav").substr(0, 9), std::string("VROT\x4b\x1f\x00\x00\x01", 9));
  // The sum follows from i % 13: 153 full rounds of 78 give 11934, and the last 11 values add 66,
  // which makes 12000.
  EXPECT_EQ(run(R"(
    local stream = file.load("saves/slot.sav")
    local first, name = stream:uint32(), stream:string()
    local sum = 0
    for i = 1, 2000 do sum = sum + stream:uint32() end
    collectgarbage()
    return first .. " " .. name .. " " .. sum .. " " .. stream:size())"),
            "7 wheat 12000 8011");
  // A missing file gives an empty stream rather than nil or an error, so scripts can call size()
  // on it at once.
  EXPECT_EQ(run("return file.load('saves/none.sav'):size()"), "0");
}

TEST_F(FileLua, AsynchronousCallbacksRunInTheCompletionStep) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  // The second load of a.txt, with nil as its callback, replaces the first, so no "load" event
  // ever arrives. The save without a callback must still be written. The result "0 false" shows
  // that nothing ran early and that different paths have different keys.
  ASSERT_EQ(run(R"(
    events = {}
    local out = WriteStream.new()
    out:string("kept")
    local loadKey = file.loadAsync("saves/a.txt", function(stream)
      events[#events + 1] = "load " .. stream:size() .. " " .. stream:uint8()
    end)
    local saveKey = file.saveAsync("saves/b.sav", out, function(result)
      events[#events + 1] = "save " .. result
    end)
    file.loadAsync("saves/missing.txt", function(stream) events[#events + 1] = "missing " .. stream:size() end)
    file.loadAsync("saves/a.txt", nil)
    file.saveAsync("saves/c.sav", out)
    -- The script drops its stream at once; the save has its own copy.
    out = nil
    collectgarbage()
    return #events .. " " .. tostring(loadKey == saveKey))"),
            "0 false");
  process();
  waitAll();
  EXPECT_EQ(run("table.sort(events); return table.concat(events, ', ')"), "missing 0, save 0");
  EXPECT_EQ(run("return file.load('saves/b.sav'):string() .. file.load('saves/c.sav'):string()"), "keptkept");
}

// The script keeps the stream in a global after the callback has returned. Its bytes must survive
// that and a garbage collection: 97 is the "a" of "alpha", and 5 its length.
TEST_F(FileLua, LoadCallbacksGetTheirOwnStream) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  ASSERT_EQ(run(R"(
    events = {}
    file.loadAsync("saves/a.txt", function(stream) kept = stream end))"),
            "");
  process();
  EXPECT_EQ(run("collectgarbage(); local s = kept; kept = nil; return s:uint8() .. ' ' .. s:size()"), "97 5");
}

TEST_F(FileLua, ErrorsInCallbacksAreLoggedAndTheGameGoesOn) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  fs::create_directories(dir / "saves/folder.sav");
  ASSERT_EQ(virtualFileSystem->list("saves/", nullptr, nullptr), 0);
  torvo::test::CaptureLog log;
  ASSERT_EQ(run(R"(
    events = {}
    file.loadAsync("saves/a.txt", function(stream) error("load callback broke") end)
    file.saveAsync("saves/folder.sav", WriteStream.new(), function(result)
      events[#events + 1] = "failed save " .. result
      error("save callback broke")
    end)
    file.saveAsync("saves/fine.sav", WriteStream.new(), function(result) events[#events + 1] = "fine " .. result end))"),
            "");
  waitAll();
  // "failed save -1" was recorded before its callback raised the error, and the other save was
  // still delivered.
  EXPECT_EQ(run("table.sort(events); return table.concat(events, ', ')"), "failed save -1, fine 0");
  EXPECT_TRUE(log.mentions("Failed to load file: : "));
  EXPECT_TRUE(log.mentions("load callback broke"));
  EXPECT_TRUE(log.mentions("Failed to save file: : "));
  EXPECT_TRUE(log.mentions("save callback broke"));
  EXPECT_TRUE(log.mentions("Saving saves/folder.sav failed to rename"));
  // A request whose callback raised an error is finished all the same and does not stay pending.
  EXPECT_EQ(pendingLoadCount() + pendingSaveCount(), 0u);
}

TEST_F(FileLua, ListingsAreTablesOfFileInfo) {
  torvo::test::writeFile(dir / "saves/one.dat", "12345");
  torvo::test::writeFile(dir / "saves/two.txt", "12");
  torvo::test::writeFile(dir / "saves/deep/three.dat", "123");
  setModifiedTime(dir / "saves/one.dat", 1'700'000'000);
  // Without a pattern the listing holds only the files directly in the folder, under their bare
  // names; deep/three.dat is absent.
  EXPECT_EQ(run(R"(
    local files = file.getFiles("saves/")
    local names = {}
    for _, info in ipairs(files) do names[#names + 1] = info:name() .. "=" .. info:size() end
    table.sort(names)
    return #files .. " " .. table.concat(names, " "))"),
            "2 one.dat=5 two.txt=2");
  // With a pattern the search goes into subfolders, and the names carry the whole virtual path.
  // `one` is used after the table that held it was collected, so an entry must not depend on its
  // list.
  EXPECT_EQ(run(R"(
    local first = file.getFiles("saves/", "*.dat")
    local names = {}
    for i = 1, #first do names[i] = first[i]:name() end
    table.sort(names)
    local one
    for _, info in ipairs(first) do if info:name() == "saves/one.dat" then one = info end end
    first = nil
    collectgarbage()
    return table.concat(names, " ") .. " " .. one:modifiedTime())"),
            "saves/deep/three.dat saves/one.dat 1700000000");
}

TEST_F(FileLua, ExistsAndRemove) {
  torvo::test::writeFile(dir / "saves/slot.sav", "x");
  torvo::test::writeFile(dir / "saves/old/a.sav", "x");
  torvo::test::writeFile(dir / "saves/old2/b/c.sav", "x");
  torvo::test::writeFile(dir / "saves/keep/d.sav", "x");
  EXPECT_EQ(run("return tostring(file.exists('saves/slot.sav')) .. tostring(file.exists('saves/none.sav'))"), "truefalse");
  EXPECT_EQ(run("return file.remove('saves/slot.sav')"), "true");
  EXPECT_FALSE(fs::exists(dir / "saves/slot.sav"));
  // A folder goes with all its content, whether or not the path ends in a slash.
  EXPECT_EQ(run("return file.remove('saves/old')"), "true");
  EXPECT_EQ(run("return file.remove('saves/old2/')"), "true");
  EXPECT_FALSE(fs::exists(dir / "saves/old"));
  EXPECT_FALSE(fs::exists(dir / "saves/old2"));
  // An unknown last component deletes nothing, least of all the directory that would hold it.
  EXPECT_EQ(run("return file.remove('saves/keep/unknown')"), "false");
  EXPECT_EQ(run("return file.remove('saves/keep/unknown/')"), "false");
  EXPECT_FALSE(fs::exists(dir / "saves/keep/unknown"));
  // The root has no name and is not removed.
  EXPECT_EQ(run("return file.remove('')"), "false");
  EXPECT_EQ(run("return file.remove('/')"), "false");
  EXPECT_TRUE(fs::exists(dir / "saves/keep/d.sav"));
}

TEST_F(FileLua, TextSavesToDiskPaths) {
  EXPECT_EQ(run("return file.saveTempMove('settings.json', 'first', true)"), "true");
  // Replaces the file written just before; the third argument may be left out.
  EXPECT_EQ(run("return file.saveTempMove('settings.json', 'second')"), "true");
  EXPECT_EQ(onDisk("settings.json"), "second");
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
  // saveSimple returns nothing, which run() gives as an empty string. The doubled backslash is for
  // C++; Lua sees \n and writes one newline.
  EXPECT_EQ(run("return file.saveSimple('notes.txt', 'line\\n', false)"), "");
  EXPECT_EQ(onDisk("notes.txt"), "line\n");
  run("file.saveSimple('missing/notes.txt', 'lost')");  // silent

  // Failures keep the old file and are logged.
  torvo::test::CaptureLog log;
  // The folder does not exist, so the attempt already ends at opening the temporary file.
  EXPECT_EQ(run("return file.saveTempMove('missing/settings.json', 'x')"), "false");
  EXPECT_EQ(log.count("Failed to open temporary file for writing.\n"), 1u);
  // A folder at the target path lets the temporary file be written but makes the rename fail. The
  // leftover .tmp file must then be removed.
  fs::create_directories(dir / "folder.json");
  EXPECT_EQ(run("return file.saveTempMove('folder.json', 'x')"), "false");
  EXPECT_EQ(log.count("Failed to rename temporary file to original file name.\n"), 1u);
  EXPECT_TRUE(fs::is_directory(dir / "folder.json"));
  EXPECT_FALSE(fs::exists(dir / "folder.json.tmp"));
}

}  // namespace
}  // namespace torvo::file::test
