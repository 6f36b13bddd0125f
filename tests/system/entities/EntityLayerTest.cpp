/*
 * Puts entities into an EntityLayer and reads back the sprites it queues for a view, first the
 * entities themselves and then the indicators for dispensers and fluid ports. Adding an entity
 * works out its box and files it under its place, so one that is moved later needs update() before
 * it is found there. A test makes entities, adds them, and calls drawn() or shown(), which render
 * one frame through a temporary layer. Registration with EntityLayerManager is tested separately,
 * because it ties render layers to the lifetime of the EntityLayer object.
 */
#include "../render/RenderFixture.h"

#include "core/EntityManager.h"
#include "core/PrefabComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/world/PlacementComponent.h"
#include "system/entities/EntityLayer.h"
#include "ui/screens/UIManager.h"

#include <tuple>

namespace torvo::test {
namespace {

struct Player : ComponentKind<Player, Saved::No> {
  static constexpr std::string_view TypeName = "player";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Player::lives}; }
  int lives = 0;
};
// If the ids differed, the query test would treat the player as an ordinary entity.
static_assert(Player::Cid == EntityLayer::PlayerCid);

class EntityLayers : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    // The manager is shared by all tests, so each starts and ends with no entities.
    EntityManager::instance().reset();
    cells = loadCells();  // 32 x 16
  }
  void TearDown() override {
    EntityManager::instance().reset();
    RenderFixture::TearDown();
  }

  // The depth goes to the render component's layer field, where 255 means not drawn. The material
  // is looked up in the renderer, so start() must have run.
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
    // The parameter hides the fixture's method of the same name, hence this->. Both draw calls
    // share one callback, with illumination first.
    this->layer(1, RenderPassTypes::Main, [&](Renderer& r) {
      layer.drawIllumination(r, view);
      layer.draw(r, view);
      for (uint16_t i = 0; i < r.spriteCount(); ++i) xs.push_back(r.sprites()[i].position[0]);
    });
    renderer->render();
    // The callback refers to locals and must not outlive this method.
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
  // The box starts at 3000 - 2990 = 10, inside the view, so this entity is found by its box and
  // then dropped for its position.
  Entity& far = make(Vector(3000, 10), cells, 0, Vector(2990, 0));  // its box is in view, its position is not
  Entity& outside = make(Vector(500, 500), cells);
  for (Entity* e : {&shown, &hidden, &boxless, &far, &outside}) layer.add(*e);
  // Without an atlas there is no size to take, so the box falls back to 1 x 1 at the position.
  EXPECT_EQ(boxless.get<RenderComponent>().bounds, Rect(30, 10, 1, 1));
  EXPECT_EQ(shown.get<RenderComponent>().bounds, Rect(10, 10, 32, 16));
  EXPECT_EQ(drawn(layer, PixelRect(0, 0, 64, 48)), std::vector<float>{10});

  // Written straight into the component; the layer learns of it in update().
  shown.get<TransformComponent>().position = Vector(600, 500);
  layer.update(FrameTime());  // moved entities are placed anew
  EXPECT_TRUE(drawn(layer, PixelRect(0, 0, 64, 48)).empty());
  // This view spans x 480 to 680 and y 480 to 580, which takes in both the moved entity and the
  // one at (500, 500).
  EXPECT_EQ(drawn(layer, PixelRect(480, 480, 200, 100)).size(), 2u);
  layer.remove(outside);
  EXPECT_EQ(drawn(layer, PixelRect(480, 480, 200, 100)), std::vector<float>{600});
}

TEST_F(EntityLayers, QueryFindsTheEntityUnderAPointButNeverThePlayer) {
  EntityLayer layer(20, Vector(4096, 4096), 256);
  Entity& player = make(Vector(100, 100), cells);
  player.set(std::make_unique<Player>());
  layer.add(player);
  // The point lies in the player's box, x 100 to 132 and y 100 to 116, yet nothing is returned.
  EXPECT_EQ(layer.queryForNonPlayer(Vector(110, 105)), nullptr);
  // At the very same place, so the query has to pass over the player and go on looking.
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
    // Added again so that the end of the scope has a registration to take away.
    EntityLayerManager::add(layer);
  }
  EXPECT_FALSE(renderer->hasLayer(21, RenderPassTypes::Illum));
  EXPECT_TRUE(EntityLayerManager::layers().empty());
  runLua(luaState(), "kept = EntityLayer.new(22, Vector.new(512, 512), 128) EntityLayerManager.add(kept)");
  EXPECT_TRUE(renderer->hasLayer(22, RenderPassTypes::Main));
  runLua(luaState(), "EntityLayerManager.clear()");
  EXPECT_FALSE(renderer->hasLayer(22, RenderPassTypes::Main));
  // The manager does not keep the layer alive: once Lua drops its last reference, the object goes
  // and takes both registrations with it.
  runLua(luaState(), "EntityLayerManager.add(kept) kept = nil collectgarbage() collectgarbage()");
  EXPECT_FALSE(renderer->hasLayer(22, RenderPassTypes::Main));
  EXPECT_TRUE(EntityLayerManager::layers().empty());
}

