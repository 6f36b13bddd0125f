/*
 * Tests particles from the single step up to the drawn layer. The first tests call stepChannel on
 * a hand-made channel and state, where time, motion and colour can be worked out exactly. The
 * later ones go through ParticleManager, which holds the definitions that the data file or create
 * puts there. ParticleSystem turns a waiting ParticleComponent into an EmitterComponent once its
 * entity is in view, and EmitterSystem steps and draws that emitter and swaps it back when it has
 * finished.
 */
#include "../render/RenderFixture.h"

#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/EntityManager.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/CaptureLog.h"
#include "system/particles/ParticleManager.h"
#include "system/particles/ParticleSystems.h"

#include <fstream>

namespace torvo::test {
namespace {

// Each range set here has equal ends, so the random generator cannot change these values. The
// frequency of 100000 ms allows one particle in a one-second test, and the lifespan of 5000 ms
// outlasts it.
EmitterChannel upward() {
  EmitterChannel channel;
  channel.used = true;
  channel.life = IntRange(100, 100);
  channel.frequency = IntRange(100000, 100000);
  channel.lifespan = IntRange(5000, 5000);
  channel.speed = FloatRange(2.0f, 2.0f);
  channel.direction = FloatRange(90.0f, 90.0f);
  return channel;
}

// One second of frames at the rate; the particle's position at the end.
Particle afterOneSecond(int hertz) {
  const EmitterChannel channel = upward();
  EmitterChannelState state;
  state.life = 100.0f;  // as set up from the channel
  Generator random(7);
  // A frame's length in milliseconds: about 16.67 at 60 Hz and 6.94 at 144 Hz, so both runs cover
  // 1000 ms.
  const float dt = 1000.0f / static_cast<float>(hertz);
  for (int frame = 0; frame < hertz; ++frame) stepChannel(channel, state, Vector(50, 300), dt, random);
  EXPECT_EQ(state.count, 1);
  return state.particles[0];
}

TEST(ParticleStepping, MotionPerSecondIsTheSameAtAnyFrameRate) {
  const Particle at60 = afterOneSecond(60);
  const Particle at144 = afterOneSecond(144);
  // 90 degrees is up the screen: 2 pixels per 1/60 s for a second.
  EXPECT_NEAR(at60.x, 50.0f, 1e-3);
  // Sixty frames of 2 pixels make 120. At 144 Hz a frame moves 2 * 60 / 144, about 0.83 pixels,
  // and 144 of them make 120 again; y shrinks because up is towards zero.
  EXPECT_NEAR(at60.y, 300.0f - 120.0f, 1e-2);
  EXPECT_NEAR(at144.x, at60.x, 1e-3);
  EXPECT_NEAR(at144.y, at60.y, 1e-2);
  EXPECT_EQ(at60.angle, at60.direction);  // angle mode 0 follows the motion
}

TEST(ParticleStepping, BurstsFillAChannelToItsCapacityAndNoFurther) {
  EmitterChannel channel = upward();
  channel.amount = IntRange(150, 150);
  channel.frequency = IntRange(10, 10);
  EmitterChannelState state;
  state.life = 100.0f;
  Generator random(1);
  // One step of 16 ms is longer than the 10 ms frequency, so a burst is due in both calls. The 150
  // particles asked for are cut at the capacity, and the second burst finds no room.
  stepChannel(channel, state, Vector(), 16.0f, random);
  EXPECT_EQ(state.count, EmitterChannelState::Capacity);
  stepChannel(channel, state, Vector(), 16.0f, random);  // a second burst into a full channel
  EXPECT_EQ(state.count, EmitterChannelState::Capacity);
}

TEST(ParticleStepping, ColourAtAndAfterTheMidpointAndDeath) {
  EmitterChannel channel = upward();
  channel.lifespan = IntRange(1000, 1000);
  channel.colorStart = Color(200, 0, 0, 255);
  channel.colorMid = Color(0, 100, 0, 255);
  channel.colorEnd = Color(0, 0, 40, 0);
  EmitterChannelState state;
  state.life = 100.0f;
  Generator random(3);
  stepChannel(channel, state, Vector(), 500.0f, random);  // born and half-way through its life
  ASSERT_EQ(state.count, 1);
  // Halfway is still the first half of the blend: half of (200, 0, 0) and half of (0, 100, 0).
  EXPECT_EQ(state.particles[0].color, Color(100, 50, 0, 255));
  stepChannel(channel, state, Vector(), 250.0f, random);  // f = 0.75: end and middle
  // At f = 0.75 the end colour weighs 0.75 and the middle 0.25: green 100 * 0.25 = 25, blue 40 *
  // 0.75 = 30, and alpha 255 * 0.25 = 63.75, which is cut to 63.
  EXPECT_EQ(state.particles[0].color, Color(0, 25, 30, 63));
  // The three steps add up to 500 + 250 + 250 = 1000 ms, exactly the lifespan, so reaching it is
  // enough to die. The step returns false once the channel has nothing left to do.
  EXPECT_FALSE(stepChannel(channel, state, Vector(), 250.0f, random));  // elapsed reaches lifespan
  EXPECT_EQ(state.count, 0);
}

// The entity systems and the definitions file, on the recording renderer.
class ParticleEffects : public RenderFixture {
protected:
  // The data folder is mounted by start: a test that writes particle.dat starts afterwards.
  void SetUp() override {
    EntityManager::instance().reset();
    EntityManager::instance().registerComponents();
    ParticleManager::instance().emitters.clear();
  }
  void TearDown() override {
    EntityManager::instance().reset();
    ParticleManager::instance().emitters.clear();
    RenderFixture::TearDown();
  }

