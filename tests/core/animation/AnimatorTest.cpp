/*
 * Drives the animator functions on an entity with a render and an animation component, then
 * compares the playback fields and the region shown. SetUp registers animations, ties them to
 * roles of two associations and creates the entity from a prefab. Most positions within an
 * animation are set by hand through frameIndex and frameTime; time is stepped where an animation
 * has to finish. The registry outlives a single test, while the entity is made anew. Some checks
 * go through Lua to cover the bindings as well.
 */
#include "../EntityFixture.h"
#include "AnimationHelpers.h"

#include "base/LuaState.h"
#include "core/PrefabComponent.h"
#include "core/animation/Animator.h"
#include "core/effect/AnimationComponent.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "system/animation/AnimationSystem.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

std::string lua(const std::string& code) { return runLua(luaState(), code); }

// The knight's roles are "walk" and "rest", the ghost's only "walk". A role an association lacks
// resolves to a bare animation of that name, and the registry keeps every name other suites of the
// process registered ("idle", "move", ... of the behaviour leaves' creatures): so this suite's role
// that the ghost lacks is one no other suite registers as a bare name.
class Animator : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    // The first regions 10, 20 and 30 lie apart, so the atlas value tells both animation and
    // frame: 12 is frame 2 of knight.walk, 31 is frame 1 of ghost.walk. Registering for every test
    // also restores a record that an earlier test replaced.
    walk = registerAnimation("knight.walk", 3, 10);
    idle = registerAnimation("knight.idle", 2, 20);
    ghostWalk = registerAnimation("ghost.walk", 2, 30);
    animation::associate(HashString("knight"), HashString("walk"), walk);
    animation::associate(HashString("knight"), HashString("rest"), idle);
    animation::associate(HashString("ghost"), HashString("walk"), ghostWalk);
    Entity& proto = prefab("knight");
    proto.set(std::make_unique<RenderComponent>());
    // The association goes on the prototype before create, so that the entity starts out with it.
    proto.set(std::make_unique<AnimationComponent>()).association = animation::getAssociation(HashString("knight"));
    entity = manager().create(proto, 0, {}, true);
  }
  AnimationComponent& anim() { return entity->get<AnimationComponent>(); }
  uint16_t atlas() { return entity->get<RenderComponent>().atlas; }

  uint32_t walk = 0, idle = 0, ghostWalk = 0;
  Entity* entity = nullptr;
};

TEST_F(Animator, RegistryKeepsHandlesAndReplacesRecords) {
  // The record is swapped for one frame of 40 ms under the same handle, so associations and
  // components that store the handle stay valid.
  const uint32_t again = registerAnimation("knight.walk", 1, 50, 40);
  EXPECT_EQ(again, walk);
  EXPECT_EQ(animation::get(walk).frames.size(), 1u);
  EXPECT_EQ(animation::get(walk).duration, 40u);
  EXPECT_EQ(animation::get(walk).name, HashString("knight.walk"));
  // Associations only grow: a name no earlier run of this case in the process used.
  const uint16_t count = static_cast<uint16_t>(animation::getAssociations().size());
  const HashedString fresh = HashString("brand new association " + std::to_string(count));
  // A new association gets the next free index as its handle, which is the count taken before the
  // call.
  EXPECT_EQ(animation::associate(fresh, HashString("a"), walk), count);
  // Associating the same role again overwrites its animation instead of keeping the first.
  animation::associate(fresh, HashString("a"), idle);
  EXPECT_EQ(animation::association(count)->at(HashString("a")), idle);
  EXPECT_EQ(animation::getAssociation(HashString("never associated")), 0xFFFF);
  EXPECT_EQ(lua("return animator.getAssociation('never associated')..' '..INVALID_ASSOCIATION_HANDLE..' '..INVALID_ANIMATION_HANDLE"),
            "65535 65535 4294967295");
  // Frame 1 of knight.idle shows 20 + 1 = 21. The animation has two frames, so index 2 is past the
  // end and yields 0xFFFF, as an unknown name does.
  EXPECT_EQ(animator::getFrameAtlas(HashString("knight.idle"), 1), 21);
  EXPECT_EQ(animator::getFrameAtlas(HashString("knight.idle"), 2), 0xFFFF);
  EXPECT_EQ(animator::getFrameAtlas(HashString("nothing"), 0), 0xFFFF);
}

