/*
 * Checks effect components from three sides: the Lua calls that add and query them, their cloning
 * and late loading, and their way through a save. Lua tests run a snippet in the shared state and
 * compare the string it returns. The spine test installs a resource loader whose data it can hold
 * back, then lets a SpineAnimationSystem pick the skeleton up. The store tests make entities from
 * one prototype, write the manager into a stream, clear it and read the stream back; they carry
 * ids across a load and look the entities up again.
 */
#include "../EntityFixture.h"
#include "../animation/AnimationHelpers.h"
#include "skeleton/SkeletonFiles.h"

#include "base/stream/DataStream.h"
#include "base/stream/HandleTables.h"
#include "base/LuaState.h"
#include "core/PrefabComponent.h"
#include "core/animation/Animator.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/effect/ParticleComponents.h"
#include "core/effect/SpineComponent.h"
#include "core/image/Atlases.h"
#include "core/render/LightComponents.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "skeleton/Resources.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "system/animation/AnimationSystem.h"

namespace torvo::test {
namespace {

std::string lua(const std::string& code) { return runLua(luaState(), code); }

using EffectComponents = EntityTest;

TEST_F(EffectComponents, AttachmentPointsByName) {
  // Each row starts from these three points. 'hand' occurs twice, with entities 7 and 9, to tell a
  // first match from a match of both: get('hand') gives 7, and after one detach('hand') it gives 9
  // with two points left, while setSync('hand', false) changes points 1 and 3 and puts their atlas
  // from 4 back to 65535. For an unknown name get gives 0, and has, detach and isSynced give
  // false.
  const std::string a = "local e = Entity.new(5) local a = e:addAttachment() "
                        "a:attach('hand', 7, 'sword', 'grip') a:attach('head', 8, 'hat', 'neck') a:attach('hand', 9, 'shield', 'grip') ";
  struct Row {
    const char* code;
    const char* expected;
  } rows[] = {
      {"return #a.attachments..' '..a:get('hand')..' '..a:get('feet')..' '..tostring(a:has('head'))..tostring(a:has('feet'))",
       "3 7 0 truefalse"},
      {"local p = a.attachments[2] return p.name:str()..' '..p.entityID..' '..tostring(p.sync)..' '..p.atlas..' '..p.stem..' '"
       "..p.joint:str()", "head 8 true 65535 hat neck"},
      {"a.attachments[1].atlas = 4 a.attachments[3].atlas = 4 a:setSync('hand', false) return tostring(a:isSynced('hand'))"
       "..a.attachments[1].atlas..' '..tostring(a.attachments[3].sync)..a.attachments[3].atlas..' '..tostring(a.attachments[2].sync)",
       "false65535 false65535 true"},
      {"return tostring(a:detach('head'))..#a.attachments..a.attachments[1].entityID..a.attachments[2].entityID", "true279"},
      {"a:detach('hand') return #a.attachments..a:get('hand')..tostring(a:detach('feet'))..tostring(a:isSynced('feet'))",
       "29falsefalse"},
      {"a.attachments[1].stem = 'club' return a.attachments[1].stem..' '..e.attachment:getType()", "club attachment"},
  };
  for (const Row& row : rows) EXPECT_EQ(lua(a + row.code), row.expected) << row.code;
}

TEST_F(EffectComponents, ParticlesEmittersAndSpines) {
  // The comparison with nil looks the method up without calling it, so "false" means that
  // getParticle exists.
  EXPECT_EQ(lua("local p = Entity.new(5):addParticle('smoke') return p:getType()..' '..tostring(Entity.new(5).getParticle == nil)"),
            "particle false");
  EXPECT_EQ(lua("local e = Entity.new(5) e:addEmitter('sparks') return e:getEmitter():getType()..' '..tostring(e.emitter ~= nil)"),
            "emitter true");
  CaptureLog log;
  skeleton::installLoader({});  // the resource loader's, when another suite installed it
  // Without a loader addSpine still returns a component, printed as "Spine<>"; the failed load
  // shows up in the log.
  EXPECT_EQ(lua("local e = Entity.new(5) return tostring(e:addSpine('a.atlas', 'a.json'))..' '..e:getSpine():getType()"),
            "Spine<> spine");
  EXPECT_TRUE(log.mentions("No resource loader to load skeleton a.json"));

  Entity entity(0);
  auto& emitter = entity.set(std::make_unique<EmitterComponent>());
  emitter.key = HashString("sparks");
  emitter.channels[3].count = 2;
  emitter.channels[3].particles[1].x = 5;
  auto clone = EmitterComponent::clone(emitter);
  auto& copy = static_cast<EmitterComponent&>(*clone);
  EXPECT_TRUE(copy.equals(emitter));
  // The write comes after the equality check, which it would break. The original must keep its 5:
  // a clone sharing channel 3's particles would show 9 there.
  copy.channels[3].particles[1].x = 9;
  EXPECT_EQ(emitter.channels[3].particles[1].x, 5);
  EXPECT_NE(&copy.channels[3].particles[0], &emitter.channels[3].particles[0]);
}

// The skeleton arrives after the entity was made: until then the component waits, then it starts
// from the setup pose at its entity's transform.
TEST_F(EffectComponents, SpineWaitsForItsSkeleton) {
  // Static, so that the loader's lambdas can read it without a capture. It outlives the test,
  // hence the reset, which lets a repeated run start without a skeleton.
  static std::shared_ptr<const skeleton::SkeletonData> arrived;
  arrived.reset();
  // The first function hands out a handle at once; the second returns null for it until arrived is
  // set, like a load still in progress.
  skeleton::installLoader({[](std::string_view, std::string_view) { return ResourceHandle{0x10501}; },
                           [](ResourceHandle handle) { return handle.uid == 0x10501 ? arrived : nullptr; }});
  Entity& proto = prefab("bat");
  proto.set(std::make_unique<TransformComponent>()).angle = 30;
  ASSERT_EQ(lua("return Prefab.get('bat'):addSpine('bat.atlas', 'bat.json'):getType()"), "spine");
  Entity* bat = manager().create(proto, 0, {40, 50}, false);
  SpineAnimationSystem system;
  // Just the bat joins the system, yet a clone made from the prototype after the data arrives must
  // be ready too.
  system.add(*bat, bat->get<SpineComponent>());
  system.update(FrameTime::ms(16));
  EXPECT_FALSE(bat->get<SpineComponent>().isReady());
  EXPECT_FALSE(proto.get<SpineComponent>().isReady());

  arrived = skeleton::load(ArmAtlas, bytes(ArmJson), "bat.json");
  system.update(FrameTime::ms(16));
  auto& spine = bat->get<SpineComponent>();
  ASSERT_TRUE(spine.isReady());
  // The bone sits 10 units from the entity's position along its 30 degree angle: 40 + 10 * 0.866 =
  // 48.66. The angle was set on the prototype, so this also shows that create passes it on.
  EXPECT_EQ(spine.skeleton->bones[1].worldX, 40 + 10 * std::cos(30 * 3.14159265f / 180));
  EXPECT_NEAR(spine.skeleton->bones[0].worldY, 50, 1e-4);
  ASSERT_TRUE(spine.state->setAnimation(0, "wave", true));
  system.update(FrameTime::ms(1000));
  EXPECT_NEAR(spine.skeleton->bones[1].rotation, 40, 1e-3);
  // Clones made once the data is there are ready at once, each with its own skeleton.
  Entity* second = manager().create(proto, 0, {}, false);
  EXPECT_TRUE(second->get<SpineComponent>().isReady());
  EXPECT_NE(second->get<SpineComponent>().skeleton.get(), spine.skeleton.get());
  skeleton::installLoader({});
}

// Holds a prototype with many kinds of component and the helpers that send its entities through a
// stream. Some values are set on the prototype alone, such as center {3, 3} and material 2, others
// per entity in make(); a loaded entity must show both.
class EffectStore : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    // Four frames, indices 0 to 3. The damage test registers the same name with two, which puts
    // index 3 out of range.
    walk = registerAnimation("store.walk", 4, 400);
    animation::associate(HashString("store"), HashString("walk"), walk);
    Entity& proto = prefab("store.thing");
    proto.set(std::make_unique<PrefabComponent>(HashString("store.thing"), proto.id));
    proto.set(std::make_unique<TransformComponent>()).center = {3, 3};
    proto.set(std::make_unique<RenderComponent>()).material = 2;
    proto.set(std::make_unique<PhysicsComponent>()).terminalVelocity = {9, 9};
    proto.set(std::make_unique<OcclusionComponent>()).opacity = 6;
    proto.set(std::make_unique<LightComponent>()).intensity = 4;
    proto.set(std::make_unique<IlluminationComponent>()).value = 2;
    proto.set(std::make_unique<AnimationComponent>());
    proto.set(std::make_unique<AttachmentComponent>());
    proto.set(std::make_unique<ParticleComponent>()).key = HashString("smoke");
    proto.set(std::make_unique<EmitterComponent>()).restore = true;
    proto.set(std::make_unique<SpineComponent>());
  }

