/*
 * Checks the transport and fluid components along the two ways they get filled: Lua prefab readers
 * called on an entity, and binary records written and read back. Scripts run through lua(), which
 * passes on the first result as text, and reach the entity through the global e set by
 * prototype(). Native tests build components directly and send them through roundTrip().
 * Collectors register with one shared item-moved event, and tile definitions live in a static
 * table, so tests have to leave both as they found them.
 */
#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/render/RenderComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/transport/TransportTile.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

class TransportComponents : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    TransportTileData::reset();
  }
  void TearDown() override {
    // e holds a plain pointer to an entity, so it is cleared while the entities still exist and
    // before the base fixture takes them down.
    lua("e = nil c = nil");
    TransportTileData::reset();
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  // A prototype in Lua as `e`.
  Entity& prototype(const char* name = "machine") {
    Entity& entity = prefab(name);
    luaState().set("e", &entity);
    return entity;
  }

  // Proves that the reader consumes exactly what the writer produced: a record read one byte short
  // or long makes the 0xAB check miss. Pass handles for components that store entity ids; that
  // section is written before the record and must be read before it. No fields are compared here,
  // callers do that.
  template <class Kind>
  static void roundTrip(Kind& from, Kind& into, bool handles = false) {
    WriteStream out;
    if (handles) out.writeHandles();
    from.serialize(out);
    out.append(uint8_t{0xAB});  // the next record must start right after
    ReadStream in(out.data(), out.size());
    if (handles) {
      ASSERT_TRUE(in.readHandles());
    }
    into.deserialize(in);
    EXPECT_EQ(in.read<uint8_t>(), 0xAB);
    EXPECT_FALSE(in.failed());
  }
};

// Two kinds of number reader show up. One rounds halves up and takes numeric strings: travelTime
// 2.5 gives 3, reach '7' gives 7. The other gives 0 for a fraction or a string, as for direction
// 2.5 and range '2'. A missing key keeps the default instead, so direction is 255 without a key
// but 0 with a bad one. Booleans are not coerced: 1 and 'yes' read as false.
TEST_F(TransportComponents, PrefabReadersCoerceTheirKeys) {
  prototype();
  struct Case {
    const char* script;
    const char* result;
  };
  // Whole numbers that do not fit wrap to the field's width instead of being refused: a
  // distributor range of -1 becomes 2^32 - 1 = 4294967295, a drill range of 300 becomes 300 - 256
  // = 44.
  const Case cases[] = {
      {"local c = e:addCollector({direction = 2.5}) return c.direction", "0"},
      {"local c = e:addCollector({}) return c.direction, c.range, c:getType()", "255 0 collector"},
      {"local c = e:addCollector({reach = 3.5, range = '2', direction = 4}) return c.reach, c.range, c.direction", "4 0 4"},
      {"local c = e:addBypass({}) return c.travelTime, c.reach", "0 0"},
      {"local c = e:addBypass({travelTime = 2.5, reach = '7'}) return c.travelTime, c.reach", "3 7"},
      {"local c = e:addDispenser({frequency = '12', isEnabled = 1}) return c.frequency, c.isEnabled", "12 false"},
      {"local c = e:addDistributor({range = -1, animate = false}) return c.range, c.animate, c.area", "4294967295 false 0"},
      {"local c = e:addDrill({speed = 2.5, range = 300}) return c.speed, c.range", "3 44"},
      {"local c = e:addConduit() local before = c:requiresUnlock() c.partitions = 0 return before, c:requiresUnlock()",
       "true false"},
      {"local c = e:addWellspring({type = 2}) return c.type, c.generation", "2 0"},
      {"local c = e:addWellspring({type = 2.5, generation = 7.5}) return c.type, c.generation", "0 8"},
      {"local c = e:addFluidSink({transferToSource = 'yes'}) return tostring(c.transferToSource), c.count", "false 0"},
      {"local c = e:addFluidSource({capacity = '30.5'}) return c.capacity, c.quantity", "31 0"},
  };
  for (const Case& test : cases) {
    // The inner function lets a case return several values; they are turned into text one by one
    // because table.concat raises an error on booleans.
    EXPECT_EQ(lua("local r = {(function() " + std::string(test.script) +
                  " end)()} for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')"),
              test.result)
        << test.script;
  }
  EXPECT_EQ(lua("return e:addSplitter().outputPriority"), "255");
}

