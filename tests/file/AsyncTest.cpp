/*
 * Exercises asynchronous loading and saving through the real file system of the fixture. loadAsync
 * and saveAsync only register requests; their callbacks run later on the calling thread, inside
 * process(), wait() or waitAll(). The recording callbacks append one text per delivery to
 * `events`, so the tests can check what arrived, in which order and in which step. Loads come with
 * the next process(), while a save may take several frames, which is why framesUntil polls.
 */
#include "SaveFileFixture.h"

#include "file/File.h"
#include "file/FileAsync.h"
#include "base/HashedString.h"
#include "support/CaptureLog.h"

#include <chrono>
#include <thread>
#include <vector>

namespace torvo::file::test {
namespace {

namespace fs = std::filesystem;

class Async : public SaveFileFixture {
protected:
  // The callbacks hold a pointer to this fixture, so whatever is still pending must be delivered
  // before the fixture and its folder go away.
  void TearDown() override {
    waitAll();
    SaveFileFixture::TearDown();
  }

  // `name` is captured by value because the callback runs long after this function has returned.
  LoadCallback recordLoad(std::string name) {
    return [this, name](ReadStream& stream) { events.push_back(name + ":" + textOf(stream)); };
  }
  SaveCallback recordSave(std::string name) {
    return [this, name](int64_t result) { events.push_back(name + ":" + std::to_string(result)); };
  }

  // Runs frames (the completion step, then a short pause) until `count` events were recorded.
  int framesUntil(size_t count) {
    // Gives up after 2000 frames, at least two seconds of pauses, and returns -1, which the
    // callers' ASSERT_GT(..., 0) turns into a failure instead of a hang.
    for (int frame = 1; frame <= 2000; ++frame) {
      process();
      // `count` is the total since the start of the test, so events recorded earlier count too.
      if (events.size() >= count) return frame;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  std::vector<std::string> events;
};

TEST_F(Async, LoadsArriveAtTheNextFrameAndSavesOnceFinished) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  torvo::test::writeFile(dir / "saves/b.txt", "beta");
  const uint64_t key = loadAsync("saves/a.txt", recordLoad("load a"));
  EXPECT_EQ(key, hash_str("saves/a.txt"));
  saveAsync("saves/c.sav", streamOf("gamma"), recordSave("save c"));
  EXPECT_TRUE(events.empty());  // nothing runs outside the completion step

  // A load is always delivered by the first completion step, waiting for it if needed.
  process();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], "load a:alpha");
  ASSERT_GT(framesUntil(2), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"load a:alpha", "save c:0"}));
  EXPECT_EQ(textOf(load("saves/c.sav")), "gamma");

  // A load made between frames arrives in the next one.
  loadAsync("saves/b.txt", recordLoad("load b"));
  EXPECT_EQ(events.size(), 2u);
  process();
  EXPECT_EQ(events.back(), "load b:beta");
  EXPECT_EQ(pendingLoadCount() + pendingSaveCount(), 0u);
}

TEST_F(Async, ANewerRequestForThePathReplacesThePendingOne) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  loadAsync("saves/a.txt", recordLoad("first"));
  loadAsync("saves/a.txt", recordLoad("second"));
  saveAsync("saves/s.sav", streamOf("one"), recordSave("first save"));
  saveAsync("saves/s.sav", streamOf("two"), recordSave("second save"));
  EXPECT_EQ(pendingLoadCount(), 1u);
  EXPECT_EQ(pendingSaveCount(), 1u);
  waitAll();
  // The replaced requests are dropped without a call to their callbacks: neither "first" nor
  // "first save" appears.
  EXPECT_EQ(events, (std::vector<std::string>{"second:alpha", "second save:0"}));
  EXPECT_EQ(textOf(load("saves/s.sav")), "two");
}

