/*
 * Runs the particle editor's script functions in one Lua chunk, which joins what it saw into a
 * single string, and then looks at the same manager from C++. The manager is shared by the whole
 * program, so its emitters are cleared before and after.
 */
#include "../render/RenderFixture.h"

#include "system/particles/ParticleManager.h"

namespace torvo::test {
namespace {

class ParticleEditing : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    ParticleManager::instance().emitters.clear();
  }
  void TearDown() override {
    ParticleManager::instance().emitters.clear();
    RenderFixture::TearDown();
  }
};

TEST_F(ParticleEditing, TheEditorFunctionsWorkOnTheActiveDefinition) {
  const std::string result = runLua(luaState(), R"(
    local e = ParticleManager.create("smoke")
    local first = e.channels[1]
    local defaults = EmitterChannel.new()
    ParticleManager.select("nothing")           -- no such definition: nothing changes
    local active = ParticleManager.getActiveEmitter()
    ParticleManager.getEmitter("ghost")          -- made, empty
    ParticleManager.updateEmitterName("fog")     -- the active key moves; smoke stays
    return table.concat({#e.channels, tostring(first.used), tostring(e.channels[2].used),
                         tostring(defaults.used), defaults.frequency.min, defaults.frequency.max,
                         active.key == HashString("smoke") and "smoke" or "?",
                         #ParticleManager.getEmitter("ghost").channels,
                         #ParticleManager.getEmitter("smoke").channels,
                         #ParticleManager.getActiveEmitter().channels}, " "))");
  // In order: smoke has 10 channels with the first in use and the second not, a new channel has
  // the defaults, the failed select left smoke active, ghost is empty, smoke keeps its 10, and the
  // active emitter, now fog, has none.
  EXPECT_EQ(result, "10 true false false 500 1000 smoke 0 10 0");
  EXPECT_EQ(ParticleManager::instance().active, HashString("fog"));
  EXPECT_EQ(ParticleManager::get(HashString("smoke")).channels[0].material, renderer->getMaterialHandle(HashString("sprite")));
}

}  // namespace
}  // namespace torvo::test