TEST_F(TransportComponents, TransportComponentsRegisterTheirDefinition) {
  Entity& tube = prototype("tube");
  EXPECT_TRUE(lua("return e:addTransport({type = 1})").starts_with("error: phmap at(): lookup non-existent key"));
  // The failed call does not undo its work: the component is already attached when the error is
  // raised, so the next addTransport meets an entity that has one.
  EXPECT_TRUE(tube.has<TransportComponent>());
  tube.set(std::make_unique<RenderComponent>());
  EXPECT_EQ(lua("local c = e:addTransport({type = TransportTileType.Tube, speed = 40}) return tostring(c)"),
            "Transport<3>");
  EXPECT_EQ(TransportTileData::get(3).speed, 40);
  EXPECT_EQ(TransportTileData::get(3).entityID, tube.id);
}

// The tile list keeps duplicates while the index holds one entry per position, the latest: after
// {1, 2}, {3, 4} and {1, 2} again there are three tiles, and {1, 2} maps to list position 2.
TEST_F(TransportComponents, CollectorTilesIndexAndPend) {
  CollectorComponent collector;
  collector.addTile({1, 2}, 1);
  collector.addTile({3, 4}, 2);
  collector.addTile({1, 2}, 3);
  EXPECT_EQ(collector.tiles.size(), 3u);
  EXPECT_EQ(collector.tileIndex.at(TileVector(1, 2)), 2u);
  EXPECT_TRUE(collector.hasTile({1, 2}));

  collector.reach = 5;
  collector.range = 1;
  collector.direction = 4;
  CollectorComponent loaded;
  // This tile shows that loading replaces the old list and index instead of adding to them.
  loaded.addTile({9, 9}, 0);
  roundTrip(collector, loaded);
  EXPECT_EQ(loaded.tiles, collector.tiles);
  EXPECT_EQ(loaded.pendingTiles.size(), 3u);
  EXPECT_EQ(loaded.reach, 5);
  EXPECT_EQ(loaded.direction, 4);
  EXPECT_FALSE(loaded.hasTile({9, 9}));

  collector.clearTiles();
  EXPECT_FALSE(collector.hasTile({1, 2}));
  EXPECT_TRUE(collector.pendingTiles.empty());
}

// A listenerId of -1 means nothing was registered. Both destroy() and the destructor must then
// leave the event alone, or they could remove somebody else's listener.
TEST_F(TransportComponents, ACollectorWithoutAListenerLeavesOthersAlone) {
  const uint32_t other = itemMovedEvent().listen([](uint32_t, TileVector, TileVector) { return true; });
  {
    CollectorComponent quiet;
    Entity& owner = plain();
    quiet.destroy(owner);
    EXPECT_EQ(quiet.listenerId, -1);
  }
  EXPECT_TRUE(itemMovedEvent().has(other));
  {
    CollectorComponent listening;
    listening.addTile({1, 1}, 0);
    listening.listen();
    listening.pendingTiles.clear();
    itemMovedEvent().invoke(7, TileVector{2, 2}, TileVector{1, 1});
    EXPECT_EQ(listening.pendingTiles.size(), 1u);
  }
  EXPECT_TRUE(itemMovedEvent().has(other));
  itemMovedEvent().remove(other);
  EXPECT_TRUE(itemMovedEvent().empty());
}

// Moves are announced only on cells a listening collector watches. The quick test in front of the
// lookup must never turn a watched cell away, also once many collectors (some on the same cells)
// have come and gone and what they watched has been forgotten.
TEST_F(TransportComponents, MovesReachTheCollectorsWatchingTheirCells) {
  CollectorComponent kept;
  kept.addTile({5, 5}, 0);
  kept.addTile({40, 7}, 0);
  kept.listen();
  {
    std::vector<std::unique_ptr<CollectorComponent>> passing;
    // Each passing collector watches one cell of its own and shares {40, 7} with kept. Destroying
    // them must withdraw their claims on the shared cell without withdrawing that of kept.
    for (int32_t i = 0; i < 300; ++i) {
      CollectorComponent& other = *passing.emplace_back(std::make_unique<CollectorComponent>());
      other.addTile({i, 100 + i}, 0);
      other.addTile({40, 7}, 0);
      other.listen();
    }
  }
  kept.pendingTiles.clear();
  notifyItemMoved(7, {6, 5}, {7, 5});
  notifyItemMoved(7, {3, 103}, {3, 102});
  EXPECT_TRUE(kept.pendingTiles.empty());
  // Both ends of a move count: the first leaves {5, 5} and marks tile 0, the second arrives at
  // {40, 7} and marks tile 1.
  notifyItemMoved(7, {5, 5}, {4, 5});
  notifyItemMoved(7, {41, 7}, {40, 7});
  EXPECT_EQ(kept.pendingTiles, (absl::flat_hash_set<uint32_t>{0, 1}));
  kept.unlisten();
  EXPECT_TRUE(itemMovedEvent().empty());
}

