#include "TransportFixture.h"

#include "base/stream/DataStream.h"
#include "core/item/ItemComponents.h"
#include "core/transport/TransportComponents.h"
#include "support/CaptureLog.h"
#include "support/Process.h"
#include "system/transport/ItemTransportLogic.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <type_traits>

namespace torvo::test {
namespace {

constexpr FrameTime Step{16000};

class ItemTransportTest : public TransportTest {
protected:
  void SetUp() override {
    TransportTest::SetUp();
    items = std::make_unique<ItemTransportLogic>(grid);
    items->initialize(9);
    ore = itemKind("ore");
    gem = itemKind("gem");
  }
  void TearDown() override {
    items.reset();
    TransportTest::TearDown();
  }

  uint32_t itemKind(const char* name) {
    Entity& kind = prefab(name);
    kind.set(std::make_unique<ItemComponent>());
    return kind.id;
  }

  // A chest whose collector takes from the given tiles; `slots` of room in one inventory.
  Entity& collector(std::vector<CollectorTile> tiles, uint8_t range, uint8_t slots = 4) {
    Entity& chest = plain();
    auto component = std::make_unique<CollectorComponent>();
    component->range = range;
    for (const CollectorTile& tile : tiles) component->addTile(tile.position, tile.direction);
    chest.set(std::move(component));
    auto inventory = std::make_unique<InventoryComponent>();
    Inventory room;
    room.resize(slots);
    inventory->append(std::move(room));
    chest.set(std::move(inventory));
    chest.set(std::make_unique<RenderComponent>());
    items->addCollector(chest.id);
    items->setCollectorState(chest.id, false);
    return chest;
  }

  void steps(int count) {
    for (int i = 0; i < count; ++i) items->updateFixed(Step);
  }
  // The item kinds along the cells, "." for none.
  std::string row(TileVector from, uint8_t direction, int32_t length) {
    std::string out;
    for (int32_t i = 0; i < length; ++i) {
      const uint32_t item = items->getItem(transport::step(from, direction, i));
      out += item == ore ? 'o' : item == gem ? 'g' : item == 0 ? '.' : '?';
    }
    return out;
  }
  // Every cell with an item names its record, and every record its cell.
  void expectConsistent() {
    uint32_t onCells = 0;
    for (uint32_t i = 0; i < grid->cells.size(); ++i) {
      const TransportTile& cell = grid->cells[i];
      if (!cell.hasItem()) continue;
      ++onCells;
      ASSERT_LT(cell.itemIndex, items->count());
      EXPECT_EQ(grid->indexOf(items->record(cell.itemIndex).cell), i);
    }
    EXPECT_EQ(onCells, items->count());
  }

  // What a run of `seededFactory` did.
  struct FactoryRun {
    uint16_t count = 0;  // items in transit at the end
    uint32_t moves = 0;
    int32_t ore = 0;  // collected
    int32_t gem = 0;
    uint64_t hash = 0;
    std::string text() const {
      return "factory: " + std::to_string(count) + " items, " + std::to_string(moves) + " moves, " + std::to_string(ore) +
             " ore, " + std::to_string(gem) + " gems, hash " + std::to_string(hash);
    }
  };
  FactoryRun seededFactory(bool crowded);