TEST_F(Animator, PlayRestartsOrContinues) {
  EXPECT_TRUE(animator::play(*entity, HashString("walk"), false));
  EXPECT_EQ(anim().handle, walk);
  EXPECT_EQ(atlas(), 10);
  // Moves the state off its start and fills the queue, so that a restart shows in the frame index,
  // and the clearing in the queue.
  anim().frameIndex = 2;
  anim().frameTime = 30;
  anim().playQueue.push_back({idle, true});
  // Only entity and name: restarted from frame 0, loop off, previous none.
  EXPECT_EQ(lua("return animator.play(EntityManager.get(" + std::to_string(entity->id) + "), 'walk')"), "true");
  EXPECT_EQ(anim().frameIndex, 0);
  EXPECT_EQ(anim().previous, animation::None);
  EXPECT_FALSE(anim().loop);
  EXPECT_TRUE(anim().playQueue.empty());

  anim().frameIndex = 2;
  anim().playQueue.push_back({idle, true});
  // The last argument turns the restart off: the same animation goes on at frame 2, showing 10 + 2
  // = 12, but takes the new loop flag. The queue is dropped even so.
  EXPECT_TRUE(animator::play(*entity, HashString("walk"), true, false));
  EXPECT_EQ(anim().frameIndex, 2);
  EXPECT_TRUE(anim().loop);
  EXPECT_EQ(atlas(), 12);
  EXPECT_TRUE(anim().playQueue.empty());

  // The full name works without the association; an unknown one changes nothing.
  EXPECT_TRUE(animator::play(*entity, HashString("ghost.walk")));
  EXPECT_EQ(anim().handle, ghostWalk);
  EXPECT_FALSE(animator::play(*entity, HashString("jump")));
  EXPECT_EQ(anim().handle, ghostWalk);
  // The role resolves through the knight association, which gives 3 x 100 ms, although ghost.walk
  // with its 200 ms is the one playing.
  EXPECT_EQ(animator::getDuration(*entity, HashString("walk")), 300u);
  EXPECT_EQ(animator::getDuration(*entity, HashString("jump")), 0u);
}

TEST_F(Animator, QueueAndQueries) {
  EXPECT_TRUE(animator::queue(*entity, HashString("rest"), true));  // nothing plays: plays at once
  EXPECT_EQ(anim().handle, idle);
  EXPECT_TRUE(anim().loop);
  EXPECT_EQ(atlas(), 20);
  // With rest playing, further entries wait in the queue, even though rest loops. Leaving out the
  // loop argument queues the entry without looping.
  EXPECT_TRUE(animator::queue(*entity, HashString("walk")));
  EXPECT_TRUE(animator::queue(*entity, HashString("rest"), true));
  ASSERT_EQ(anim().playQueue.size(), 2u);
  EXPECT_EQ(anim().playQueue[0], (AnimationComponent::Queued{walk, false}));
  EXPECT_EQ(anim().handle, idle);
  EXPECT_FALSE(animator::queue(*entity, HashString("jump")));

  EXPECT_TRUE(animator::isCurrentlyPlaying(*entity, HashString("rest")));
  EXPECT_TRUE(animator::isPlaying(*entity, HashString("rest")));
  EXPECT_FALSE(animator::wasPlaying(*entity, HashString("rest")));
  // stop() moves the handle into previous. isPlaying also counts the animation that just ended and
  // stays true, whereas isCurrentlyPlaying looks at the running one and turns false.
  anim().stop();
  EXPECT_FALSE(animator::isCurrentlyPlaying(*entity, HashString("rest")));
  EXPECT_TRUE(animator::isPlaying(*entity, HashString("rest")));
  EXPECT_TRUE(animator::wasPlaying(*entity, HashString("rest")));
  EXPECT_FALSE(animator::isPlaying(*entity, HashString("jump")));
  anim().stop();  // stopped already: previous stays
  EXPECT_EQ(anim().previous, idle);

  Entity bare(0);
  // Without an animation component, queue reports false while play throws, so a caller of play
  // must know that the component exists.
  EXPECT_FALSE(animator::queue(bare, HashString("rest")));
  EXPECT_THROW(animator::play(bare, HashString("rest")), std::out_of_range);
  EXPECT_NE(lua("return animator.isPlaying(Entity.new(3), 'rest')").find("phmap at(): lookup non-existent key"),
            std::string::npos);
}