  // Position, angle and velocity carry x, so that values read into the wrong entity show up. The
  // association is set before play, which gets just the name "walk" to find the animation by;
  // frameIndex and playTime follow play, so that 3 and 77 are saved whatever play sets.
  Entity* make(float x) {
    Entity* e = manager().create(*Prefab::get(HashString("store.thing")), 0, {x, 1}, true);
    e->get<TransformComponent>().angle = x;
    e->get<RenderComponent>().color = {1, 2, 3, 4};
    e->get<PhysicsComponent>().velocity = {x, 2};
    e->get<OcclusionComponent>().area = {1, 2, 3, 4};
    e->get<AnimationComponent>().association = animation::getAssociation(HashString("store"));
    animator::play(*e, HashString("walk"), true);
    e->get<AnimationComponent>().frameIndex = 3;
    e->get<AnimationComponent>().playTime = 77;
    e->get<RenderComponent>().atlas = atlases::get(HashString("store.region"));
    return e;
  }

  WriteStream save() {
    WriteStream out;
    out.writeHandles();
    manager().serialize(out);
    EXPECT_FALSE(out.failed());
    return out;
  }
  // Reads the handle table before the entities, the order in which save() writes them. Entity
  // pointers from before the call must not be used after it. A failed ASSERT_TRUE leaves this
  // function but not the test that called it.
  void load(const WriteStream& saved) {
    manager().resetWithPrefabs();
    ReadStream in(saved.data(), saved.size());
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    EXPECT_FALSE(in.failed());
  }

