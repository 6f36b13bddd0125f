#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace torvo {
namespace {

namespace fs = std::filesystem;

// The scripted play-through in one folder: the save phase generates a world, builds the camp, runs
// the machines while pushed key presses move the player, and saves; the load phase of the same
// folder loads the game and checks each part against what was saved. A small window keeps the
// frames quick on the software renderer.
class Playthrough : public testing::Test {
protected:
  static test::ProcessResult play(const fs::path& dir, const char* phase) {
    return test::runGame(dir, {"Log.DefaultLevel=4", "Game.StartScene=scenes.playthrough", std::string("Playthrough.Phase=") + phase,
                               "Graphics.ResolutionWidth=480", "Graphics.ResolutionHeight=270"});
  }

  // One save phase serves every test.
  static void SetUpTestSuite() {
    folder = std::make_unique<test::TempDir>();
    test::copySampleData(folder->path());
    saved = std::make_unique<test::ProcessResult>(play(folder->path(), "save"));
  }
  static void TearDownTestSuite() {
    folder.reset();
    saved.reset();
  }

  void SetUp() override {
    ASSERT_EQ(saved->exitCode, 0) << saved->output;
    ASSERT_NE(saved->output.find("[Main] Playthrough: saved after"), std::string::npos) << saved->output;
  }

  static inline std::unique_ptr<test::TempDir> folder;
  static inline std::unique_ptr<test::ProcessResult> saved;
};

TEST_F(Playthrough, TheLoadedGameIsTheSavedOne) {
  for (const char* line : {"Play: the world of seed 4242 is ready", "Play: the washer washed its first ore",
                           "Patrol: the den keeps 3 prowlers near the player", "Play: the player moved to"}) {
    EXPECT_NE(saved->output.find(line), std::string::npos) << line << "\n" << saved->output;
  }
  const auto loaded = play(folder->path(), "load");
  EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
  for (const char* part : {"world", "entities", "inventories", "transport items", "fluids", "plants", "clock", "game state"}) {
    EXPECT_NE(loaded.output.find(std::string("[Main] Playthrough: ") + part + " held"), std::string::npos)
        << part << "\n" << loaded.output;
  }
  EXPECT_NE(loaded.output.find("Playthrough: 8 of 8 checks held"), std::string::npos) << loaded.output;
  EXPECT_EQ(loaded.output.find("differs"), std::string::npos) << loaded.output;
}

// A damaged save ends the load phase with 1 and says why; the game does not crash.
TEST_F(Playthrough, ADamagedSaveFailsTheLoadPhase) {
  const fs::path save = folder->path() / "saves" / "game.sav";
  const std::string bytes = test::readFile(save);
  ASSERT_GT(bytes.size(), 4096u);
  std::string zeroed = bytes;
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.size() / 2), 256, '\0');
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"cut in half", bytes.substr(0, bytes.size() / 2)},
      {"zeroed in the middle", zeroed},
      {"another save file", test::readFile(folder->path() / "saves" / "playthrough.check")},
  };
  for (const auto& [name, content] : cases) {
    test::writeFile(save, content);
    const auto loaded = play(folder->path(), "load");
    EXPECT_EQ(loaded.exitCode, 1) << name << "\n" << loaded.output;
    EXPECT_EQ(loaded.signal, 0) << name;
    EXPECT_NE(loaded.output.find("[Main] Play: the saved game cannot be loaded: "), std::string::npos) << name << "\n" << loaded.output;
    EXPECT_NE(loaded.output.find("[Main] Playthrough: the saved game did not load"), std::string::npos) << name;
  }
  test::writeFile(save, bytes);
}

}  // namespace
}  // namespace torvo