  std::unique_ptr<ItemTransportLogic> items;
  uint32_t ore = 0, gem = 0;
};

TEST_F(ItemTransportTest, APlacedItemArrivesAtOnceAndMovesTheNextStep) {
  run({2, 2}, Right, 4, tube);
  ASSERT_TRUE(items->placeItem({2, 2}, ore));
  EXPECT_EQ(items->getReadyItem({2, 2}), ore);
  steps(1);
  EXPECT_EQ(row({2, 2}, Right, 4), ".o..");
  EXPECT_EQ(items->getReadyItem({3, 2}), 0u);  // 100 ms to cross
  steps(6);
  EXPECT_EQ(items->getReadyItem({3, 2}), 0u);
  EXPECT_NEAR(items->record(0).x, 2 * 16 + 8 + 16 * 80.0f / 100.0f, 0.01f);
  steps(1);  // arrives (112 ms) and moves on in the same step
  EXPECT_EQ(row({2, 2}, Right, 4), "..o.");
  expectConsistent();
}

TEST_F(ItemTransportTest, AQueueAdvancesTogetherWhenRecordsRunBackToFront) {
  struct Case {
    const char* order;  // placement order of the back (b), middle (m) and front (f) items
    const char* after;
  };
  const Case cases[] = {{"bmf", ".ooo."}, {"mbf", "o.oo."}, {"fmb", ".ooo."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    grid->cleanup();
    for (int32_t x = 0; x < 8; ++x) grid->set({x, 5}, 0, 0);
    items = std::make_unique<ItemTransportLogic>(grid);
    items->initialize(9);
    run({0, 5}, Right, 5, fastTube);
    for (const char* at = c.order; *at != 0; ++at) items->placeItem({*at == 'b' ? 0 : *at == 'm' ? 1 : 2, 5}, ore);
    steps(1);
    EXPECT_EQ(row({0, 5}, Right, 5), c.after);
    expectConsistent();
  }
}

TEST_F(ItemTransportTest, ItemsStopWhereTheTubeEndsOrTurnsAway) {
  struct Case {
    const char* what;
    uint8_t next;
    uint8_t direction;
    bool moves;
  };
  const Case cases[] = {
      {"a tube ahead", tube, Right, true},
      {"a bypass ahead", bypass, Right, true},
      {"a tube pointing back", tube, Left, false},
      {"a bypass output", bypassOutput, Right, false},
      {"a splitter", splitter, Right, false},
      {"a pipe", pipe, Right, false},
      {"nothing", 0, Right, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->set({10, 10}, tube, Right);
    grid->set({11, 10}, c.next, c.direction);
    ASSERT_TRUE(items->placeItem({10, 10}, ore));
    steps(1);
    EXPECT_EQ(items->getItem({11, 10}) == ore, c.moves);
    items->removeItem(items->getItem({11, 10}) == ore ? TileVector{11, 10} : TileVector{10, 10});
    EXPECT_EQ(items->count(), 0);
  }
  grid->set({31, 0}, tube, Right);  // facing the grid's edge
  items->placeItem({31, 0}, ore);
  steps(2);
  EXPECT_EQ(items->getItem({31, 0}), ore);
}

TEST_F(ItemTransportTest, ItemsOnBypassesAndSplittersWaitForScripts) {
  grid->set({4, 4}, bypass, Right);
  grid->set({5, 4}, tube, Right);
  grid->set({4, 6}, splitter, Right);
  grid->set({5, 6}, tube, Right);
  items->placeItem({4, 4}, ore);
  items->placeItem({4, 6}, gem);
  std::vector<std::string> moved;
  itemMovedEvent().listen([&](uint32_t item, TileVector to, TileVector from) {
    moved.push_back(std::to_string(item) + ":" + toString(to) + "<-" + toString(from));
    return true;
  });
  items->onUpdateTransport.listen([&](FrameTime) {
    if (items->getReadyItem({4, 6}) == gem) items->moveItem({5, 6}, {4, 6});
    return true;
  });
  steps(1);
  EXPECT_EQ(items->getItem({4, 4}), ore);
  EXPECT_EQ(items->getItem({5, 6}), gem);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], std::to_string(gem) + ":" + toString(TileVector(5, 6)) + "<-" + toString(TileVector(4, 6)));
  itemMovedEvent().clear();
}

TEST_F(ItemTransportTest, MisusedRecordCallsAreRefused) {
  CaptureLog log;
  run({0, 0}, Right, 3, tube);
  EXPECT_TRUE(items->placeItem({0, 0}, ore));
  EXPECT_FALSE(items->placeItem({0, 0}, gem));
  EXPECT_FALSE(items->placeItem({-1, 0}, gem));
  EXPECT_FALSE(items->moveItem({2, 0}, {1, 0}));  // nothing to move
  items->placeItem({1, 0}, gem);
  EXPECT_FALSE(items->moveItem({1, 0}, {0, 0}));  // the destination is taken
  EXPECT_FALSE(items->removeItem({2, 0}));
  EXPECT_EQ(row({0, 0}, Right, 3), "og.");
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const CaptureLog::Line& line) {
                            return line.text.starts_with("placeItem at") || line.text.starts_with("moveItem from");
                          }),
            4);
  expectConsistent();
}