  // The last cut bytes are left off, which makes a file that ends in the middle of a record.
  void writeFile(const WriteStream& out, uint64_t cut = 0) {
    std::filesystem::create_directories(dir.path() / "data");
    std::ofstream file(dir.path() / "data" / "particle.dat", std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() - cut));
  }

  // The values carry no field names, so their order is the format: a value added or moved here
  // shifts all that follow. The byte after the atlas name is the angle mode, and the twelve bytes
  // at the end are three colours of four bytes each.
  static void writeChannel(WriteStream& out, const char* atlas, int32_t life) {
    for (int32_t value : {life, life, 0, 0, 10, 20, 3, 3}) out.append(value);  // life, delay, frequency, amount
    out.string(atlas);
    out.append(uint8_t{1});
    for (int32_t value : {400, 600}) out.append(value);
    for (float value : {-4.0f, -4.0f, 8.0f, 8.0f, 1.0f, 2.0f, 0.5f, 80.0f, 100.0f, 0.0f, 0.0f, 90.0f, 5.0f, 1.0f, 1.0f, 0.0f}) {
      out.append(value);
    }
    for (uint8_t value : {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0}) out.append(value);
  }
};

TEST_F(ParticleEffects, TheFileDefinesEmittersAndLoadingTwiceGivesTheSame) {
  WriteStream out;
  // The file starts with the number of emitters in 64 bits; each emitter is its name, a one-byte
  // channel count and the channels.
  out.append(uint64_t{1});
  out.string("smoke");
  out.append(uint8_t{2});
  writeChannel(out, "puff", 300);
  writeChannel(out, "spark", 200);
  writeFile(out);
  start(gpu::Backend::Recording);
  // Asking for an unknown key makes an empty emitter, so this puts in one that the file does not
  // name.
  ParticleManager::get(HashString("kept")).channels.resize(1);
  ParticleManager::load();
  // A second load has to replace the channels: appending them would leave smoke with four instead
  // of two.
  ParticleManager::load();
  const Emitter& smoke = ParticleManager::get(HashString("smoke"));
  ASSERT_EQ(smoke.channels.size(), 2u);
  EXPECT_TRUE(smoke.channels[0].used);
  EXPECT_EQ(smoke.channels[0].atlas, atlases::get(HashString("puff")));
  EXPECT_EQ(smoke.channels[1].atlas, atlases::get(HashString("spark")));
  EXPECT_EQ(smoke.channels[0].material, renderer->getMaterialHandle(HashString("sprite")));
  EXPECT_EQ(smoke.channels[0].angleMode, 1);
  EXPECT_EQ(smoke.channels[0].frequency.max, 20);
  EXPECT_EQ(smoke.channels[0].speed.max, 2.0f);
  EXPECT_EQ(smoke.channels[0].colorMid, Color(0, 255, 0, 255));
  EXPECT_EQ(ParticleManager::get(HashString("kept")).channels.size(), 1u);  // not named by the file
}

TEST_F(ParticleEffects, ATruncatedFileIsLoggedAndKeepsWhatCameBefore) {
  WriteStream out;
  out.append(uint64_t{1000000});  // far more emitters than the file holds
  out.string("whole");
  out.append(uint8_t{1});
  writeChannel(out, "puff", 300);
  out.string("cut");
  out.append(uint8_t{1});
  writeChannel(out, "puff", 300);
  // Ten bytes off the end cut into the twelve colour bytes of the last channel, so everything
  // before them is still readable.
  writeFile(out, 10);
  start(gpu::Backend::Recording);
  CaptureLog log;
  ParticleManager::load();
  EXPECT_EQ(ParticleManager::get(HashString("whole")).channels.size(), 1u);
  // The emitter that was cut short keeps no half-read channel. The get call would make a missing
  // key, so this holds whether or not the name was entered.
  EXPECT_TRUE(ParticleManager::get(HashString("cut")).channels.empty());
  EXPECT_TRUE(log.mentions("Damaged particle file"));
}

TEST_F(ParticleEffects, OnScreenEffectsEmitThenReturnAndStrayEmittersGo) {
  start(gpu::Backend::Recording);
  ParticleManager::create(HashString("glow")).channels[0].life = IntRange(50, 50);
  EntityManager& manager = EntityManager::instance();
  auto make = [&](Rect bounds) {
    const uint32_t id = manager.createEmpty();
    Entity& entity = *manager.get(id);
    entity.set(std::make_unique<TransformComponent>()).position = Vector(bounds.x, bounds.y);
    entity.set(std::make_unique<RenderComponent>()).bounds = bounds;
    entity.set(std::make_unique<ParticleComponent>()).key = HashString("glow");
    return id;
  };
  const uint32_t inside = make(Rect(10, 10, 8, 8));
  // It reaches from x = 60 to 68, past the edge at 64, so it has to lie wholly in view before it
  // emits.
  const uint32_t straddling = make(Rect(60, 10, 8, 8));  // sticks out of the 64-wide view
  ParticleSystem particles;
  EmitterSystem emitters;
  // The entity lists are filled by hand, since these systems are not attached to anything that
  // would do it.
  particles.entities = {inside, straddling};
  particles.update(FrameTime::ms(16));
  ASSERT_TRUE(manager.get(inside)->has<EmitterComponent>());
  EXPECT_FALSE(manager.get(inside)->has<ParticleComponent>());
  // The flag marks an emitter that came from a waiting effect, so that finishing brings the
  // ParticleComponent back instead of ending the entity.
  EXPECT_TRUE(manager.get(inside)->get<EmitterComponent>().restore);
  EXPECT_TRUE(manager.get(straddling)->has<ParticleComponent>());

  emitters.entities = {inside};
  // The limit of 200 frames, 3200 ms, keeps the test from hanging if the emitter never finishes;
  // the check below then fails.
  for (int frame = 0; frame < 200 && manager.get(inside)->has<EmitterComponent>(); ++frame) emitters.update(FrameTime::ms(16));
  EXPECT_TRUE(manager.get(inside)->has<ParticleComponent>());  // finished: waiting again

  const uint32_t stray = manager.createEmpty();
  manager.get(stray)->set(std::make_unique<TransformComponent>());
  // This emitter is attached directly, without setupComponent and without restore being set, so
  // there is no waiting effect to go back to.
  manager.get(stray)->set(std::make_unique<EmitterComponent>()).key = HashString("glow");
  emitters.entities = {stray};
  emitters.update(FrameTime::ms(16));
  // Destroyed entities stay in the store until cleanup, so the check has to come after it.
  manager.cleanup();
  EXPECT_FALSE(manager.has(stray));
}

TEST_F(ParticleEffects, TheEmitterLayerDrawsLiveParticlesAndGoesWithItsSystem) {
  start(gpu::Backend::Recording);
  // A region of its own: region 0 is whatever an earlier test of this program registered first.
  const ResourceHandle texture = resource::registerTexture({7, 16, 16});
  EmitterChannel& channel = ParticleManager::create(HashString("dots")).channels[0];
  channel.amount = IntRange(5, 5);
  channel.atlas = atlases::registerRegion(HashString("dots.dot"), "", texture, {0, 0, 4, 4});
  EntityManager& manager = EntityManager::instance();
  const uint32_t id = manager.createEmpty();
  manager.get(id)->set(std::make_unique<TransformComponent>());
  EmitterComponent& emitter = manager.get(id)->set(std::make_unique<EmitterComponent>());
  // The amount and the region are set first, so the component is set up from the finished
  // definition.
  ParticleManager::setupComponent(HashString("dots"), emitter);
  {
    EmitterSystem emitters;
    emitters.entities = {id};
    emitters.update(FrameTime::ms(16));
    EXPECT_TRUE(renderer->hasLayer(EmitterSystem::Layer, RenderPassTypes::Main));
    uint16_t drawn = 0;
    // The layer refers to emitters and drawn, which end with this block, so the render has to
    // happen inside it. The count covers the pass so far, and layer 1 has to come before anything
    // else that queues sprites.
    layer(1, RenderPassTypes::Main, [&](Renderer& r) {
      emitters.draw(r);
      drawn = r.spriteCount();
    });
    renderer->render();
    EXPECT_EQ(drawn, 5);
  }
  // The system was destroyed at the end of the block, and its layer has to go with it, or the
  // renderer would call into a dead object.
  EXPECT_FALSE(renderer->hasLayer(EmitterSystem::Layer, RenderPassTypes::Main));
}

}  // namespace
}  // namespace torvo::test
