/*
 * Exercises InventoryComponent on components that belong to real entities: adding and removing
 * across several inventories, lookups by name, relayed slot events, transfers and saving. Tests
 * describe inventories in the slot notation of the fixture, pass them through holder(), act on the
 * component or directly on one of its inventories, and compare the slots in the same notation. The
 * relay and load tests also depend on the lifecycle order: create() before listening, destroy() to
 * detach, and handle tables before any record in a stream.
 */
#include "ItemFixture.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

using F = InventoryFeatures;

class InventoryComponentTest : public ItemTest {
protected:
  void SetUp() override {
    ItemTest::SetUp();
    // The clone function has to be known before holder() runs, because addComponent there receives
    // a prototype that lives only until holder() returns.
    manager().setCloneFunction(InventoryComponent::Cid, &InventoryComponent::clone);
  }

  // An entity holding the inventories, made by cloning a prototype's component as the game does.
  InventoryComponent& holder(std::vector<Inventory> inventories) {
    InventoryComponent prototype;
    prototype.inventories = std::move(inventories);
    Entity& entity = plain();
    manager().addComponent(entity.id, prototype);
    // Fetched back from the entity, so the returned reference points at the entity's own component
    // and not at the local prototype.
    auto& component = entity.get<InventoryComponent>();
    component.create(entity);
    return component;
  }

  Inventory named(const char* name, const std::string& slots, F features = F::None) {
    Inventory result = inventory(slots, features);
    result.name = name;
    return result;
  }
};

TEST_F(InventoryComponentTest, OffersAndTakesAcrossInventoriesInOrder) {
  InventoryComponent& two = holder({named("", "."), named("", ".")});
  // Raises the stack on the prototype of kind a, so 150 units split into 99 and 51. The refused
  // Dispense offer further down is about features and not room: the second slot could still take
  // 48.
  manager().get(Prefab::getID(HashString("a")))->get<ItemComponent>().stack = 99;
  EXPECT_EQ(two.add({a, 150}, F::None, false), 0);
  EXPECT_EQ(two.inventories[0].items[0], Item(a, 99));
  EXPECT_EQ(two.inventories[1].items[0], Item(a, 51));
  EXPECT_EQ(two.add({a, 5}, F::Dispense, false), 5);

  InventoryComponent& split = holder({named("", "a4"), named("", "a10")});
  // The inventories are emptied in order: the first gives its 4, the second gives 6 of its 10 and
  // keeps 4.
  EXPECT_EQ(split.remove({a, 10}, false), 0);
  EXPECT_EQ(slots(split.inventories[0]), ".");
  EXPECT_EQ(slots(split.inventories[1]), "a4");
  EXPECT_EQ(split.quantity(a), 4);
}

TEST_F(InventoryComponentTest, QueriesByName) {
  // Two inventories share the name "a" and none has an empty name, so get("a") has to choose the
  // first match and get() without a name finds nothing.
  InventoryComponent& machine = holder({named("input", ". .", F::Collect), named("output", "b3"), named("a", "."), named("a", "a1")});
  EXPECT_TRUE(machine.isEmpty("input"));
  // A name that matches no inventory is reported as not empty, so a false result does not prove
  // that such an inventory exists.
  EXPECT_FALSE(machine.isEmpty("out"));
  EXPECT_FALSE(machine.isEmpty(""));
  EXPECT_EQ(machine.get(), nullptr);
  EXPECT_EQ(machine.get("a"), &machine.inventories[2]);
  EXPECT_TRUE(machine.hasInventory("output"));
  EXPECT_FALSE(machine.hasInventory("out"));
  // Amounts are looked for across the whole component: b3 lies in "output" and a1 in the second
  // "a". Asking for a2 fails because there is only one unit.
  EXPECT_TRUE(machine.hasAll({{b, 3}, {a, 1}}));
  EXPECT_FALSE(machine.hasAll({{b, 3}, {a, 2}}));
  EXPECT_FALSE(machine.canCollect(0));
  EXPECT_TRUE(machine.canCollect(a));
  // With no inventories at all there is no room, so the component counts as full.
  EXPECT_TRUE(InventoryComponent().isFull());
}