TEST_F(Async, TheSaveKeepsItsOwnCopyOfTheStream) {
  const std::string data = saveLikeBytes(2'000'000);
  auto stream = std::make_unique<WriteStream>(streamOf(data));
  saveAsync("saves/big.sav", *stream, recordSave("save"));
  // The caller changes and then drops its stream while the worker may still be reading.
  stream->write("more", 4);
  // Four times the capacity cannot fit the old buffer, so a save that still pointed into it would
  // read stale memory.
  stream->resize(stream->capacity() * 4);
  stream.reset();
  waitAll();
  EXPECT_EQ(events, std::vector<std::string>{"save:0"});
  EXPECT_EQ(textOf(load("saves/big.sav")), data);
}

TEST_F(Async, FailuresReachTheCallbacks) {
  fs::create_directories(dir / "saves/folder.sav");
  torvo::test::writeFile(dir / "saves/slot.sav", "old");
  ASSERT_EQ(virtualFileSystem->list("saves/", nullptr, nullptr), 0);
  WriteStream unfaithful = streamOf("half");
  // A stream marked as failed is refused with -1, and the old content of slot.sav stays.
  unfaithful.setFailed();

  torvo::test::CaptureLog log;
  saveAsync("saves/folder.sav", streamOf("data"), recordSave("in the way"));
  saveAsync("saves/slot.sav", unfaithful, recordSave("unfaithful"));
  loadAsync("saves/missing.sav", recordLoad("missing"));
  // An empty callback is allowed. It records nothing, so framesUntil(3) does not wait for this
  // save; the waitAll() below does.
  saveAsync("saves/quiet.sav", streamOf("no callback"), SaveCallback());
  ASSERT_GT(framesUntil(3), 0);
  waitAll();
  // Saves finish in no fixed order, so the events are sorted before they are compared.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"in the way:-1", "missing:", "unfaithful:-1"}));
  EXPECT_TRUE(log.mentions("Saving saves/folder.sav failed to rename"));
  EXPECT_TRUE(log.mentions("Not saving saves/slot.sav"));
  EXPECT_EQ(onDisk("saves/slot.sav"), "old");
  EXPECT_EQ(textOf(load("saves/quiet.sav")), "no callback");
}

TEST_F(Async, WaitDeliversOneRequestAndTheLoadFirst) {
  torvo::test::writeFile(dir / "saves/a.sav", "plain");
  const uint64_t saveKey = saveAsync("saves/a.sav", streamOf("saved"), recordSave("save"));
  const uint64_t loadKey = loadAsync("saves/a.sav", recordLoad("load"));
  // The key depends on the path alone, so a load and a save of one file share it. Each wait() on
  // that key then delivers one of the two.
  ASSERT_EQ(saveKey, loadKey);
  // A key with no request behind it returns without delivering anything.
  wait(hash_str("saves/none"));
  EXPECT_TRUE(events.empty());
  wait(loadKey);
  ASSERT_EQ(events.size(), 1u);
  // Only the prefix is checked: the save may or may not have reached the disk when the load reads,
  // so the text can be either "plain" or "saved".
  EXPECT_EQ(events[0].substr(0, 5), "load:");
  EXPECT_EQ(pendingSaveCount(), 1u);
  wait(saveKey);
  EXPECT_EQ(events.back(), "save:0");
}

TEST_F(Async, RequestsMadeInCallbacksComeLater) {
  torvo::test::writeFile(dir / "saves/a.txt", "alpha");
  torvo::test::writeFile(dir / "saves/b.txt", "beta");
  loadAsync("saves/a.txt", [this](ReadStream& stream) {
    events.push_back("a:" + textOf(stream));
    // Asks for the same path from within its own callback. The new request must neither be lost
    // with the finished one nor run in the same process().
    loadAsync("saves/a.txt", [this](ReadStream& again) {
      events.push_back("a again:" + textOf(again));
      loadAsync("saves/b.txt", recordLoad("b"));
    });
  });
  process();
  EXPECT_EQ(events, std::vector<std::string>{"a:alpha"});
  process();
  EXPECT_EQ(events, (std::vector<std::string>{"a:alpha", "a again:alpha"}));
  // The end of the loop delivers everything, chains included.
  waitAll();
  EXPECT_EQ(events, (std::vector<std::string>{"a:alpha", "a again:alpha", "b:beta"}));
  EXPECT_EQ(pendingLoadCount(), 0u);
}

}  // namespace
}  // namespace torvo::file::test
