// Inventory operations on full-size (255-slot) inventories, and the cost of Item::isEmpty, which
// every inventory path calls and which opens a profiler zone: free while no profiler is attached.

#include "base/Item.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"
#include "core/item/Inventory.h"
#include "core/item/ItemComponents.h"
#include "profiler/Profiler.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

constexpr uint8_t Slots = 255;

// Three item kinds of stack 50 as prototypes.
const std::array<uint32_t, 3>& kinds() {
  static const std::array<uint32_t, 3> ids = [] {
    std::array<uint32_t, 3> result{};
    const char* names[] = {"bench.wood", "bench.stone", "bench.ore"};
    for (size_t i = 0; i < result.size(); ++i) {
      Entity& proto = *Prefab::get(HashString(names[i]));
      proto.set(std::make_unique<PrefabComponent>(HashString(names[i]), proto.id));
      auto item = std::make_unique<ItemComponent>();
      item->stack = 50;
      proto.set(std::move(item));
      result[i] = proto.id;
    }
    return result;
  }();
  return ids;
}

// Every slot used: kinds in turn, stacks of 1 to 49 units.
Inventory filled() {
  Inventory inventory;
  inventory.features = InventoryFeatures::None;
  inventory.resize(Slots);
  for (uint32_t slot = 0; slot < Slots; ++slot) inventory.items[slot] = {kinds()[slot % 3], 1 + slot % 49};
  inventory.resize(Slots);  // recounts
  return inventory;
}

void BM_InventoryAddToFull(benchmark::State& state) {
  Inventory inventory = filled();
  const Item wood(kinds()[0], 1);
  for (auto _ : state) {
    // Tops up one stack, then takes the unit out again: both walk the slot row.
    benchmark::DoNotOptimize(inventory.add(wood));
    benchmark::DoNotOptimize(inventory.remove(wood));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InventoryAddToFull);

void BM_InventoryRemove(benchmark::State& state) {
  Inventory inventory = filled();
  const Item stone(kinds()[1], 30);
  for (auto _ : state) {
    state.PauseTiming();
    Inventory copy = inventory;
    state.ResumeTiming();
    benchmark::DoNotOptimize(copy.remove(stone));
  }
}
BENCHMARK(BM_InventoryRemove);

void BM_InventorySort(benchmark::State& state) {
  Inventory inventory = filled();
  for (auto _ : state) {
    state.PauseTiming();
    Inventory copy = inventory;
    state.ResumeTiming();
    copy.sort();
    benchmark::DoNotOptimize(copy.items.data());
  }
}
BENCHMARK(BM_InventorySort);

void BM_InventoryTransfer(benchmark::State& state) {
  InventoryComponent target;
  target.inventories.emplace_back();
  target.inventories.back().features = InventoryFeatures::Deposit;
  target.inventories.back().resize(Slots);
  Inventory source = filled();
  for (auto _ : state) {
    state.PauseTiming();
    Inventory from = source;
    target.inventories[0].clear();
    state.ResumeTiming();
    from.transfer(0, target, InventoryTransferScope::Inventory, InventoryTransferAmount::Full);
    benchmark::DoNotOptimize(from.count);
  }
}
BENCHMARK(BM_InventoryTransfer);

void BM_ItemIsEmptyWithoutProfiler(benchmark::State& state) {
  Item items[64];
  for (uint32_t i = 0; i < 64; ++i) items[i] = {1, i % 3};
  for (auto _ : state) {
    uint32_t empty = 0;
    for (const Item& item : items) empty += item.isEmpty() ? 1 : 0;
    benchmark::DoNotOptimize(empty);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_ItemIsEmptyWithoutProfiler);

// The same test without the zone, for comparison.
void BM_QuantityTestPlain(benchmark::State& state) {
  Item items[64];
  for (uint32_t i = 0; i < 64; ++i) items[i] = {1, i % 3};
  for (auto _ : state) {
    uint32_t empty = 0;
    for (const Item& item : items) empty += item.quantity == 0 ? 1 : 0;
    benchmark::DoNotOptimize(empty);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_QuantityTestPlain);

}  // namespace