TEST_F(ItemTransportTest, RemovalMovesTheLastRecordIntoTheGap) {
  run({0, 0}, Right, 3, tube);
  items->placeItem({0, 0}, ore);
  items->placeItem({1, 0}, gem);
  items->placeItem({2, 0}, ore);
  items->removeItem({2, 0});  // the last record: no move
  EXPECT_EQ(grid->get({1, 0}).itemIndex, 1);
  items->removeItem({0, 0});
  EXPECT_EQ(items->count(), 1);
  EXPECT_EQ(grid->get({1, 0}).itemIndex, 0);
  EXPECT_EQ(items->getItem({1, 0}), gem);
}

TEST_F(ItemTransportTest, ClearingACellDropsItsItem) {
  run({0, 0}, Right, 3, tube);
  items->placeItem({0, 0}, ore);
  items->placeItem({2, 0}, gem);
  grid->set({0, 0}, 0, 0);
  steps(1);
  EXPECT_EQ(items->count(), 1);
  EXPECT_EQ(items->getItem({2, 0}), gem);
  expectConsistent();
}

TEST_F(ItemTransportTest, CollectorsTakeArrivedItemsByRange) {
  struct Case {
    uint8_t range;
    uint8_t side;  // the collector tile's direction
    bool taken;
  };
  const Case cases[] = {{0, Right, true}, {0, Down, false}, {1, Down, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << int(c.range) << " side " << int(c.side));
    grid->set({6, 6}, tube, Right);
    Entity& chest = collector({{{6, 6}, c.side}}, c.range);
    items->placeItem({6, 6}, ore);
    steps(1);
    EXPECT_EQ(items->getItem({6, 6}) == 0, c.taken);
    EXPECT_EQ(chest.get<InventoryComponent>().quantity(ore), c.taken ? 1 : 0);
    EXPECT_EQ(items->animations().size(), c.taken ? 1u : 0u);
    items->removeItem({6, 6});
    items->removeCollector(chest.id);
    steps(20);  // the collection animation ends
    EXPECT_TRUE(items->animations().empty());
  }
}

TEST_F(ItemTransportTest, AnInventoryThatCannotTakeTheItemLeavesItOnTheTube) {
  grid->set({6, 6}, tube, Right);
  Entity& chest = collector({{{6, 6}, Right}}, 1, 1);
  Inventory& room = *chest.get<InventoryComponent>().get();
  // The free slot is locked to gems: the inventory counts room, but an ore cannot go there.
  room.set(0, Item(gem, 0));
  room.lock(0);
  items->placeItem({6, 6}, ore);
  steps(3);
  EXPECT_EQ(items->getItem({6, 6}), ore);
  EXPECT_EQ(chest.get<InventoryComponent>().quantity(ore), 0);
  room.unlock(0);
  room.erase(0);
  steps(1);
  EXPECT_EQ(items->getItem({6, 6}), 0u);
  EXPECT_EQ(chest.get<InventoryComponent>().quantity(ore), 1);
}

TEST_F(ItemTransportTest, AStoppedCollectorCollectsNothingButStaysListed) {
  grid->set({6, 6}, tube, Right);
  Entity& chest = collector({{{6, 6}, Right}}, 1);
  items->setCollectorState(chest.id, true);
  items->placeItem({6, 6}, ore);
  steps(2);
  EXPECT_EQ(items->getItem({6, 6}), ore);
  EXPECT_EQ(items->collectors(), std::vector<uint32_t>{chest.id});
  items->setCollectorState(chest.id, false);
  steps(1);
  EXPECT_EQ(items->getItem({6, 6}), 0u);
}

TEST_F(ItemTransportTest, CollectorListenersGoWithTheirComponents) {
  Entity& chest = collector({{{6, 6}, Right}}, 1);
  auto& original = chest.get<CollectorComponent>();
  ASSERT_TRUE(original.isListening());
  const uint32_t id = static_cast<uint32_t>(original.listenerId);
  {
    auto copy = CollectorComponent::clone(original);
    EXPECT_FALSE(static_cast<CollectorComponent&>(*copy).isListening());
    static_cast<CollectorComponent&>(*copy).listen();
    EXPECT_NE(static_cast<CollectorComponent&>(*copy).listenerId, original.listenerId);
  }
  EXPECT_TRUE(itemMovedEvent().has(id));
  EXPECT_EQ(items->collectors(), std::vector<uint32_t>{chest.id});
  const uint32_t chestId = chest.id;
  manager().destroy(chestId);
  manager().cleanup();
  EXPECT_FALSE(itemMovedEvent().has(id));
  EXPECT_TRUE(itemMovedEvent().empty());
  // The step passes over the destroyed collector that is still active, and drops it from the
  // active ones; the drawing list keeps it until it is removed.
  CaptureLog log(log::Warn);
  steps(1);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
  EXPECT_EQ(items->collectors(), std::vector<uint32_t>{chestId});
  items->removeCollector(chestId);
  EXPECT_TRUE(items->collectors().empty());
}