  uint32_t walk = 0;
};

TEST_F(EffectStore, EveryKindSurvivesASaveAndSavesTheSameBytesAgain) {
  Entity* a = make(10);
  Entity* b = make(20);
  a->get<AttachmentComponent>().attach(HashString("head"), b->id, "hat", HashString("neck"));
  const uint32_t aId = a->id;
  const uint32_t bId = b->id;
  const WriteStream first = save();
  load(first);

  Entity* la = manager().get(aId);
  ASSERT_NE(la, nullptr);
  EXPECT_EQ(la->get<TransformComponent>().position, (Vector{10, 1}));
  EXPECT_EQ(la->get<TransformComponent>().angle, 10);
  EXPECT_EQ(la->get<TransformComponent>().center, (Vector{3, 3}));
  EXPECT_EQ(la->get<RenderComponent>().atlas, atlases::get(HashString("store.region")));
  EXPECT_EQ(la->get<RenderComponent>().material, 2);
  EXPECT_EQ(la->get<PhysicsComponent>().velocity, (Vector{10, 2}));
  EXPECT_EQ(la->get<OcclusionComponent>().area, (TileRect{1, 2, 3, 4}));
  const auto& anim = la->get<AnimationComponent>();
  EXPECT_EQ(anim.handle, walk);
  EXPECT_EQ(anim.frameIndex, 3);
  EXPECT_EQ(anim.playTime, 77);
  EXPECT_TRUE(anim.loop);
  const auto& points = la->get<AttachmentComponent>().attachments;
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].entityID, bId);
  EXPECT_EQ(points[0].stem, "hat");
  EXPECT_EQ(points[0].joint, HashString("neck"));

  // Saving the loaded entities again must give the same bytes. This also covers components without
  // an expectation of their own above, such as light and emitter.
  const WriteStream second = save();
  EXPECT_EQ(std::vector<uint8_t>(first.data(), first.data() + first.size()),
            std::vector<uint8_t>(second.data(), second.data() + second.size()));

  // A point whose entity was gone when the game was saved loads with entity 0.
  la->get<AttachmentComponent>().attach(HashString("gone"), 0x0500FFFF, "x", HashString("y"));
  // This load ends la, so the next line asks for the entity by id. The point to b has index 0, the
  // new one index 1.
  load(save());
  EXPECT_EQ(manager().get(aId)->get<AttachmentComponent>().attachments.at(1).entityID, 0u);
}

TEST_F(EffectStore, DamagedRecordsFailOnlyTheirEntity) {
  // a stays at frame 3 from make() and b goes to frame 1: once the animation shrinks to two
  // frames, one record is out of range and the other still fits.
  const uint32_t a = make(10)->id;
  Entity* b = make(20);
  b->get<AnimationComponent>().frameIndex = 1;
  const uint32_t bId = b->id;
  const WriteStream saved = save();
  // The animation lost frames since the save: frame 3 is gone, frame 1 still there.
  registerAnimation("store.walk", 2, 500);
  CaptureLog log;
  load(saved);
  EXPECT_TRUE(log.mentions("damaged animation record"));
  const auto& first = manager().get(a)->get<AnimationComponent>();
  EXPECT_EQ(first.handle, animation::None);  // the prototype's
  EXPECT_EQ(manager().get(bId)->get<AnimationComponent>().frameIndex, 1);
  registerAnimation("store.walk", 4, 400);

  // An attachment record claiming more points than it holds.
  WriteStream record;
  record.append(uint8_t{1});
  record.append(AttachmentComponent::Cid);
  // The count says 200 points, while the part between partition and merge holds a single name.
  record.append(uint8_t{200});
  record.partition();
  record.hashedString(HashString("head"));
  record.merge();
  Entity& target = *manager().get(bId);
  // Shows whether a damaged record is applied in part: "kept" must be the one point left, with no
  // "head" beside it.
  target.get<AttachmentComponent>().attach(HashString("kept"), 1, "", {});
  ReadStream in(record.data(), record.size());
  target.deserialize(in, false);
  EXPECT_TRUE(log.mentions("damaged attachment record"));
  ASSERT_EQ(target.get<AttachmentComponent>().attachments.size(), 1u);
  EXPECT_EQ(target.get<AttachmentComponent>().attachments[0].name, HashString("kept"));
}

}  // namespace
}  // namespace torvo::test