// Indicator regions cut one texel each from the cells image: x = entry - 1, y = 0 for dispensers,
// 1 for sinks and 2 for sources, so a queued sprite tells which entry it shows.
class Indicators : public EntityLayers {
protected:
  void SetUp() override {
    // The base must run first, as it loads the cells image whose texture is used here.
    EntityLayers::SetUp();
    const ResourceHandle texture = atlases::find(cells)->textureHandle;
    // Sinks have 5 fluid rows of 4 directions, which makes 20. Sources have one more row of 4 for
    // pumps, which makes 24. All of them fit into the 32 texels of a row.
    const std::pair<const char*, int> tables[] = {{"dispenser_indicator-", 4}, {"sink_indicator-", 20}, {"source_indicator-", 24}};
    for (int32_t table = 0; table < 3; ++table) {
      for (int32_t entry = 1; entry <= tables[table].second; ++entry) {
        atlases::registerRegion(HashString(tables[table].first + std::to_string(entry)), "", texture,
                                PixelRect(entry - 1, table, 1, 1));
      }
    }
  }

  // {table, entry, x, y} of every indicator queued for the view.
  using Shown = std::tuple<int, int, float, float>;
  std::vector<Shown> shown(EntityLayer& layer, PixelRect view = PixelRect(0, 0, 640, 480)) {
    std::vector<Shown> result;
    this->layer(1, RenderPassTypes::Main, [&](Renderer& r) {
      layer.drawIllumination(r, view);
      layer.draw(r, view);
      for (uint16_t i = 0; i < r.spriteCount(); ++i) {
        const SpriteInstance& sprite = r.sprites()[i];
        // Keeps indicators and leaves out the entities' own sprites, which have another depth. The
        // 1 is the number of the temporary layer above.
        if (sprite.z != depthOf(1, EntityLayer::IndicatorDepth)) continue;
        // Undoes the numbering of SetUp: the texel's y is the table, and its x plus 1 is the
        // entry. The order is the order of drawing.
        result.emplace_back(static_cast<int>(sprite.source[1]), static_cast<int>(sprite.source[0]) + 1, sprite.position[0],
                            sprite.position[1]);
      }
    });
    renderer->render();
    renderer->removeLayer(RenderPassTypes::Main, 1);
    return result;
  }

  // A placed machine facing `direction`, drawn by nothing but its indicators.
  Entity& machine(uint8_t direction) {
    // Depth 255 hides the machine's own sprite but not its indicators.
    Entity& entity = make(Vector(100, 100), cells, 255);
    entity.set(std::make_unique<PlacementComponent>()).direction = direction;
    return entity;
  }

  static FluidIO port(FluidType type, TileDirection direction, TileVector position) {
    FluidIO io(type, direction, 100);
    io.position = position;
    return io;
  }
};

// The entry is the direction plus 1, so direction 2 shows entry 3. The place is the middle of a
// tile of 16: tile (7, 8) gives 7 * 16 + 8 = 120 and 8 * 16 + 8 = 136.
TEST_F(Indicators, EnabledDispensersShowWhereTheyDrop) {
  EntityLayer layer(20, Vector(4096, 4096), 256);
  Entity& open = machine(2);
  DispenserComponent& dispenser = open.set(std::make_unique<DispenserComponent>());
  dispenser.position = TileVector(7, 8);
  dispenser.isEnabled = true;
  Entity& closed = machine(1);
  closed.set(std::make_unique<DispenserComponent>()).position = TileVector(3, 3);
  layer.add(open);
  layer.add(closed);
  EXPECT_TRUE(shown(layer).empty());  // neither the layer nor the dispensers ask for them
  dispenser.showIndicator = true;
  EXPECT_EQ(shown(layer), (std::vector<Shown>{{0, 3, 120.0f, 136.0f}}));
  // The layer's switch and the dispenser's own are alternatives; isEnabled is needed with either.
  layer.showDispenserIndicators = true;  // the disabled one stays without
  EXPECT_EQ(shown(layer), (std::vector<Shown>{{0, 3, 120.0f, 136.0f}}));
  Entity& unplaced = make(Vector(100, 100), cells);
  DispenserComponent& loose = unplaced.set(std::make_unique<DispenserComponent>());
  loose.isEnabled = true;
  loose.showIndicator = true;
  layer.add(unplaced);
  EXPECT_EQ(shown(layer).size(), 1u);  // no placement, no indicator
}

