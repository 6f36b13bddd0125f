/*
 * Checks a grid that returns the entities of the nearest occupied cell, and the choice of the one
 * entity that a point hits among given candidates. The at() helper only creates entities; a test
 * adds them to a finder or lists their ids itself. The last test repeats both lookups from Lua,
 * where the finder is a global that must be dropped and collected before the base fixture is torn
 * down.
 */
#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "core/image/Atlases.h"
#include "core/physics/EntityFinder.h"
#include "core/physics/Targeting.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/PlacementComponent.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

// What marks the player's entity: a component of the player's component id.
struct PlayerMark : ComponentKind<PlayerMark, Saved::No> {
  static constexpr std::string_view TypeName = "player";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&PlayerMark::unused}; }
  int unused = 0;
};

class FinderTest : public EntityTest {
protected:
  void TearDown() override {
    runLua(luaState(), "finder = nil collectgarbage()");
    EntityTest::TearDown();
  }
  // An entity at `at` with a render box of w × h (origin at its top-left).
  Entity& at(Vector position, float w = 16, float h = 16, uint8_t layer = 0) {
    // A fresh name per call gives each entity its own prototype, so sizes and layers do not mix.
    const std::string name = "thing" + std::to_string(++count);
    Entity& proto = prefab(name.c_str());
    proto.set(std::make_unique<TransformComponent>());
    RenderComponent& render = proto.set(std::make_unique<RenderComponent>());
    render.bounds = {position.x, position.y, w, h};
    render.layer = layer;
    return *manager().create(proto, 0, position, false);
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  int count = 0;
};

TEST_F(FinderTest, NearestOccupiedCellByTruncatedDistance) {
  EntityFinder finder({1000, 1000}, 100);
  EXPECT_TRUE(finder.getNearest({50, 50}).empty());
  // With cells of 100 the grid is 10 wide, so a and b share cell 5 * 10 + 5 = 55, the cell of the
  // query. Edge falls in 56 and diagonal in 44.
  Entity& a = at({510, 520});
  Entity& b = at({590, 580});
  Entity& edge = at({650, 550});      // the query cell's right neighbour
  Entity& diagonal = at({450, 450});  // its upper-left neighbour
  for (Entity* e : {&a, &b, &edge, &diagonal}) finder.add(*e);
  EXPECT_EQ(finder.getNearest({555, 555}), (std::vector<uint32_t>{a.id, b.id})) << "the query cell itself, in order";
  // Only when both are gone is cell 55 empty, and the search moves on to its neighbours.
  finder.remove(a);
  finder.remove(b);
  // Edge (distance 1) and diagonal (sqrt 2, truncated to 1) tie: the lower cell index wins.
  EXPECT_EQ(finder.getNearest({555, 555}), std::vector<uint32_t>{diagonal.id});

  // Twice listed, removed together; the cell then leaves the occupied set.
  finder.add(edge);
  // The finder does not filter duplicates: adding an entity twice lists its id twice.
  EXPECT_EQ(finder.getNearest({650, 550}), (std::vector<uint32_t>{edge.id, edge.id}));
  finder.remove(edge);
  finder.remove(diagonal);
  EXPECT_TRUE(finder.getNearest({650, 550}).empty());
}

TEST_F(FinderTest, PositionsOutsideTheGridCountAsItsEdge) {
  // The grid has 10 columns and 5 rows, so cells run from 0 to 49. A position is clamped on each
  // axis separately: (20, 9000) becomes column 0 of row 4, which is cell 40.
  EntityFinder finder({1000, 500}, 100);
  EXPECT_EQ(finder.cellOf({-50, -50}), 0);
  EXPECT_EQ(finder.cellOf({5000, 20}), 9) << "right of the grid: its last column";
  EXPECT_EQ(finder.cellOf({20, 9000}), 40) << "below: its last row";
  // Such a value does not fit an integer, and converting it in C++ is undefined, so the limit has
  // to apply before the conversion.
  EXPECT_EQ(finder.cellOf({1e30f, 1e30f}), 49);
  // Clamped to cell 49, the same cell as the query point (990, 490).
  Entity& far = at({4000, 4000});
  finder.add(far);
  EXPECT_EQ(finder.getNearest({990, 490}), std::vector<uint32_t>{far.id});
  EXPECT_THROW(EntityFinder({100, 100}, 0), std::invalid_argument);
  // pcall returns false and then the message, and select(2, ...) picks the message.
  EXPECT_NE(lua("return select(2, pcall(EntityFinder.new, Vector.new(10, 10), 0))").find("at least 1"), std::string::npos);
}

TEST_F(FinderTest, TargetedEntityContainsThePointAndMayBeTargeted) {
  Entity& low = at({100, 100}, 32, 32, 1);
  Entity& high = at({110, 110}, 32, 32, 5);
  Entity& fixed = at({300, 100});
  // These features replace the defaults and lack Targetable. Entities without a placement
  // component can be targeted, as low and high show.
  fixed.set(std::make_unique<PlacementComponent>()).features = PlacementFeatures::Collectable;
  Entity& player = at({400, 100});
  player.set(std::make_unique<PlayerMark>());
  const std::vector<uint32_t> all{low.id, high.id, fixed.id, player.id};
  // Low covers 100 to 132 and high covers 110 to 142 on both axes, so (105, 105) hits low alone
  // while (120, 120) lies in both.
  EXPECT_EQ(getTargeted(all, {105, 105}), &low);
  EXPECT_EQ(getTargeted(all, {120, 120}), &high) << "the higher layer wins";
  EXPECT_EQ(getTargeted(all, {305, 105}), nullptr) << "not Targetable";
  EXPECT_EQ(getTargeted(all, {405, 105}), nullptr) << "the player";
  EXPECT_EQ(getTargeted({}, {105, 105}), nullptr);

  // The region's "interact" area replaces the bounds, placed as the sprite is.
  const uint16_t region = atlases::get(HashString("finder_lever"));
  // Placed with the lever at (500, 100), the area covers x 504 to 512 and y 104 to 112. The point
  // (502, 102) misses it and (506, 106) hits.
  atlases::getRegion(region).metas[HashString("interact")] = AtlasMeta{{4, 4, 8, 8}, {}, {}};
  Entity& lever = at({500, 100}, 32, 32);
  lever.get<RenderComponent>().atlas = region;
  EXPECT_EQ(getTargeted({lever.id}, {502, 102}), nullptr) << "inside the bounds, outside the interact area";
  EXPECT_EQ(getTargeted({lever.id}, {506, 106}), &lever);

  luaState().globals().set("ids", std::vector<uint32_t>{low.id, high.id});
  EXPECT_EQ(lua("return utils.getTargeted(ids, Vector.new(120, 120)).id"), std::to_string(high.id));
  EXPECT_EQ(lua("return tostring(utils.getTargeted(ids, Vector.new(0, 0)))"), "nil");
  // The query cell is empty, yet the single entity is found in another cell. The list holds ids,
  // not entities.
  EXPECT_EQ(lua(R"(
    finder = EntityFinder.new(Vector.new(1000, 1000), 100)
    finder:add(EntityManager.get(ids[1]))
    local near = finder:getNearest(Vector.new(0, 0))
    return #near .. " " .. near[1]
  )"),
            "1 " + std::to_string(low.id));
}

}  // namespace
}  // namespace torvo::test