TEST_F(Animator, TryPlayFallsBackToARegion) {
  const uint16_t region = atlases::get(HashString("knight.portrait"));
  EXPECT_TRUE(animator::tryPlay(*entity, HashString("walk"), false));
  EXPECT_EQ(atlas(), 10);
  // No animation has this name, so the region of that name goes straight into the render component
  // and the animation state is left alone.
  EXPECT_TRUE(animator::tryPlay(*entity, HashString("knight.portrait"), false));
  EXPECT_EQ(atlas(), region);
  EXPECT_EQ(anim().handle, walk);  // still plays, takes the image back at its next frame
  // False means that neither an animation nor a region of this name was found.
  EXPECT_FALSE(animator::tryPlay(*entity, HashString("no such region"), false));
  Entity stillImage(0);
  stillImage.set(std::make_unique<RenderComponent>());
  // An entity that has a render component but no animation component can still show a region.
  EXPECT_TRUE(animator::tryPlay(stillImage, HashString("knight.portrait"), false));
  EXPECT_EQ(stillImage.get<RenderComponent>().atlas, region);
}

TEST_F(Animator, SetAssociationFollowsThePlayingRole) {
  EXPECT_FALSE(animator::setAssociation(*entity, HashString("nobody")));
  animator::play(*entity, HashString("walk"), true);
  anim().frameIndex = 1;
  anim().frameTime = 40;
  // The handle knight.walk is traced back to its role "walk", and the ghost's animation for that
  // role takes over in the same place. Frame 1 now shows 30 + 1 = 31 and the time within the frame
  // is kept.
  EXPECT_TRUE(animator::setAssociation(*entity, HashString("ghost")));
  EXPECT_EQ(anim().handle, ghostWalk);
  EXPECT_EQ(anim().previous, walk);
  EXPECT_EQ(anim().frameIndex, 1);
  EXPECT_EQ(anim().frameTime, 40);
  EXPECT_EQ(atlas(), 31);

  // An association without the playing role changes only the association.
  animator::play(*entity, HashString("knight.idle"));
  EXPECT_TRUE(animator::setAssociation(*entity, HashString("knight")));
  // In the knight association knight.idle has the role "rest". The ghost has no such role, so the
  // handle stays while the association changes.
  EXPECT_TRUE(animator::setAssociation(*entity, HashString("ghost")));
  EXPECT_EQ(anim().handle, idle);
  EXPECT_EQ(anim().association, animation::getAssociation(HashString("ghost")));

  // The just-finished animation counts: its counterpart becomes current and plays.
  animator::setAssociation(*entity, HashString("knight"));
  animator::play(*entity, HashString("walk"));
  anim().frameIndex = 2;  // past ghost.walk's last frame: held at its last
  anim().stop();
  anim().frameIndex = 2;
  // Nothing is running now, so the role comes from previous, which is knight.walk. Its frame index
  // 2 does not exist in the two frames of ghost.walk and is brought down to 1.
  EXPECT_TRUE(animator::setAssociation(*entity, HashString("ghost")));
  EXPECT_EQ(anim().handle, ghostWalk);
  EXPECT_EQ(anim().frameIndex, 1);
}

