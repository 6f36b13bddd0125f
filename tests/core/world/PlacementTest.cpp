/*
 * Checks the placement component from three sides: filled from a Lua table, saved and loaded as a
 * binary record, and cloned. The Lua reader supplies the axes with their directions and offsets; a
 * save carries just the current state, so a load must leave the prototype's part of the axis
 * alone. Entity ids in a record depend on the handle section, which is written and read ahead of
 * it.
 */
#include "../EntityFixture.h"

#include "base/stream/DataStream.h"
#include "base/LuaState.h"
#include "core/world/PlacementComponent.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

class PlacementTest : public EntityTest {
protected:
  void TearDown() override {
    // Lua objects made by the scripts are collected here, while the entities that e and others
    // refer to still exist.
    runLua(luaState(), "e = nil axis = nil collectgarbage()");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
};

// getAxis() returns the first axis of a type: the floor axis found has two directions, whereas the
// second floor axis has one. An absent direction or axis gives nil. displaceTime wraps at 16 bits,
// 70000 - 65536 = 4464, and features keeps the plain sum of the flags. Without their keys,
// axisType reads 255 and direction 1.
TEST_F(PlacementTest, PrefabReaderFillsTheComponent) {
  Entity& machine = prefab("machines.press");
  luaState().globals().set("e", &machine);
  EXPECT_EQ(lua(R"(
    local d1 = PlacementDirection.new(FacingDirection.Right, TileVector.new(2, 3), "press_right")
    local d2 = PlacementDirection.new(FacingDirection.Left, TileVector.new(2, 3), "press_left")
    local floor = PlacementAxis.new(PlacementAxisType.Floor, { d1, d2 })
    local second = PlacementAxis.new(PlacementAxisType.Floor, { d2 }, PixelVector.new(4, -2))
    local wall = PlacementAxis.new(PlacementAxisType.LeftWall, {})
    local p = e:addPlacement({ drop = 12, created = "built", features = PlacementFeatures.Overlapable + 2048,
                               displaceTime = 70000, axes = { floor, second, wall }, supportTags = { "pillar" },
                               overlayFilter = function() return 1 end })
    local a = p:getAxis(PlacementAxisType.Floor)
    return table.concat({ p.drop, p.created:str(), p.features, p.displaceTime,
                          #p.axes, #a.directions, a:getDirection(FacingDirection.Right).atlasKey:str(),
                          tostring(a:hasDirection(FacingDirection.Up)), tostring(a:getDirection(FacingDirection.Up)),
                          a.area.width, a.supportEntity, tostring(p:canOverlap()), tostring(p:isIndestructible()),
                          p.supportTags[1], p.overlayFilter(), p.axisType, p.direction,
                          tostring(p:getAxis(PlacementAxisType.Ceiling)), p.axes[2].offset.x }, " ")
  )"),
            "12 built 2064 4464 3 2 press_right false nil 0 0 true true pillar 1 255 1 nil 4");
  EXPECT_EQ(lua("return e:addPlacement({}).features"), "4619");
  // pcall returns false and then the message, so select(2, ...) picks the error text.
  EXPECT_NE(lua("return select(2, pcall(function() e:addPlacement({ overlayFilter = 3 }) end))").find("must be a function"),
            std::string::npos);
  EXPECT_NE(lua("return select(2, pcall(function() e:addPlacement({ axes = { 1 } }) end))").find("wrong type"),
            std::string::npos);
}

TEST_F(PlacementTest, SaveRecordRoundTrip) {
  Entity& support = plain();
  PlacementComponent saved;
  saved.axis.type = PlacementAxisType::Ceiling;
  saved.axis.area = {1, 2, 3, 4};
  saved.axis.supportTiles = {{5, 6}, {-7, 8}, {9, 10}};
  saved.axis.supportEntity = support.id;
  saved.drop = support.id;
  saved.direction = 3;
  saved.features = 77;
  WriteStream out;
  out.writeHandles();
  // The handle section comes first and varies, so record sizes are measured from here: 46 for the
  // axis, 4 for drop, 1 for direction and 2 for features make 53 bytes.
  const uint64_t start = out.size();
  saved.serialize(out);
  EXPECT_EQ(out.size() - start, 46u + 4 + 1 + 2) << "the axis is 46 bytes with three support tiles";

  PlacementComponent loaded;
  // Values set before loading show which fields a load leaves untouched.
  loaded.axis.offset = {3, 3};
  loaded.axis.directions = {PlacementDirection{1, {1, 1}, HashString("kept")}};
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  loaded.deserialize(in);
  EXPECT_EQ(loaded.axis.type, PlacementAxisType::Ceiling);
  EXPECT_EQ(loaded.axis.area, TileRect(1, 2, 3, 4));
  EXPECT_EQ(loaded.axis.supportTiles, saved.axis.supportTiles);
  EXPECT_EQ(loaded.axis.supportEntity, support.id);
  EXPECT_EQ(loaded.axis.offset, PixelVector(3, 3)) << "directions and offset are not saved";
  EXPECT_EQ(loaded.axis.directions.size(), 1u);
  EXPECT_EQ(loaded.drop, support.id);
  EXPECT_EQ(loaded.direction, 3);
  EXPECT_EQ(loaded.features, 77);

  // A support entity that was no longer live when saved loads as 0.
  PlacementComponent stale = saved;
  // Adding 1 << 24 keeps the low 24 bits of the id but yields one that no live entity has. loaded
  // still holds the live id from the first load, so the 0 below must come from this record.
  stale.axis.supportEntity = support.id + (1u << 24);
  WriteStream second;
  second.writeHandles();
  stale.serialize(second);
  ReadStream again(second.data(), second.size());
  ASSERT_TRUE(again.readHandles());
  loaded.deserialize(again);
  EXPECT_EQ(loaded.axis.supportEntity, 0u);

  // A short record leaves the axis as it was.
  CaptureLog log;
  // The stream begins at the record itself and ends after 20 of the axis's 46 bytes.
  ReadStream shortRecord(out.data() + start, 20);
  PlacementComponent untouched;
  untouched.deserialize(shortRecord);
  EXPECT_EQ(untouched.axis.type, PlacementAxisType::None);
  EXPECT_TRUE(untouched.axis.supportTiles.empty());
  EXPECT_TRUE(log.mentions("placement axis record is short"));
}

TEST_F(PlacementTest, ClonesOwnTheirLists) {
  PlacementComponent original;
  original.axes.push_back(PlacementAxis{});
  original.supportTags = {"a"};
  ComponentPtr copy = PlacementComponent::clone(original);
  auto& clone = static_cast<PlacementComponent&>(*copy);
  EXPECT_TRUE(clone.equals(original));
  // Growing the clone's list must not show in the original, which a shared list would fail. It
  // also proves that equals() compares the tags.
  clone.supportTags.push_back("b");
  EXPECT_EQ(original.supportTags.size(), 1u);
  EXPECT_FALSE(clone.equals(original));
}

}  // namespace
}  // namespace torvo::test