TEST_F(TransportComponents, SavedRecordsComeBack) {
  Entity& partner = plain();
  BypassComponent bypass;
  bypass.type = BypassType::Output;
  bypass.activeBypassID = 77;
  bypass.connected = partner.id;
  BypassComponent loadedBypass;
  roundTrip(bypass, loadedBypass, true);
  EXPECT_EQ(loadedBypass.connected, partner.id);
  EXPECT_EQ(loadedBypass.type, BypassType::Output);

  DistributorComponent distributor;
  distributor.network = 9;
  WriteStream out;
  distributor.serialize(out);
  EXPECT_EQ(out.size(), 4u + 4u + 2u);  // section length, network, zero count

  ConduitComponent conduit;
  conduit.required = 1234;
  conduit.partitions = 3;
  conduit.tier = 2;
  ConduitComponent loadedConduit;
  roundTrip(conduit, loadedConduit);
  EXPECT_TRUE(loadedConduit.equals(conduit));

  DispenserComponent dispenser;
  dispenser.position = {5, 6};
  dispenser.isEnabled = true;
  DispenserComponent loadedDispenser;
  roundTrip(dispenser, loadedDispenser);
  EXPECT_EQ(loadedDispenser.position, TileVector(5, 6));
  EXPECT_TRUE(loadedDispenser.isEnabled);
}

// The extractor's slot is taken by a new entity before saving, so a check of the slot alone would
// tie the wellspring to the newcomer. The reference has to load as 0. The 12 is the wellspring's
// own field, unrelated to the slot's generation, and survives.
TEST_F(TransportComponents, EntitiesGoneBeforeSavingLoadAsNone) {
  Entity& gone = plain();
  WellspringComponent wellspring;
  wellspring.extractor = gone.id;
  wellspring.generation = 12;
  manager().destroy(gone.id);
  manager().cleanup();
  plain();  // the slot is taken again, with another generation
  WellspringComponent loaded;
  roundTrip(wellspring, loaded, true);
  EXPECT_EQ(loaded.extractor, 0u);
  EXPECT_EQ(loaded.generation, 12);
}

TEST_F(TransportComponents, TextForms) {
  TransportComponent transport;
  transport.id = 3;
  CollectorComponent collector;
  collector.reach = 2;
  DistributorComponent distributor;
  distributor.network = 4;
  distributor.distributors = {7, 8};
  WellspringComponent wellspring;
  wellspring.type = FluidType::Lava;
  std::ostringstream out;
  out << transport << "|" << collector << "|" << distributor << "|" << wellspring;
  EXPECT_EQ(out.str(),
            "Transport<3>|Collector<\n    reach= 2\n     range=0\n    direction=255\n>|Distributor<\n    network= 4\n "
            "    distributors=[\n7, 8, ]\n>|Wellspring<\n    type= 2\n     generation= 0    extractor= 0\n>");
}

// ---- fluids ------------------------------------------------------------------------------------

TEST_F(TransportComponents, SetQuantityClampsAndFiresOnChangesOnly) {
  // Assigning quantity directly skips the clamp and the event, which sets the starting point. From
  // 100, a request for 500 is clamped to the capacity of 100, so nothing changes and nothing
  // fires; from 40 it ends at 100 and fires once with port 0.
  FluidSinkComponent sink;
  sink.inputs[0] = FluidIO(FluidType::Water, TileDirection::Up, 100);
  std::vector<uint64_t> fired;
  sink.onQuantityChanged.listen([&](uint64_t index) {
    fired.push_back(index);
    return true;
  });
  sink.inputs[0].quantity = 100;
  sink.setQuantity(0, 500);
  EXPECT_TRUE(fired.empty());
  sink.inputs[0].quantity = 40;
  sink.setQuantity(0, 500);
  EXPECT_EQ(sink.inputs[0].quantity, 100);
  EXPECT_EQ(fired, std::vector<uint64_t>{0});

  FluidSourceComponent source;
  source.capacity = 20;
  source.onQuantityChanged.listen([&](uint64_t index) {
    fired.push_back(index);
    return true;
  });
  // Capacity 20 turns 30 into 20, and the second call finds 20 already there. The source's own
  // quantity belongs to no port, so its event carries the largest uint64_t instead of an index.
  source.setQuantity(30);
  source.setQuantity(30);
  EXPECT_EQ(source.quantity, 20);
  EXPECT_EQ(fired, (std::vector<uint64_t>{0, ~uint64_t{0}}));
  EXPECT_THROW(sink.setQuantity(4, 1), std::out_of_range);
  EXPECT_THROW(source.setQuantity(-1, 1), std::out_of_range);
}

