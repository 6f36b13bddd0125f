#include "../render/RenderFixture.h"

#include "core/EntityManager.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/entities/EntityLayer.h"

namespace torvo::test {
namespace {

struct Player : ComponentKind<Player, Saved::No> {
  static constexpr std::string_view TypeName = "player";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Player::lives}; }
  int lives = 0;
};
static_assert(Player::Cid == EntityLayer::PlayerCid);

class EntityLayers : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    EntityManager::instance().reset();
    cells = loadCells();  // 32 x 16
  }
  void TearDown() override {
    EntityManager::instance().reset();
    RenderFixture::TearDown();
  }

  Entity& make(Vector position, uint16_t atlas, uint8_t depth = 0, Vector origin = Vector()) {
    EntityManager& manager = EntityManager::instance();
    Entity& entity = *manager.get(manager.createEmpty());
    TransformComponent& transform = entity.set(std::make_unique<TransformComponent>());
    transform.position = position;
    transform.origin = origin;
    RenderComponent& render = entity.set(std::make_unique<RenderComponent>());
    render.atlas = atlas;
    render.layer = depth;
    render.material = renderer->getMaterialHandle(HashString("sprite"));
    return entity;
  }

  // Sprite x positions the layer queues in the Main pass for the view.
  std::vector<float> drawn(EntityLayer& layer, PixelRect view) {
    std::vector<float> xs;
    this->layer(1, RenderPassTypes::Main, [&](Renderer& r) {
      layer.drawIllumination(r, view);
      layer.draw(r, view);
      for (uint16_t i = 0; i < r.spriteCount(); ++i) xs.push_back(r.sprites()[i].position[0]);
    });
    renderer->render();
    renderer->removeLayer(RenderPassTypes::Main, 1);
    return xs;
  }

  uint16_t cells = 0;
};

TEST_F(EntityLayers, VisibleEntitiesDrawUnlessHiddenBoxlessOrFarFromTheView) {
  EntityLayer layer(20, Vector(8192, 8192), 256);
  Entity& shown = make(Vector(10, 10), cells);
  Entity& hidden = make(Vector(20, 10), cells, 255);
  Entity& boxless = make(Vector(30, 10), atlases::None);
  Entity& far = make(Vector(3000, 10), cells, 0, Vector(2990, 0));  // its box is in view, its position is not
  Entity& outside = make(Vector(500, 500), cells);
  for (Entity* e : {&shown, &hidden, &boxless, &far, &outside}) layer.add(*e);
  EXPECT_EQ(boxless.get<RenderComponent>().bounds, Rect(30, 10, 1, 1));
  EXPECT_EQ(shown.get<RenderComponent>().bounds, Rect(10, 10, 32, 16));
  EXPECT_EQ(drawn(layer, PixelRect(0, 0, 64, 48)), std::vector<float>{10});

  shown.get<TransformComponent>().position = Vector(600, 500);
  layer.update(FrameTime());  // moved entities are placed anew
  EXPECT_TRUE(drawn(layer, PixelRect(0, 0, 64, 48)).empty());
  EXPECT_EQ(drawn(layer, PixelRect(480, 480, 200, 100)).size(), 2u);
  layer.remove(outside);
  EXPECT_EQ(drawn(layer, PixelRect(480, 480, 200, 100)), std::vector<float>{600});
}

TEST_F(EntityLayers, QueryFindsTheEntityUnderAPointButNeverThePlayer) {
  EntityLayer layer(20, Vector(4096, 4096), 256);
  Entity& player = make(Vector(100, 100), cells);
  player.set(std::make_unique<Player>());
  layer.add(player);
  EXPECT_EQ(layer.queryForNonPlayer(Vector(110, 105)), nullptr);
  Entity& crate = make(Vector(100, 100), cells);
  layer.add(crate);
  EXPECT_EQ(layer.queryForNonPlayer(Vector(110, 105)), &crate);
  EXPECT_EQ(layer.queryForNonPlayer(Vector(140, 105)), nullptr);  // past its 32-wide box
}

TEST_F(EntityLayers, RegisteredLayersDrawInBothPassesAndGoWithTheirObject) {
  {
    EntityLayer layer(21, Vector(1024, 1024), 256);
    EntityLayerManager::add(layer);
    EXPECT_TRUE(renderer->hasLayer(21, RenderPassTypes::Illum));
    EXPECT_TRUE(renderer->hasLayer(21, RenderPassTypes::Main));
    layer.clear();
    EXPECT_FALSE(renderer->hasLayer(21, RenderPassTypes::Main));
    EntityLayerManager::add(layer);
  }
  EXPECT_FALSE(renderer->hasLayer(21, RenderPassTypes::Illum));
  EXPECT_TRUE(EntityLayerManager::layers().empty());
  runLua(luaState(), "kept = EntityLayer.new(22, Vector.new(512, 512), 128) EntityLayerManager.add(kept)");
  EXPECT_TRUE(renderer->hasLayer(22, RenderPassTypes::Main));
  runLua(luaState(), "EntityLayerManager.clear()");
  EXPECT_FALSE(renderer->hasLayer(22, RenderPassTypes::Main));
  runLua(luaState(), "EntityLayerManager.add(kept) kept = nil collectgarbage() collectgarbage()");
  EXPECT_FALSE(renderer->hasLayer(22, RenderPassTypes::Main));
  EXPECT_TRUE(EntityLayerManager::layers().empty());
}

}  // namespace
}  // namespace torvo::test
