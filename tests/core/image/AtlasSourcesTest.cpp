/*
 * Checks that atlases.openSource turns a region away unless developer mode is on and the region's
 * source is an image inside the data folder. Each case registers a region for one source, sets the
 * mode, calls openSource and reads the captured log, which must hold the refusal and no word of
 * opening.
 */
#include "core/image/Atlases.h"

#include "base/settings/Vars.h"
#include "../resource/ResourceFixture.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

namespace torvo::test {
namespace {

// openSource runs a program named by script data: it must stay a developer's tool for images of
// the data folder.
class AtlasSources : public ResourceFixture {
protected:
  void TearDown() override {
    var::GameEnableDeveloperMode.value = developerMode;
    ResourceFixture::TearDown();
  }
  // Read while the fixture is constructed, before the test body overwrites the process-wide mode,
  // so TearDown can put it back.
  const bool developerMode = var::GameEnableDeveloperMode.get();
};

TEST_F(AtlasSources, OnlyImagesInsideDataAreOpenedAndOnlyInDeveloperMode) {
  // The script and the outside image are really written, so their refusal can't come from a
  // missing file.
  write("textures/ok.png", "png");
  write("scripts/evil.lua", "os.exit()");
  dir.write("outside.png", "png");
  struct Case {
    const char* source;
    bool developer;
    const char* logged;
  };
  const Case cases[] = {
      {"textures/ok.png", false, "atlases.openSource is only available in developer mode"},
      {"scripts/evil.lua", true, "atlases.openSource refused: \"scripts/evil.lua\" is not an image inside data/"},
      {"../outside.png", true, "atlases.openSource refused: \"../outside.png\" is not an image inside data/"},
      {"/etc/passwd.png", true, "atlases.openSource refused: \"/etc/passwd.png\" is not an image inside data/"},
      {"textures/missing.png", true, "atlases.openSource refused: \"textures/missing.png\" is not an image inside data/"},
  };
  for (const Case& c : cases) {
    const uint16_t id = atlases::registerRegion(HashString(std::string("open.") + c.source), c.source, {}, {0, 0, 1, 1});
    var::GameEnableDeveloperMode.value = c.developer;
    // A fresh capture for each case keeps an earlier refusal from satisfying this one.
    CaptureLog log;
    atlases::openSource(id);
    EXPECT_TRUE(log.contains(c.logged)) << c.source << ": " << testing::PrintToString(log.texts());
    EXPECT_FALSE(log.mentions("Opening")) << c.source;
  }
}

}  // namespace
}  // namespace torvo::test