// Lua counts ports from 1, while get() returns an index from 0. Of the two Water ports, inputs[2]
// is the one with capacity 20, yet get(Water) gives 0, the first match; get(Miasma) gives 255 for
// no match.
TEST_F(TransportComponents, PortListsAndLookups) {
  prototype();
  EXPECT_EQ(lua("local c = e:addFluidSink({inputs = {FluidIO.new(FluidType.Water, TileDirection.Up, 10), "
                "FluidIO.new(FluidType.Water, TileDirection.Left, 20)}}) "
                "return c.count, c.inputs[2].capacity, c.inputs[3].type, c:get(FluidType.Water), c:get(FluidType.Miasma)"),
            "2");
  EXPECT_EQ(lua("local c = e.fluidSink return table.concat({c.count, c.inputs[2].capacity, c.inputs[3].type, "
                "c:get(FluidType.Water), c:get(FluidType.Miasma)}, ' ')"),
            "2 20 0 0 255");
  // gsub returns the number of replacements second: the text lists two ports, so it stops at count
  // instead of showing the four places.
  EXPECT_EQ(lua("return select(2, tostring(e.fluidSink):gsub('FluidIO<', ''))"), "2");
  FluidSinkComponent& sink = prefab("machine").get<FluidSinkComponent>();
  sink.inputs = {FluidIO(FluidType::Lava, TileDirection::Up, 1), FluidIO(FluidType::Water, TileDirection::Up, 1),
                 FluidIO(FluidType::Water, TileDirection::Up, 1), FluidIO()};
  EXPECT_EQ(sink.get(FluidType::Water), 1);

  // Four places: longer lists, strangers in a list and indices past them are script errors.
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"local p = FluidIO.new() e:addFluidSink({inputs = {p, p, p, p, p}})", "more than four ports"},
      {"e:addFluidSource({outputs = {FluidIO.new(), 3}})", "port 2 of \"outputs\" is no FluidIO"},
      {"e.fluidSink:setQuantity(4, 10)", "port index 4 is outside 0-3"},
      {"e:addFluidSource({}):setQuantity(-1, 10)", "port index -1 is outside 0-3"},
      {"e.fluidSink.inputs[5] = FluidIO.new()", "index out of range"},
      {"e.fluidSink.count = 3", ""},
  };
  for (const Case& c : cases) {
    const std::string result = lua(c.script);
    EXPECT_TRUE(result.starts_with("error:")) << c.script << " gave " << result;
    EXPECT_NE(result.find(c.error), std::string::npos) << result;
  }
  EXPECT_EQ(lua("return e.fluidSink.count"), "2");
}

TEST_F(TransportComponents, FluidRecordsRoundTripAndRefuseDamage) {
  FluidSourceComponent source;
  source.quantity = 7;
  source.capacity = 20;
  source.outputs[0] = FluidIO(FluidType::Water, TileDirection::Right, 50);
  source.outputs[0].position = {3, 4};
  FluidSourceComponent loaded;
  loaded.count = 1;  // the prototype's
  roundTrip(source, loaded);
  EXPECT_EQ(loaded.quantity, 7);
  EXPECT_EQ(loaded.capacity, 20);
  EXPECT_EQ(loaded.outputs, source.outputs);
  EXPECT_EQ(loaded.count, 1);

  FluidSinkComponent sink;
  sink.inputs[1] = FluidIO(FluidType::Lava, TileDirection::Down, 9);
  WriteStream out;
  sink.serialize(out);
  std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
  // Byte 4 follows the four-byte section length and holds the port count. Nine exceeds the four
  // places, so the record is refused before place 0 is overwritten, and the stream is left failed.
  bytes[4] = 9;  // nine ports
  bytes.push_back(0xAB);
  CaptureLog log;
  FluidSinkComponent damaged;
  damaged.inputs[0] = FluidIO(FluidType::Water, TileDirection::Up, 3);
  ReadStream in(bytes.data(), bytes.size());
  damaged.deserialize(in);
  EXPECT_TRUE(log.mentions("Damaged fluid sink record: 9 ports"));
  EXPECT_EQ(damaged.inputs[0].type, FluidType::Water);
  EXPECT_TRUE(in.failed());
}

}  // namespace
}  // namespace torvo::test