TEST_F(ItemTransportTest, CollectorsTakeByEntityIdThenByTileIndex) {
  // Five chests, each with four tiles whose indices run against their cells' order, an item
  // waiting on every tile, all taken in one step.
  const int32_t columns[] = {9, 3, 7, 5};
  std::vector<const Entity*> chests;
  for (int32_t c = 0; c < 5; ++c) {
    std::vector<CollectorTile> tiles;
    for (const int32_t x : columns) {
      grid->set({x, 2 + 2 * c}, tube, Right);
      tiles.push_back({{x, 2 + 2 * c}, Right});
    }
    chests.push_back(&collector(tiles, 1));
  }
  for (const Entity* chest : chests) {
    for (const CollectorTile& tile : chest->get<CollectorComponent>().tiles) items->placeItem(tile.position, ore);
  }
  std::vector<TileVector> taken;
  itemMovedEvent().listen([&](uint32_t, TileVector to, TileVector) {
    taken.push_back(to);
    return true;
  });
  steps(1);
  itemMovedEvent().clear();

  std::sort(chests.begin(), chests.end(), [](const Entity* a, const Entity* b) { return a->id < b->id; });
  std::vector<TileVector> expected;
  for (const Entity* chest : chests) {
    for (const CollectorTile& tile : chest->get<CollectorComponent>().tiles) expected.push_back(tile.position);
  }
  EXPECT_EQ(taken, expected);
}

TEST_F(ItemTransportTest, ACollectorMadeAnewStillCollects) {
  grid->set({6, 6}, tube, Right);
  Entity& chest = collector({{{6, 6}, Right}}, 1);
  // As a load of the entity store does: a new component, without the old one's listener.
  auto fresh = std::make_unique<CollectorComponent>();
  fresh->range = 1;
  fresh->addTile({6, 6}, Right);
  chest.set(std::move(fresh));
  steps(1);
  items->placeItem({6, 6}, ore);
  steps(1);
  EXPECT_EQ(chest.get<InventoryComponent>().quantity(ore), 1);
}

TEST_F(ItemTransportTest, SavedItemsLoadOnTheirCells) {
  run({0, 0}, Right, 4, tube);
  items->placeItem({0, 0}, ore);
  items->placeItem({2, 0}, gem);
  steps(1);
  WriteStream out;
  out.writeHandles();
  grid->serialize(out);
  items->serialize(out);

  auto copyGrid = std::make_shared<TransportSystem>(TileVector{32, 32}, 1, 2, 3, 4);
  copyGrid->initialize();
  ItemTransportLogic copy(copyGrid);
  copy.initialize(9);
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  ASSERT_TRUE(copyGrid->deserialize(in));
  ASSERT_TRUE(copy.deserialize(in));
  EXPECT_EQ(copy.count(), 2);
  EXPECT_EQ(copy.getItem({1, 0}), ore);
  EXPECT_EQ(copy.getItem({3, 0}), gem);
  EXPECT_EQ(std::memcmp(&copy.record(0).x, &items->record(0).x, 12), 0);
}

TEST_F(ItemTransportTest, DamagedItemSectionsAreRefused) {
  run({0, 0}, Right, 4, tube);
  items->placeItem({0, 0}, ore);
  WriteStream good;
  items->serialize(good);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* logged;  // the start of the one line that reports it
  };
  const Case cases[] = {
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); },
       "Damaged item transport section: 1 items, not loaded"},
      {"a count past the data", [](std::vector<uint8_t>& b) { b[4] = 9; },
       "Damaged item transport section: 9 items, not loaded"},
      {"a record off its cell", [](std::vector<uint8_t>& b) { b[10] = 3; },
       "Damaged item transport section: item 0 at ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(good.data(), good.data() + good.size());
    c.damage(bytes);
    CaptureLog log;
    ReadStream in(bytes.data(), bytes.size());
    EXPECT_FALSE(items->deserialize(in));
    const auto startsWith = [&](std::string_view text) {
      return std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& line) { return line.text.starts_with(text); });
    };
    EXPECT_EQ(startsWith("Damaged item transport section"), 1);
    EXPECT_EQ(startsWith(c.logged), 1) << c.logged;
    EXPECT_EQ(items->count(), 1);
    EXPECT_EQ(items->getItem({0, 0}), ore);
  }
}