TEST_F(InventoryComponentTest, RelaysChangesUnderTheInventoryNameUntilRemoved) {
  InventoryComponent& chest = holder({named("left", ". ."), named("right", ".")});
  std::vector<std::string> heard;
  chest.onChange.listen([&](std::string name, uint8_t slot, Item item, bool, Item) {
    heard.push_back(name + ":" + std::to_string(slot) + ":" + std::to_string(item.quantity));
    return true;
  });
  chest.onChangeLock.listen([&](std::string name, uint8_t slot, Item, bool locked) {
    heard.push_back(name + ":" + std::to_string(slot) + (locked ? "+" : "-"));
    return true;
  });
  // Both changes bypass the component and go straight to its inventories, so the entries in heard
  // can only come from the relays. An entry reads name, slot, then the quantity or the lock sign.
  chest.inventories[1].set(0, {a, 3});
  chest.inventories[0].lock(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"right:0:3", "left:1+"}));

  // A copy of the entity's component relays to itself only.
  auto copy = InventoryComponent::clone(chest);
  auto& clone = static_cast<InventoryComponent&>(*copy);
  // Cloning takes the slots but leaves the listeners behind. A relay copied along would report the
  // clone's changes to the listeners of chest, and heard would grow past 2.
  EXPECT_EQ(clone.inventories[1].onChange.listeners.size(), 0u);
  clone.inventories[1].set(0, {a, 4});
  EXPECT_EQ(heard.size(), 2u);

  // The detach hook takes the relays off: the inventories keep no listener that points at it.
  chest.destroy(*manager().get(manager().offset()));
  EXPECT_TRUE(chest.inventories[0].onChange.empty());
  EXPECT_TRUE(chest.inventories[1].onChangeLock.empty());
  // The component object is still alive after destroy(), so its inventory can be changed once more
  // to show that neither listener hears it.
  chest.inventories[0].set(0, {b, 1});
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(InventoryComponentTest, TransfersBetweenTwoInventoriesInBothScopes) {
  // One row per transfer. Half rounds up, so a5 gives 3 and keeps 2. The Stack scope moves one
  // slot, while the Inventory scope moves the kind from all slots: a5 and a7 give 12 in full, or 6
  // as half. b2 offered to b9 tops it up to 10 and puts the last unit in the free slot.
  struct Transfer {
    const char* from;
    uint8_t slot;
    InventoryTransferScope scope;
    InventoryTransferAmount amount;
    const char* to;
    const char* fromAfter;
    const char* toAfter;
  };
  const Transfer transfers[] = {
      {"a5 b2", 0, InventoryTransferScope::Stack, InventoryTransferAmount::Half, ". .", "a2 b2", "a3 ."},
      {"a5 b2", 1, InventoryTransferScope::Stack, InventoryTransferAmount::Full, "b9 .", "a5 .", "b10 b1"},
      {"a5 a7 b1", 1, InventoryTransferScope::Inventory, InventoryTransferAmount::Full, ". .", "b1 . .", "a12 ."},
      {"a5 a7 b1", 0, InventoryTransferScope::Inventory, InventoryTransferAmount::Half, "b10 .", "a6 b1 .", "a6 b10"},
      // The target is full: nothing moves, nothing is lost.
      {"a5", 0, InventoryTransferScope::Inventory, InventoryTransferAmount::Full, "b10", "a5", "b10"},
  };
  for (const Transfer& t : transfers) {
    SCOPED_TRACE(t.from + std::string(" -> ") + t.to);
    Inventory source = inventory(t.from, F::Default);
    // The third row expects b1 to move from slot 2 to slot 0 once the a stacks are gone. That
    // needs a source that sorts, which one with the default features does not.
    source.features = F::None;  // sortable
    InventoryComponent& target = holder({named("", t.to, F::Deposit)});
    source.transfer(t.slot, target, t.scope, t.amount);
    EXPECT_EQ(slots(source), t.fromAfter);
    EXPECT_EQ(slots(target.inventories[0]), t.toAfter);
  }
}

