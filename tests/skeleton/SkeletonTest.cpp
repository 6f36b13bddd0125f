/*
 * Checks that skeletons load from JSON and atlas text and that animations move their bones as
 * expected. A Skeleton holds the current pose and an AnimationState the running tracks, both made
 * from the same shared, constant SkeletonData. One step is update to advance the time, apply to
 * write the local bone values, then updateWorldTransform to derive world positions from them.
 * Unreadable input must give nullptr and one log line.
 */
#include "SkeletonFiles.h"

#include "skeleton/Skeleton.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torvo::test {
namespace {

using namespace skeleton;

std::shared_ptr<const SkeletonData> armData() { return load(ArmAtlas, bytes(ArmJson), "arm.json"); }

TEST(Skeleton, ReadsBonesSlotsAnimationsAndTheAtlas) {
  auto data = armData();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->bones.size(), 2u);
  // Parents, and the bones of slots, are stored as indices into bones, root being 0.
  EXPECT_EQ(data->bones[1].parent, 0);
  EXPECT_EQ(data->bones[1].x, 10);
  ASSERT_EQ(data->slots.size(), 2u);
  EXPECT_EQ(data->slots[1].bone, 1u);
  // The duration is the time of the latest key: 1 in swing, 2 in wave.
  EXPECT_FLOAT_EQ(data->findAnimation("swing")->duration, 1.0f);
  EXPECT_FLOAT_EQ(data->findAnimation("wave")->duration, 2.0f);
  ASSERT_EQ(data->atlas.pages.size(), 1u);
  EXPECT_EQ(data->atlas.pages[0].name, "arm.png");
  EXPECT_EQ(data->atlas.pages[0].width, 64);
  const AtlasRegion* hand = data->atlas.findRegion("hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->x, 24);
  // The size stays as written in the atlas, 8 by 10, even though the region is rotated.
  EXPECT_EQ(hand->height, 10);
  EXPECT_TRUE(hand->rotate);

  // The newer atlas layout: unindented page keys and bounds.
  std::string error;
  // bounds packs x, y, width and height into one key, and rotate:90 counts as true.
  auto newer = parseAtlas("a.png\nsize:16,16\nfilter:Linear,Linear\nleaf\nbounds:1,2,3,4\nrotate:90\n", error);
  ASSERT_TRUE(newer) << error;
  EXPECT_EQ(newer->regions[0].y, 2);
  EXPECT_EQ(newer->regions[0].width, 3);
  EXPECT_TRUE(newer->regions[0].rotate);
}

// Bone world positions at known times of the stepped animation.
TEST(Skeleton, SteppedTracksPoseTheBones) {
  auto data = armData();
  Skeleton body(data);
  AnimationState state(data);
  ASSERT_TRUE(state.setAnimation(0, "swing", true));
  body.setPosition(100, 200);

  struct Row {
    // Added to the time so far, so the rows stand at 0.25, 0.5, 0.7 and 1.25 s. At 0.7 s the angle
    // is 0.7 * 90 = 63, the scale 1 + 0.7 * 2 = 2.4, and the stepped x is still 10 + 5.
    float step;
    float rootAngle;
    float armX;  // local, setup 10 plus the translation
    float armScale;
  };
  // 0.25 s: halfway to the stepped key; 0.5 s: the stepped key holds; 1.25 s: looped to 0.25.
  const Row rows[] = {{0.25f, 22.5f, 12.5f, 1.5f}, {0.25f, 45.0f, 15.0f, 2.0f}, {0.2f, 63.0f, 15.0f, 2.4f},
                      {0.55f, 22.5f, 12.5f, 1.5f}};
  for (const Row& row : rows) {
    state.update(row.step);
    state.apply(body);
    body.updateWorldTransform();
    const Bone& root = body.bones[0];
    const Bone& arm = body.bones[1];
    EXPECT_NEAR(root.rotation, row.rootAngle, 1e-3);
    EXPECT_NEAR(arm.x, row.armX, 1e-3);
    EXPECT_NEAR(arm.scaleX, row.armScale, 1e-3);
    const float radians = row.rootAngle * 3.14159265f / 180.0f;
    // The arm sits armX along the root's rotated x axis, so its offset from (100, 200) is armX
    // times cosine and sine.
    EXPECT_NEAR(arm.worldX, 100 + std::cos(radians) * row.armX, 1e-3);
    EXPECT_NEAR(arm.worldY, 200 + std::sin(radians) * row.armX, 1e-3);
    EXPECT_NEAR(arm.worldRotation(), row.rootAngle, 1e-3);
    EXPECT_NEAR(root.worldX, 100, 1e-4);
  }

  body.setToSetupPose();
  EXPECT_EQ(body.bones[0].rotation, 0);
  EXPECT_EQ(body.bones[1].x, 10);
  EXPECT_EQ(body.slots[1].attachment, "hand");
  EXPECT_EQ(body.drawOrder, (std::vector<uint32_t>{0, 1}));
}

TEST(Skeleton, QueuedAnimationsFollowTheirPredecessor) {
  auto data = armData();
  Skeleton body(data);
  AnimationState state(data);
  EXPECT_FALSE(state.setAnimation(0, "fly", false));
  ASSERT_TRUE(state.setAnimation(0, "swing", false));
  ASSERT_TRUE(state.addAnimation(0, "wave", false, 0));
  // With delay 0 the queued wave starts when swing ends, at 1 s.
  state.update(0.9f);
  EXPECT_EQ(state.getCurrent(0)->animation->name, "swing");
  state.update(0.6f);  // 1.5 s: wave has run 0.5 s
  EXPECT_EQ(state.getCurrent(0)->animation->name, "wave");
  EXPECT_NEAR(state.getCurrent(0)->trackTime, 0.5f, 1e-5);
  state.apply(body);
  // A quarter of the way through wave: 30 + 0.5 / 2 * (50 - 30) = 35. Its first key names no time
  // and counts as 0.
  EXPECT_NEAR(body.bones[1].rotation, 35.0f, 1e-3);

  // Queued after a loop: at the end of the loop that is running.
  state.setAnimation(0, "swing", true);
  state.update(1.5f);
  // Swing has run 1.5 s, so its current loop ends at 2 s: 1.9 s is still swing, 2.1 s is wave at
  // 0.1 s.
  state.addAnimation(0, "wave", true, 0);
  state.update(0.4f);
  EXPECT_EQ(state.getCurrent(0)->animation->name, "swing");
  state.update(0.2f);
  EXPECT_EQ(state.getCurrent(0)->animation->name, "wave");
  EXPECT_NEAR(state.getCurrent(0)->trackTime, 0.1f, 1e-5);
  // Before its first key a timeline leaves the setup pose.
  state.clearTracks();
  EXPECT_EQ(state.getCurrent(0), nullptr);
}

TEST(Skeleton, UnreadableFilesFailWithOneLogLine) {
  // Each case spoils one of the two texts and keeps the other valid, so the reason can come only
  // from the spoiled one.
  const struct {
    std::string_view atlas;
    std::string_view json;
    const char* reason;
  } cases[] = {
      {ArmAtlas, "{\"bones\": [", "parse"},
      {ArmAtlas, "[1, 2]", "not a JSON object"},
      {ArmAtlas, "{\"bones\": [{\"name\": \"a\"}, {\"name\": \"b\", \"parent\": \"zz\"}]}", "unknown parent"},
      {ArmAtlas, "{\"bones\": [{\"name\": \"a\", \"x\": \"far\"}]}", "\"x\" is not a number"},
      {ArmAtlas, "{\"bones\": []}", "no bones"},
      {ArmAtlas, "{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"x\": {\"bones\": {\"q\": {}}}}}", "unknown bone"},
      {"size: 4,4\n", ArmJson, "before any page"},
      {"p.png\nr\n  xy: 1\n", ArmJson, "bad value for xy"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the count below covers a single load.
    CaptureLog log;
    EXPECT_EQ(load(c.atlas, bytes(c.json), "broken.json"), nullptr) << c.reason;
    ASSERT_EQ(log.lines.size(), 1u) << c.reason;
    EXPECT_NE(log.lines[0].text.find("Failed to load skeleton broken.json"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find(c.reason), std::string::npos) << log.lines[0].text;
  }
}

}  // namespace
}  // namespace torvo::test
