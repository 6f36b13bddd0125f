#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace torvo {
namespace {

// The Setting module loads settings.json in the start-up flush (after the command line, before the
// log destinations are attached) and writes it back when the game stops.
TEST(SettingsFile, LoadedAtStartAndWrittenBackAtExit) {
  test::TempDir dir;
  const std::string file = R"({"Audio": {"MasterVolume": "loud", "UIScale": 1.5},
      "Debug": {"EnableFileLogger": false}, "Graphics": {"ResolutionWidth": "wide"},
      "Log": {"DefaultLevel": 2, "File": {"MaxFiles": 2}}, "Version": 3})";
  dir.write("settings.json", file);
  const auto result = test::runGameUntilStarted(dir.path(), {"Debug.EnableFileLogger=true"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The file wins over the command line: no file log, and level 2 hides the start-up lines.
  EXPECT_EQ(dir.read("Gloamwick.log"), "");
  EXPECT_EQ(result.output.find("CurrentTime is"), std::string::npos) << result.output;
  EXPECT_EQ(nlohmann::json::parse(dir.read("settings.json")), nlohmann::json::parse(file));
}

}  // namespace
}  // namespace torvo