TEST_F(Indicators, FluidPortsUpToTheFirstEmptyOneAndNotWhileTheUiCaptures) {
  EntityLayer layer(20, Vector(4096, 4096), 256);
  Entity& tank = machine(0);
  FluidSinkComponent& sink = tank.set(std::make_unique<FluidSinkComponent>());
  sink.inputs[0] = port(FluidType::Lava, TileDirection::Right, {2, 3});  // entry 2 × 4 + 1 + 1
  // Slot 1 stays empty, and the first empty slot ends the list.
  sink.inputs[2] = port(FluidType::Water, TileDirection::Up, {5, 5});    // after an empty port: not shown
  FluidSourceComponent& source = tank.set(std::make_unique<FluidSourceComponent>());
  source.outputs[0] = port(FluidType::Aether, TileDirection::Left, {4, 4});  // entry 4 × 4 + 3 + 1
  source.outputs[1] = port(FluidType::Water, TileDirection::Down, {4, 5});   // entry 1 × 4 + 2 + 1
  tank.set(std::make_unique<PrefabComponent>(HashString("structure.tank"), 0));
  DispenserComponent& dispenser = tank.set(std::make_unique<DispenserComponent>());
  dispenser.isEnabled = true;
  dispenser.showIndicator = true;
  layer.add(tank);
  const Shown drop{0, 1, 8.0f, 8.0f};
  // The fluid ports need a switch of their own; the one on the dispenser does not show them.
  EXPECT_EQ(shown(layer), std::vector<Shown>{drop});
  layer.showFluidIndicators = true;
  // Drawn in the order dispenser, sinks, sources. Ports sit off the tile's corner by an amount
  // that depends on the direction: tile (2, 3) starts at (32, 48), and adding (10, 5) gives (42,
  // 53).
  const std::vector<Shown> all{drop, {1, 10, 42.0f, 53.0f}, {2, 20, 74.0f, 69.0f}, {2, 7, 68.0f, 78.0f}};
  EXPECT_EQ(shown(layer), all);

  UIManager ui;
  // The capture mode is looked at in each draw, so switching it needs no call to the layer.
  ui.setCaptureMode(true);
  EXPECT_EQ(shown(layer), std::vector<Shown>{drop});  // the dispenser's stays
  ui.setCaptureMode(false);
  EXPECT_EQ(shown(layer), all);
}

TEST_F(Indicators, PumpsUseTheirOwnRowWhateverTheFluid) {
  EntityLayer layer(20, Vector(4096, 4096), 256);
  Entity& pump = machine(0);
  FluidSourceComponent& source = pump.set(std::make_unique<FluidSourceComponent>());
  source.outputs[0] = port(FluidType::Water, TileDirection::Right, {1, 1});
  // The source's own switch is enough; the layer's stays off in this test.
  source.showIndicator = true;
  // The prefab is compared with the layer's pumpPrefab. A match selects the sixth row, so facing
  // right gives entry 5 * 4 + 1 + 1 = 22 where water would give 6.
  pump.set(std::make_unique<PrefabComponent>(HashString("structure.pump"), layer.pumpPrefab));
  layer.add(pump);
  EXPECT_EQ(shown(layer), (std::vector<Shown>{{2, 22, 13.0f, 21.0f}}));
  // Directions run from 0 to 3. Taken as it is, 9 would lead to entry 5 * 4 + 9 + 1 = 30, and the
  // table ends at 24.
  source.outputs[0].direction = static_cast<TileDirection>(9);  // a damaged port draws nothing
  EXPECT_TRUE(shown(layer).empty());
}

}  // namespace
}  // namespace torvo::test