// A stack above the stack size (loaded saves do not keep the multiplier that allowed it) offered
// with the inventory scope: the source loses exactly what the target gains.
TEST_F(InventoryComponentTest, TransferNeverCreatesItems) {
  Inventory source = inventory(". a120 a10");
  InventoryComponent& target = holder({named("", ". . . .", F::Deposit)});
  source.transfer(1, target, InventoryTransferScope::Inventory, InventoryTransferAmount::Full);
  // 130 units fill the target as 50, 50 and 30, so four slots leave room to spare and the source
  // must end up empty.
  EXPECT_EQ(target.quantity(a), 130);
  EXPECT_EQ(source.quantity(a), 0u);
  EXPECT_EQ(source.count, 0);

  Inventory half = inventory("a120 a10");
  InventoryComponent& other = holder({named("", ". . . .", F::Deposit)});
  half.transfer(0, other, InventoryTransferScope::Inventory, InventoryTransferAmount::Half);
  // Half of the kind's total of 130, not half of the chosen slot's 120.
  EXPECT_EQ(other.quantity(a), 65);
  EXPECT_EQ(half.quantity(a) + other.quantity(a), 130u);

  // A stack above 65,535 units offers what the target can count.
  Inventory huge = inventory(".");
  // Written straight into the slot, which leaves count at 0, so the transfer has to go by the
  // slot's content.
  huge.items[0] = {a, 70000};
  Inventory roomy = named("", ". .", F::Deposit);
  // One slot can now hold 65535. Inventory::add reads quantities by their low 16 bits, so an
  // uncapped offer of 70000 would count as 4464. The capped one leaves 4465 in the source.
  roomy.stackOverride = 65535;
  InventoryComponent& big = holder({roomy});
  huge.transfer(0, big, InventoryTransferScope::Stack, InventoryTransferAmount::Full);
  EXPECT_EQ(big.inventories[0].quantity(a), 65535u);
  EXPECT_EQ(huge.quantity(a), 70000u - 65535u);
}

TEST_F(InventoryComponentTest, SavesAndLoadsItsInventories) {
  InventoryComponent& chest = holder({named("in", "a3 b2L"), named("out", ".")});
  chest.inventories[0].filterCategories = {"fuel"};
  WriteStream out;
  // The tables go first, because the reading side calls readHandles() before it touches the
  // component.
  out.writeHandles();
  chest.serialize(out);

  // The prototype defines three inventories; the save holds two.
  InventoryComponent& loaded = holder({named("x", "."), named("y", "."), named("z", ".")});
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  loaded.deserialize(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.remaining(), 0u);
  // Loading replaces the prototype's list, including its names, instead of filling the first two
  // entries and keeping the third.
  ASSERT_EQ(loaded.inventories.size(), 2u);
  EXPECT_EQ(slots(loaded.inventories[0]), "a3 b2L");
  EXPECT_EQ(loaded.inventories[0].filterCategories, std::vector<std::string>{"fuel"});
  EXPECT_FALSE(loaded.inventories[0].filter.valid());
  EXPECT_EQ(toString(loaded), "Inventory<\nin: " + toString(loaded.inventories[0]) + ",\nout: Inventory[Item<>, ],\n\n>");

  // The loaded inventories are connected.
  int heard = 0;
  loaded.onChange.listen([&](std::string name, uint8_t, Item, bool, Item) {
    // The uneven weights let one number check two things: a total of 1 means a single event, and
    // that it came under the loaded name "out".
    heard += name == "out" ? 1 : 100;
    return true;
  });
  loaded.inventories[1].add({a, 1});
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace torvo::test
