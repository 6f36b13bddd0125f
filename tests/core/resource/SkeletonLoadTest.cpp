/*
 * Loads skeletons from an atlas file and a JSON file and checks what is stored under the handle.
 * The request returns a handle at once, while the skeleton data appears only after the file queue
 * has been drained and processed.
 */
#include "ResourceFixture.h"

#include "../../skeleton/SkeletonFiles.h"
#include "skeleton/Resources.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

class SkeletonLoads : public ResourceFixture {};

TEST_F(SkeletonLoads, AtlasFirstThenTheSkeletonWhenItArrives) {
  write("creatures/arm.atlas", ArmAtlas);
  write("creatures/arm.json", ArmJson);
  // Must come before the request, since a type without a loader is refused.
  resource::installSkeletonLoaders();
  const ResourceHandle handle = skeleton::requestLoad("creatures/arm.atlas", "creatures/arm.json");
  ASSERT_TRUE(handle.isValid());
  EXPECT_EQ(resource::typeOf(handle), resource::ResourceType::Spine);
  EXPECT_EQ(skeleton::requestLoad("creatures/arm.atlas", "creatures/arm.json"), handle);  // shared by path
  file::waitAll();
  file::process();
  const auto data = skeleton::find(handle);
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->bones.empty());
  // Both lookups lead to the same object, not to two copies.
  EXPECT_EQ(resource::getSpine(handle).skeletonData, data.get());
}

TEST_F(SkeletonLoads, AnUnreadableSkeletonLoadsNothing) {
  CaptureLog log;
  // The atlas is a good one, so the failure can only come from the JSON.
  write("creatures/bad.atlas", ArmAtlas);
  write("creatures/bad.json", "{ not json");
  resource::installSkeletonLoaders();
  const ResourceHandle handle = skeleton::requestLoad("creatures/bad.atlas", "creatures/bad.json");
  file::waitAll();
  file::process();
  EXPECT_EQ(skeleton::find(handle), nullptr);
  EXPECT_TRUE(log.mentions("creatures/bad.json"));
}

}  // namespace
}  // namespace torvo::test