TEST_F(Animator, ComponentReaderResolvesTheAssociationFromThePrefabKey) {
  // The part of the key after the dot, "knight", names the association when the table passed from
  // Lua gives none.
  Entity& proto = prefab("creatures.knight");
  proto.set(std::make_unique<PrefabComponent>(HashString("creatures.knight"), proto.id));
  proto.set(std::make_unique<RenderComponent>());
  const std::string get = "local p = Prefab.get('creatures.knight') ";
  EXPECT_EQ(lua(get + "local a = p:addAnimation({start = 'walk', loop = true}) "
                      "return a.association == animator.getAssociation('knight') and a.loop and p.render.atlas"),
            "10");
  // Without a start entry the component is added but nothing plays.
  EXPECT_EQ(lua(get + "local a = p:addAnimation({association = 'ghost'}) return tostring(a:isPlaying())"), "false");
  EXPECT_EQ(lua(get + "return p:addAnimation({association = 'ghost', start = 'walk'}):current().name:str()"), "ghost.walk");
  // An unknown association is no error here: the component gets the invalid handle 0xFFFF.
  EXPECT_EQ(lua(get + "return p:addAnimation({association = 'nobody'}).association"), "65535");
  // A key without a dot is used whole as the name of the association.
  Entity& plainKey = prefab("knight");
  plainKey.set(std::make_unique<PrefabComponent>(HashString("knight"), plainKey.id));
  EXPECT_EQ(lua("return Prefab.get('knight'):addAnimation({}).association == animator.getAssociation('knight')"), "true");
  EXPECT_NE(lua("return Entity.new(4):addAnimation({})").find("phmap at(): lookup non-existent key"), std::string::npos);
  EXPECT_NE(lua(get + "return p:addAnimation({start = 4})").find("\"start\" must be a string"), std::string::npos);
}

TEST_F(Animator, ComponentLuaFaceAndText) {
  animator::play(*entity, HashString("walk"));
  anim().frameIndex = 1;
  anim().frameTime = 12.5f;
  const std::string e = "local e = EntityManager.get(" + std::to_string(entity->id) + ") ";
  // Frame 1 of knight.walk shows region 10 + 1 = 11 for 100 ms, and its three frames add up to
  // 300.
  EXPECT_EQ(lua(e + "local a = e:getAnimation() return a:current().name:str()..' '..#a:current().frames..' '"
                    "..a:frame().atlas..' '..a:frame().duration..' '..a:current().duration"),
            "knight.walk 3 11 100 300");
  EXPECT_EQ(lua(e + "return tostring(e.animation)"), "Animation<\n    frameIndex= 1\n     frameTime= 12.5\n     playTime=0\n>");
  // After stop() the handle is the invalid one, 4294967295, and current() answers with the
  // previous animation instead.
  EXPECT_EQ(lua(e + "local a = e.animation a:stop() return a.handle..' '..tostring(a:isPlaying())..' '..a:current().name:str()"),
            "4294967295 false knight.walk");
  // frame() has no such fallback and raises once the animation is stopped.
  EXPECT_NE(lua(e + "return e.animation:frame()").find("error"), std::string::npos);

  // A Lua listener of onFinished hears the name of the animation that ended.
  EXPECT_EQ(lua(e + "finishedName = nil e.animation.onFinished:listen(function(name) finishedName = name:str() return true end) "
                    "return animator.play(e, 'rest')"),
            "true");
  // rest was started without looping and has two frames of 100 ms, so the second step ends it and
  // fires onFinished.
  AnimationSystem::step(*entity, 100);
  AnimationSystem::step(*entity, 100);
  EXPECT_EQ(lua("local n = finishedName finishedName = nil return n"), "knight.idle");
  EXPECT_EQ(lua("local f = AnimationFrame.new() f.atlas = 3 local a = Animation.new() a.duration = 5 "
                "return f.atlas..' '..f.duration..' '..a.duration..' '..#a.frames"),
            "3 0 5 0");
}

}  // namespace
}  // namespace torvo::test