TEST_F(ItemTransportTest, TheGridRefusesItemsPastWhatItsCellsCanIndex) {
  auto big = std::make_shared<TransportSystem>(TileVector{256, 256}, 1, 2, 3, 4);
  big->initialize();
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) big->at({x, y})->id = tube, big->at({x, y})->type = TransportTileType::Tube;
  }
  ItemTransportLogic many(big);
  many.initialize(9);
  CaptureLog log;
  uint32_t placed = 0;
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) placed += many.placeItem({x, y}, ore) ? 1 : 0;
  }
  EXPECT_EQ(placed, ItemTransportLogic::MaxItems);
  EXPECT_EQ(log.count("placeItem: the transport grid holds 65535 items, the most it can index"), 1u);
  EXPECT_FALSE(big->get({255, 255}).hasItem());
  many.removeItem({0, 0});
  EXPECT_TRUE(many.placeItem({255, 255}, ore));
}

// Folds bytes into a 64-bit FNV-1a hash.
struct Fold {
  uint64_t hash = 14695981039346656037ull;
  void bytes(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
};

// A busy factory under edits, stepped 400 times: clockwise rings, random cells of every kind and
// direction (zero-speed tubes, tubes facing each other, dead ends, bypasses and splitters that a
// script empties, pipes), a collector, and between steps items placed, removed and cleared
// away, cells turned. The hash covers every item-moved event in order, what the collectors took,
// the collection animations, the saved item records and the saved grid. With `crowded`, six more
// collectors watch long stretches of the rings, some of them the same cells, so that in one step a
// collector takes several items and several collectors take one each.
ItemTransportTest::FactoryRun ItemTransportTest::seededFactory(bool crowded) {
  std::mt19937 random(20261218);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  auto ring = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t id) {
    for (int32_t x = x0; x < x1; ++x) grid->set({x, y0}, id, Right);
    for (int32_t y = y0; y < y1; ++y) grid->set({x1, y}, id, Down);
    for (int32_t x = x1; x > x0; --x) grid->set({x, y1}, id, Left);
    for (int32_t y = y1; y > y0; --y) grid->set({x0, y}, id, Up);
  };
  ring(1, 1, 12, 8, tube);
  ring(16, 1, 30, 12, tube);
  ring(2, 12, 14, 28, fastTube);
  ring(17, 16, 29, 29, tube);
  const uint8_t kinds[] = {tube, tube, tube, fastTube, bypass, bypassOutput, splitter, pipe};
  std::vector<TileVector> routed;  // bypasses and splitters the script empties
  for (int i = 0; i < 160; ++i) {
    const TileVector cell(static_cast<int32_t>(below(32)), static_cast<int32_t>(below(32)));
    const uint8_t kind = kinds[below(8)];
    grid->set(cell, kind, static_cast<uint8_t>(below(6)));  // 4 and 5 wrap onto Up and Right
    if (kind == bypass || kind == splitter) routed.push_back(cell);
  }
  std::vector<const Entity*> chests{&collector({{{20, 1}, Right}}, 0, 1)};
  if (crowded) {
    // Stretches of cells from `from`, `length` long, listed from their far end back.
    auto stretch = [](TileVector from, uint8_t direction, int32_t length) {
      std::vector<CollectorTile> tiles;
      for (int32_t i = length - 1; i >= 0; --i) tiles.push_back({transport::step(from, direction, i), direction});
      return tiles;
    };
    for (const auto& tiles : {stretch({2, 1}, Right, 8), stretch({5, 1}, Right, 7), stretch({2, 24}, Up, 11),
                              stretch({4, 28}, Right, 9), stretch({29, 17}, Down, 11), stretch({18, 12}, Right, 11)}) {
      chests.push_back(&collector(tiles, 1));
    }
  }
  auto place = [&](uint32_t tries) {
    for (uint32_t i = 0; i < tries; ++i) {
      const TileVector cell(static_cast<int32_t>(below(32)), static_cast<int32_t>(below(32)));
      if (items->canPlaceItem(cell)) items->placeItem(cell, below(3) == 0 ? gem : ore);
    }
  };
  place(900);

