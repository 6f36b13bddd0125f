/*
 * Draws entities from their components and checks the sprite records this queues. The transform
 * supplies position, scale and angle, and the render component supplies region, material and
 * colour. Passing an illumination component as well switches to the region's illumination image
 * and the sprite_illum material.
 */
#include "RenderFixture.h"

#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"

namespace torvo::test {
namespace {

class EntitySprites : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

TEST_F(EntitySprites, PlaceFromTheTransformLookFromTheRenderComponent) {
  const uint16_t cells = loadCells();
  AtlasRegion& region = atlases::getRegion(cells);
  // Points at the right-hand cell, so a source x of 16 tells the illumination image from the
  // normal one.
  region.illumRect = PixelRect(16, 0, 16, 16);
  TransformComponent transform;
  transform.position = Vector(10, 20);
  transform.scale = Vector(2, 3);
  transform.angle = 90;
  RenderComponent render;
  render.atlas = cells;
  render.material = renderer->getMaterialHandle(HashString("sprite"));
  render.layer = 4;
  render.color = Color(1, 2, 3, 4);
  IlluminationComponent illumination;
  illumination.value = 0.5f;
  RenderComponent none;

  std::vector<SpriteInstance> queued;
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    r.draw(transform, render);
    r.draw(transform, render, illumination);
    r.draw(transform, none);  // no atlas: nothing
    // Copied inside the callback, because rendering empties the queue once the layer is submitted.
    queued.assign(r.sprites(), r.sprites() + r.spriteCount());
  });
  renderer->render();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].position[0], 10.0f);
  EXPECT_EQ(queued[0].scale[1], 3.0f);
  // Degrees in the component become radians in the record.
  EXPECT_NEAR(queued[0].angle, 1.5707964f, 1e-6);
  EXPECT_EQ(queued[0].color[3], 4.0f);
  EXPECT_EQ(queued[0].key & 0xFFFF, render.material);
  EXPECT_EQ(queued[0].illumination, 0.0f);
  EXPECT_EQ(queued[1].source[0], 16.0f);  // the illumination image
  EXPECT_EQ(queued[1].illumination, 0.5f);
  EXPECT_EQ(queued[1].key & 0xFFFF, renderer->getMaterialHandle(HashString("sprite_illum")));
}

}  // namespace
}  // namespace torvo::test
