/*
 * Drives the item bindings from Lua: item values, inventory methods, enum tables, components
 * declared in prefab scripts, and finally the sample scripts. A chunk passed to lua() returns its
 * results as text, and a failure as text that starts with "error: ". Globals survive from one
 * chunk to the next within a test, so the order of the calls matters. kinds() only supplies the
 * prefab scripts; loadPrefabs() has to follow before the item data exists.
 */
#include "../ScriptWorld.h"

#include "core/image/Atlases.h"
#include "core/item/ItemComponents.h"
#include "core/item/LootType.h"
#include "support/CaptureLog.h"
#include "support/Process.h"

#include <fstream>
#include <sstream>

namespace torvo::test {
namespace {

class ItemLua : public ScriptWorld {
protected:
  void TearDown() override {
    // Script globals may still hold inventories and items. They are released and collected here,
    // while the world they belong to still exists.
    lua("inv = nil other = nil item = nil chest = nil heard = nil collectgarbage()");
    ScriptWorld::TearDown();
  }

  void kinds() {
    script("prefabs/material/wood.lua",
           "Prefab.getCurrent():addItem({ stack = 50, icon = 'icons.wood', categories = { 'material', 'fuel' } })");
    // Leaves out the stack, which then defaults to 99, and gives an order of 3.6, which is read
    // back as 4.
    script("prefabs/material/ore.lua", "Prefab.getCurrent():addItem({ categories = { 'ores' }, order = 3.6 })");
    script("prefabs/structure/chest.lua",
           "Prefab.getCurrent():addInventory({ inventories = { { name = 'in', size = 2, features = 0 }, "
           "{ name = 'out', size = 1, features = InventoryFeatures.Deposit } } })");
    // A prefab without item data, used for the failing icon lookup and for the dropped component.
    script("prefabs/misc/pebble.lua", "Prefab.getCurrent():addDropped()");
  }
};

TEST_F(ItemLua, ItemValues) {
  // A kind named before its prefab loads keeps its id once it does.
  EXPECT_EQ(lua("first = Item.create('material.wood').entityID "
                "return first == Item.create('material.wood', 5).entityID"),
            "true");
  // The script and the C++ side must derive the same id from a name, even before the prefab is
  // loaded.
  EXPECT_EQ(lua("return first"), std::to_string(Item::create(HashString("material.wood"), 5).entityID));
  kinds();
  loadPrefabs();
  // first was stored before loadPrefabs(), so this shows that items made early stay valid
  // afterwards.
  EXPECT_EQ(lua("local i = Item.create('material.wood', 3) return i.entityID == first and i.quantity == 3"), "true");
  EXPECT_EQ(lua("return Item.create('material.wood').prefab"), "material.wood");
  EXPECT_EQ(lua("return Item.create('material.wood').icon"), std::to_string(atlases::tryGet(HashString("icons.wood"))));
  EXPECT_EQ(lua("return Item.new(0, 12).icon"), "65535");
  // Id 0 has a fallback icon, but a real prefab without item data raises an error, and the script
  // sees the hash map's message.
  const std::string noKind = lua("return Item.create('misc.pebble').icon");
  EXPECT_NE(noKind.find("phmap at(): lookup non-existent key"), std::string::npos) << noKind;

  EXPECT_EQ(lua("local i = Item.new(7) return tostring(i.entityID) .. tostring(i:isEmpty()) .. tostring(i)"),
            "7trueItem< {Entity<7>, 0>");
  EXPECT_EQ(lua("return tostring(Item.new(0, 12)) .. tostring(Item.new(0, 12):isEmpty())"), "Item<>false");
  EXPECT_EQ(lua("return tostring(Item.new(5, 1) == Item.new(5, 20)) .. tostring(Item.new(5, 1):hash() == Item.new(5, 20):hash())"),
            "falsetrue");
  EXPECT_EQ(lua("local s = Item.single(Item.new(5, 0)) return s == Item.new(5, 1)"), "true");
  // q is read before a is cleared, so it shows the 9 taken over from b. The id and the quantity
  // that follow are both 0.
  EXPECT_EQ(lua("local a = Item.new(5, 2) local b = a:copy() b.quantity = 9 a:set(b) local q = a.quantity a:clear() "
                "return q .. ' ' .. a.entityID .. ' ' .. a.quantity"),
            "9 0 0");
  EXPECT_EQ(lua("return Item.create('material.wood'):entity().id == first and Item.new(999):entity() == nil"), "true");
  // The same twelve bytes that an item record takes in a save.
  EXPECT_EQ(lua("local out = WriteStream.new() Item.new(5, 3):serialize(out) return out:size()"), "12");
}

TEST_F(ItemLua, InventoryMethods) {
  kinds();
  loadPrefabs();
  lua("wood = Item.create('material.wood') ore = Item.create('material.ore')");
  // A size of 2.5 is rounded to 3, and the row is created with that many slots.
  EXPECT_EQ(lua("inv = Inventory.new({ name = 'bag', size = 2.5, features = 0 }) "
                "return inv.size .. ' ' .. inv.features .. ' ' .. inv.collectSize .. ' ' .. #inv.items"),
            "3 0 -1 3");
  // 120 units of wood fill the three slots with 50, 50 and 20, which the following chunks build
  // on.
  EXPECT_EQ(lua("return inv:add(Item.new(wood.entityID, 120)) .. ' ' .. inv.count"), "0 3");
  // Item& parameters change the script's own object; first gives two results.
  EXPECT_EQ(lua("item = Item.new() local ok = inv:grabHalfStack(1, item) return tostring(ok) .. ' ' .. item.quantity .. ' ' .. "
                "inv.items[2].quantity"),
            "true 25 25");
  // Gives the 25 units back, so the hand is empty and the slot is at 50 again.
  EXPECT_EQ(lua("inv:stack(1, item) return item.quantity .. ' ' .. inv.items[2].quantity"), "0 50");
  // Slot numbers count from 0 as in C++, while the items table counts from 1: slot 1 here is
  // inv.items[2] in the next chunk.
  EXPECT_EQ(lua("inv:erase(0) local slot, it = inv:first() return slot .. ' ' .. it.quantity"), "1 50");
  // The quantity is written directly, so changed() has to be told about it. 7 plus the 20 in the
  // last slot gives 27.
  EXPECT_EQ(lua("inv.items[2].quantity = 7 inv:changed(1, inv.items[2]) return inv:quantity(wood.entityID)"), "27");
  EXPECT_EQ(lua("inv:lock(2) local l = inv.locks return tostring(l[3]) .. tostring(inv:isLocked(2)) .. #l"), "truetrue3");
  // Entries of a list that are not items are passed over, so 'x' neither fails the call nor
  // changes the answer.
  EXPECT_EQ(lua("return tostring(inv:has(Item.new(wood.entityID, 27))) .. tostring(inv:hasAll({ Item.new(wood.entityID, 20), "
                "'x', Item.new(wood.entityID, 7) })) .. tostring(inv:hasAny(ore))"),
            "truetruefalse");
  // The ore goes into slot 0, freed by the erase above, which brings the count back to 3. The
  // plain 5 is ignored.
  EXPECT_EQ(lua("inv:addAll({ Item.new(ore.entityID, 4), 5 }) return inv:quantity(ore.entityID) .. ' ' .. inv.count"),
            "4 3");
  // Drops slot 2 together with its 20 wood and its lock. Ore and wood fill the two slots that
  // remain.
  EXPECT_EQ(lua("inv:resize(2) return inv.count .. ' ' .. #inv.locks .. ' ' .. tostring(inv:isFull())"), "2 2 true");
  EXPECT_EQ(lua("return inv:getStackSize(ore) .. ' ' .. tostring(inv:isDepositable()) .. ' ' .. tostring(inv:isEmpty())"),
            "99 false false");

  // The filter: a protected function whose error lets the item through, after a log line.
  CaptureLog log;
  // The script's filter decides by quantity here, so one unit is refused and two are accepted.
  EXPECT_EQ(lua("local f = Inventory.new({ size = 1, filter = function(i) return i.quantity > 1 end }) "
                "return tostring(f:check(Item.new(ore.entityID, 1))) .. tostring(f:check(Item.new(ore.entityID, 2)))"),
            "falsetrue");
  EXPECT_EQ(lua("local f = Inventory.new({ size = 1 }) f.filter = function() error('broken filter') end "
                "return tostring(f:check(ore)) .. tostring(f:canAdd(ore, InventoryFeatures.None))"),
            "truetrue");
  EXPECT_TRUE(log.mentions("failure to filter inventory item: ")) << testing::PrintToString(log.texts());
  EXPECT_TRUE(log.mentions("broken filter"));
  // The 'x' is left out of the prefab list, which therefore has one entry. Wood is in that list
  // and has the category, ore has neither.
  EXPECT_EQ(lua("local f = Inventory.new({ size = 1, filterCategories = { 'fuel' } }) "
                "f:setFilterPrefabs({ wood.entityID, 'x' }) "
                "return tostring(f:check(wood)) .. tostring(f:check(ore)) .. #f.filterPrefabs"),
            "truefalse1");
  EXPECT_EQ(lua("return tostring(Inventory.new({ size = 1 }))"), "Inventory[Item<>, ]");
  // The default features, the same number that the constructor with an explicit 0 above replaces.
  EXPECT_EQ(lua("return Inventory.new().features"), "109");
}

TEST_F(ItemLua, EnumsAreReadOnlyTables) {
  const std::pair<const char*, const char*> values[] = {
      {"ItemType.Wool", "180"},           {"ItemType.AdamantiteIngot", "0"},   {"ItemType.ZabisEgg", "181"},
      {"PrefabType.ABigRock", "0"},       {"PrefabType.ALittleRock", "1"},     {"PrefabType.AdamantiteIngot", "2"},
      {"PrefabType.Wool", "252"},         {"PrefabType.ZabisSpawner", "254"},  {"LootType.StarterChest", "0"},
      {"LootType.CedoTreeSawbladeLava", "143"}, {"LootType.CedoTreeShears", "144"}, {"LootType.GoldenSawbladeStump", "146"},
      {"FaceDirection.Left", "3"},        {"PointOfInterestType.Any", "0"},    {"PointOfInterestImpact.Any", "0"},
      {"PointOfInterestState.Destroyed", "1"}, {"InventoryFeatures.Default", "109"}, {"InventoryTransferScope.Inventory", "1"},
      {"InventoryTransferAmount.Half", "0"},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(lua(std::string("return ") + name), value) << name;
  // Covers both changing an existing entry and adding a new one. Finding "error: " at position 0
  // means that the text starts with it.
  for (const char* assignment : {"ItemType.Wool = 1", "InventoryFeatures.Extra = 3", "LootType.StarterChest = 9"}) {
    EXPECT_EQ(lua(assignment).rfind("error: ", 0), 0u) << assignment;
  }
  // The rejected assignment must not have altered the value.
  EXPECT_EQ(lua("return ItemType.Wool"), "180");

  // The name tables are indexed by the enum's number, so entry 0 belongs to
  // ItemType.AdamantiteIngot and entry 181 to ItemType.ZabisEgg.
  EXPECT_EQ(std::string(itemPrefabNames[0].str()), "material.adamantite_ingot");
  EXPECT_EQ(std::string(itemPrefabNames[181].str()), "fauna.zabis_egg");
  EXPECT_EQ(itemPrefabNames[0].hash, HashString("material.adamantite_ingot").hash);
  // Prefab names cannot be derived from the enum names: PrefabType.ABigRock is 0 and has this
  // name.
  EXPECT_EQ(std::string(prefabTypeNames[0].str()), "environment.mana_rocks_large");
  EXPECT_EQ(lootKeys[146], "golden_sawblade_stump");
  EXPECT_EQ(lootKeys[0], "starter_chest");
  // Every kind both enums hold has one prefab name, whatever its two values.
  std::istringstream pairs(lua("local out = {} for name, v in pairs(getmetatable(ItemType).__values) do "
                               "out[#out + 1] = name .. ' ' .. v .. ' ' .. PrefabType[name] end return table.concat(out, ' ')"));
  std::string name;
  size_t item = 0, prefab = 0, checked = 0;
  // The script's text is a flat run of name, ItemType value and PrefabType value, read back three
  // at a time.
  while (pairs >> name >> item >> prefab) {
    EXPECT_EQ(std::string(itemPrefabNames.at(item).str()), prefabTypeNames.at(prefab).str()) << name;
    ++checked;
  }
  // Guards against a loop that ends early. An error text or a missing kind would give a lower
  // number and otherwise pass unnoticed.
  EXPECT_EQ(checked, ItemTypeCount);
  EXPECT_EQ(std::string(prefabTypeNames[static_cast<size_t>(PrefabType::BiomassII)].str()), "material.biomass_ii");
  EXPECT_EQ(std::string(prefabTypeNames[static_cast<size_t>(PrefabType::SolbloomSeed)].str()), "flora.solbloom_seed");
}

TEST_F(ItemLua, ComponentsFromPrefabFilesSaveAndLoad) {
  kinds();
  loadPrefabs();
  // Categories match by the whole word: 'ores' was declared, so 'ore' is not found.
  EXPECT_EQ(lua("local k = Prefab.get('material.ore').item "
                "return k.materialSound .. ' ' .. k.stack .. ' ' .. k.order .. ' ' .. tostring(k:hasCategory('ore')) .. "
                "tostring(k:hasCategory('ores')) .. ' ' .. k:getType()"),
            "GENERIC 99 4 falsetrue item");
  // Both slots of 'in' are needed for 60 wood, 50 and 10, and nothing reaches 'out'. The
  // component's listener gets the inventory's name as its first argument.
  EXPECT_EQ(lua("chest = EntityManager.create('structure.chest') heard = {} "
                "chest.inventory.onChange:listen(function(name, slot, item) heard[#heard + 1] = name .. slot .. ':' .. item.quantity end) "
                "local left = chest.inventory:add(Item.create('material.wood', 60), InventoryFeatures.None, false) "
                "return left .. ' ' .. table.concat(heard, ',')"),
            "0 in0:50,in1:10");
  // Without a name get() finds nothing, as both inventories are named. Only 'out' was declared
  // with Deposit, which is enough for the component to accept the ore.
  EXPECT_EQ(lua("return tostring(chest.inventory:get() == nil) .. #chest.inventory:getInventories() .. "
                "chest.inventory:get('out').name .. tostring(chest.inventory:isEmpty('out')) .. "
                "tostring(chest.inventory:canAdd(Item.create('material.ore'), InventoryFeatures.Deposit))"),
            "true2outtruetrue");
  // Transfer into the same kind of chest.
  EXPECT_EQ(lua("other = EntityManager.create('structure.chest') "
                "chest.inventory:get('in'):transfer(0, other.inventory, InventoryTransferScope.Stack, InventoryTransferAmount.Half) "
                "return other.inventory:quantity(Item.create('material.wood').entityID) .. ' ' .. "
                "chest.inventory:quantity(Item.create('material.wood').entityID)"),
            "25 35");
  // pebble is a global on purpose of the next chunk, which needs the id to find the entity again
  // after loading.
  EXPECT_EQ(lua("local d = EntityManager.create('misc.pebble') d.dropped.item = Item.create('material.ore', 2) "
                "pebble = d.id return d.dropped.timer:total() .. ' ' .. d.dropped:getType()"),
            "1000 dropped");

  // The ids are kept because the chests are dropped, and the contents are cleared after saving, so
  // the results must come from the file. The 25 and 10 wood left in 'in' by the transfer show up
  // as one stack of 35, and the other chest holds its 25.
  EXPECT_EQ(lua("local ids = { chest.id, other.id } local out = WriteStream.new() out:writeHandles() "
                "EntityManager.serialize(out) file.save('saves/items.sav', out) "
                "chest.inventory:clear() EntityManager.get(pebble).dropped.item:clear() chest = nil other = nil "
                "local back = file.load('saves/items.sav') back:readHandles() EntityManager.deserialize(back) "
                "local c = EntityManager.get(ids[1]) local o = EntityManager.get(ids[2]) "
                "return tostring(c.inventory) .. ' | ' .. o.inventory:quantity(Item.create('material.wood').entityID) .. ' | ' .. "
                "tostring(EntityManager.get(pebble).dropped.item == Item.create('material.ore', 2))"),
            "Inventory<\nin: Inventory[" + toString(Item::create("material.wood", 35)) + ", Item<>, ],\nout: Inventory[Item<>, ],\n\n> | 25 | true");
}

TEST_F(ItemLua, TheSampleScriptMovesSavesAndLoads) {
  const auto sample = sourceDirectory() / "data/scripts";
  // The compiled scripts require the TypeScript compiler's runtime library.
  for (const char* path : {"lualib_bundle.lua", "game/inventories.lua", "game/store.lua", "prefabs/material/wood.lua",
                           "prefabs/material/stone.lua", "prefabs/structure/wood_chest.lua"}) {
    std::ifstream in(sample / path);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened also gives empty text, so a missing script fails here with its
    // path instead of later inside Lua.
    ASSERT_FALSE(text.str().empty()) << path;
    script(path, text.str());
  }
  loadPrefabs();
  // Starts capturing before the run, since the sample reports its result through the log.
  CaptureLog log;
  // The returned text is used only to explain a failure. The check itself rests on the logged
  // totals, 95 and 25 wood and 0 and 15 stone.
  const std::string chests = lua("return require('game.inventories').run()");
  EXPECT_TRUE(log.mentions("Inventories: first chest 95 wood 0 stone, second chest 25 wood 15 stone"))
      << testing::PrintToString(log.texts()) << chests;
}

}  // namespace
}  // namespace torvo::test