  Fold fold;
  FactoryRun result;
  itemMovedEvent().listen([&](uint32_t item, TileVector to, TileVector from) {
    result.moves += to != from ? 1 : 0;
    fold.value(item), fold.value(to), fold.value(from);
    return true;
  });
  items->onUpdateTransport.listen([&](FrameTime) {
    for (const TileVector& cell : routed) {
      const TransportTile& at = grid->get(cell);
      const TileVector to = transport::step(cell, at.direction);
      if (items->getReadyItem(cell) != 0 && items->canPlaceItem(to)) items->moveItem(to, cell);
    }
    return true;
  });
  for (int step = 0; step < 400; ++step) {
    items->updateFixed(FrameTime(step % 9 == 0 ? 40000 : 16000));
    grid->cleanup();
    place(4);
    if (items->count() > 0 && below(2) == 0) items->removeItem(items->record(static_cast<uint16_t>(below(items->count()))).cell);
    if (step % 37 == 0) grid->set({static_cast<int32_t>(below(32)), static_cast<int32_t>(below(32))}, 0, 0);
    if (step % 23 == 0) grid->rotate({static_cast<int32_t>(below(32)), static_cast<int32_t>(below(32))}, static_cast<uint8_t>(below(4)));
    if (step % 41 == 0) ring(16, 1, 30, 12, tube);  // mends what the edits broke
  }
  itemMovedEvent().clear();
  expectConsistent();

  for (const Entity* chest : chests) {
    const auto& taken = chest->get<InventoryComponent>();
    result.ore += taken.quantity(ore);
    result.gem += taken.quantity(gem);
    fold.value(taken.quantity(ore)), fold.value(taken.quantity(gem));
  }
  for (const CollectionAnimation& animation : items->animations()) fold.value(animation);
  WriteStream saved;
  items->serialize(saved);
  grid->serialize(saved);
  fold.bytes(saved.data(), saved.size());
  result.count = items->count();
  result.hash = fold.hash;
  return result;
}

// The figures of the quiet factory were taken from a step that walked the records one by one
// through the grid, so any reworked step must keep the exact order of moves, hand-overs and
// deliveries; those of the crowded one once collectors took by entity id, then by tile index. The
// crowded one must also come out the same in other processes: abseil seeds the order of its hash
// sets anew in every process, and nothing the step does may follow that order.
TEST_F(ItemTransportTest, ASeededFactoryRunsTheSameEveryTime) {
  const FactoryRun quiet = seededFactory(false);
  EXPECT_EQ(quiet.count, 142);
  EXPECT_EQ(quiet.moves, 2296u);
  EXPECT_EQ(quiet.ore, 29);
  EXPECT_EQ(quiet.gem, 0);  // the one slot holds ore from the first taking on
  EXPECT_EQ(quiet.hash, 15168975598162478394u);

  TearDown();
  SetUp();
  const FactoryRun crowded = seededFactory(true);
  EXPECT_EQ(crowded.count, 84);
  EXPECT_EQ(crowded.moves, 1494u);
  EXPECT_EQ(crowded.ore, 147);
  EXPECT_EQ(crowded.gem, 57);
  EXPECT_EQ(crowded.hash, 15135317271378578668u);
  const std::string here = crowded.text();
  for (int run = 0; run < 2; ++run) {
    const ProcessResult child = runProcess(
        "/proc/self/exe", {"--gtest_also_run_disabled_tests", "--gtest_filter=ItemTransportTest.DISABLED_PrintCrowdedFactory"},
        std::filesystem::current_path());
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_NE(child.output.find(here), std::string::npos) << here << " not in\n" << child.output;
  }
}

// Run by the test above in processes of their own.
TEST_F(ItemTransportTest, DISABLED_PrintCrowdedFactory) { std::printf("%s\n", seededFactory(true).text().c_str()); }

TEST_F(ItemTransportTest, ANativeExceptionInTheStepIsLogged) {
  CaptureLog log;
  items->onUpdateTransport.listen([](FrameTime) -> bool { throw std::runtime_error("routing broke"); });
  steps(1);
  EXPECT_TRUE(log.mentions("Item transport step failed: routing broke"));
}

}  // namespace
}  // namespace torvo::test
