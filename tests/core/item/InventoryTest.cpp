/*
 * Runs single inventory operations from a table and checks for each the resulting slots, the
 * returned number and the exact order of change and lock reports. The parameterised test builds
 * the inventory from its text form, attaches a ChangeLog, runs the row's operation and then
 * recounts the filled slots against count. Separate tests cover acceptance rules, queries, and
 * listeners that resize the inventory while an operation is still running. Expected event orders
 * are part of the contract, so a change in the order of visiting slots shows up here.
 */
#include "ItemFixture.h"

#include <functional>

namespace torvo::test {
namespace {

using F = InventoryFeatures;

// The ids of a and b are passed to run as arguments because the table is built before any fixture
// has registered the kinds. Text fields use the fixture's slot notation, and a row that leaves out
// locks expects no lock report.
struct Case {
  const char* name;
  const char* before;
  F features;
  // The operation; its result (a count or a bool) as a number.
  std::function<int(Inventory&, uint32_t a, uint32_t b)> run;
  const char* after;
  int result;
  const char* fired;  // onChange slots in order
  const char* locks = "";  // onChangeLock reports
};

// In the first row 30 units add 5 to slot 0 and 2 to slot 2 before the last 23 go to the free
// slot, hence the events 0,2,1. Adding 65596 counts as 60. Removing 12 from a10 a3 a7 takes the 3,
// then the 7, then 2 from the largest, which leaves a8 and the events 1,2,0.
const Case cases[] = {
    {"add tops up stacks of the kind, then fills free slots", "a45 . a48", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.add({a, 30}); }, "a50 a23 a50", 0, "0,2,1"},
    {"add tops up a locked slot that kept its kind", ". a0L", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.add({a, 5}); }, ". a5L", 0, "1"},
    {"add skips a locked emptied slot of another kind", "b0L .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.add({a, 5}); }, "b0L a5", 0, "1"},
    {"add to full stacks returns the rest", "a50 a50", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.add({a, 7}); }, "a50 a50", 7, ""},
    {"add takes a larger stack by its low 16 bits", ". .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.add({a, 65536 + 60}); }, "a50 a10", 0, "0,1"},
    {"the stack multiplier scales the kind's stack", ". .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) {
       // Half of 50 allows 25 per slot, so 30 units become 25 and 5.
       i.stackMultiplier = 0.5f;
       return i.add({a, 30});
     },
     "a25 a5", 0, "0,1"},
    {"a negative multiplier stacks nothing", ". .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) {
       // With no usable stack size the whole amount comes back and no slot reports anything.
       i.stackMultiplier = -2.0f;
       return i.add({a, 30});
     },
     ". .", 30, ""},
    {"a stack override replaces every kind's stack", ". .", F::None,
     [](Inventory& i, uint32_t, uint32_t b) {
       // The override wins over b's own stack of 10, so 5 units become 3 and 2.
       i.stackOverride = 3;
       return i.add({b, 5});
     },
     "b3 b2", 0, "0,1"},
    {"remove takes the smallest stacks first", "a10 a3 a7", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.remove({a, 12}); }, "a8 . .", 0, "1,2,0"},
    {"remove returns what it did not find", "a10 a3 a7", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.remove({a, 30}); }, ". . .", 10, "1,2,0"},
    {"remove never takes stacks above the stack size", "a60 a5", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.remove({a, 10}); }, "a60 .", 5, "1"},
    {"removing a locked slot's whole stack unlocks and frees it", "a5L .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) { return i.remove({a, 5}); }, ". .", 0, "0"},
    {"unlock of an emptied slot frees it without a change", "a0L", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // While locked, the slot remembers its kind at quantity 0. Unlocking drops the kind, and
       // only the lock listener hears of it because no quantity changed.
       i.unlock(0);
       return 0;
     },
     ".", 0, "", "0-"},
    {"unlock merges the slot into locked slots of its kind", "a45L a10L b2", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // Slot 0 has room for 5, so half of the 10 moves there and 5 stay in slot 1. The change
       // listener is told about slot 0 alone.
       i.unlock(1);
       return 0;
     },
     "a50L a5 b2", 0, "0", "1-"},
    {"lock reports once", "a1", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       i.lock(0);
       i.lock(0);
       return i.isLocked(0);
     },
     "a1L", 1, "", "0+"},
    {"grabHalfStack hands out the larger half", "a7", F::None,
     [](Inventory& i, uint32_t a, uint32_t) {
       Item hand;
       // 7 splits into 4 for the hand and 3 for the slot. The result of -1 marks a wrong hand or a
       // failed call.
       const bool grabbed = i.grabHalfStack(0, hand);
       return grabbed && hand == Item(a, 4) ? 4 : -1;
     },
     "a3", 4, "0"},
    {"grabHalfStack of one leaves the kind in the slot", "a1", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       Item hand;
       i.grabHalfStack(0, hand);
       // Packs two values into one number: 1 in the hand times 10, plus a count of 0. The slot
       // keeps its kind as a0 even though it is not locked.
       return static_cast<int>(hand.quantity * 10 + i.count);
     },
     "a0", 10, "0"},
    {"swap into an empty slot places at most a stack", ". b1", F::None,
     [](Inventory& i, uint32_t, uint32_t b) {
       Item hand(b, 14);
       // b stacks to 10, so 4 of the 14 remain in the hand.
       i.swap(0, hand);
       return static_cast<int>(hand.quantity);
     },
     "b10 b1", 4, "0"},
    {"swap of two stacks exchanges them", "a5", F::None,
     [](Inventory& i, uint32_t a, uint32_t b) {
       Item hand(b, 2);
       i.swap(0, hand);
       return hand == Item(a, 5);
     },
     "b2", 1, "0"},
    {"stack fills the slot and keeps the rest", "b8", F::None,
     [](Inventory& i, uint32_t, uint32_t b) {
       Item hand(b, 5);
       // Slot 0 has room for 2 of the 5 units, and the hand keeps 3.
       i.stack(0, hand);
       return static_cast<int>(hand.quantity);
     },
     "b10", 3, "0"},
    {"addOne puts one unit into the slot", ". a2", F::None,
     [](Inventory& i, uint32_t a, uint32_t) {
       Item hand(a, 2);
       // The calls run from left to right and share one hand: two units are placed, and the third
       // call must fail because the hand is empty.
       return i.addOne(0, hand) && i.addOne(1, hand) && !i.addOne(1, hand) ? static_cast<int>(hand.quantity) : -1;
     },
     "a1 a3", 0, "0,1"},
    {"set adjusts the count and reports the previous item", "a3 .", F::None,
     [](Inventory& i, uint32_t, uint32_t b) {
       i.set(1, {b, 2});
       // Setting a slot to what it already holds reports nothing, so the expected events name slot
       // 1 once.
       i.set(1, {b, 2});
       i.set(0, {});
       return i.count;
     },
     ". b2", 1, "1,0"},
    {"changed frees an emptied unlocked slot, a locked one keeps its kind", "a3 a4L", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // The quantity is edited behind the inventory's back, so changed() has to be called to
       // correct the count, free the slot and notify the listeners.
       i.items[0].quantity = 0;
       i.changed(0, i.items[0]);
       i.items[1].quantity = 0;
       i.changed(1, i.items[1]);
       return i.count;
     },
     ". a0L", 0, "0,1"},
    {"erase empties, unlocks and frees", "b3L", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // The lock goes away without a lock report; only the change of the slot is announced.
       i.erase(0);
       return i.count;
     },
     ".", 0, "0"},
    {"clear frees every slot", "a3L . b1", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // The free slot in the middle is reported too, so listeners hear about all three.
       i.clear();
       return i.count;
     },
     ". . .", 0, "0,1,2"},
    {"sort consolidates and orders by kind", "b3 a5 b4", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // b3 and b4 merge into b7, and a comes first because its id is lower.
       i.sort();
       return i.count;
     },
     "a5 b7 .", 2, "0,1,2"},
    {"sort keeps full stacks of a kind before the partial one", "a20 b1 a50 a50", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       i.sort();
       return i.count;
     },
     "a50 a50 a20 b1", 4, "0,1,2,3"},
    {"sort leaves locked slots and stacks into them", "b1 b8L a2", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // The locked slot stays where it is and takes b1 to become b9. The loose a2 then moves to
       // slot 0, which explains the order 1,0,2.
       i.sort();
       return i.count;
     },
     "a2 b9L .", 2, "1,0,2"},
    {"an unsortable inventory does not sort", "b3 a5", F::Default,
     [](Inventory& i, uint32_t, uint32_t) {
       i.sort();
       return i.count;
     },
     "b3 a5", 2, ""},
    {"sort loses nothing when stacks above the size need more slots than exist", "a120 .", F::None,
     [](Inventory& i, uint32_t a, uint32_t) {
       // a120 would need slots of 50, 50 and 20 where only two exist. Sorting gives up before it
       // touches anything, so there is no event either.
       i.sort();
       return static_cast<int>(i.quantity(a));
     },
     "a120 .", 120, ""},
    {"resize keeps the count exact", "a1 b2 a3", F::None,
     [](Inventory& i, uint32_t, uint32_t) {
       // The slots past the new end are dropped without change reports, and the count falls from 3
       // to 1.
       i.resize(1);
       return i.count;
     },
     "a1", 1, ""},
    {"appropriate moves what fits from the other inventory", "a45 .", F::None,
     [](Inventory& i, uint32_t a, uint32_t b) {
       Inventory other;
       other.resize(2);
       other.set(0, {a, 10});
       other.set(1, {b, 3});
       // Of the 10 units of a, 5 top up slot 0 and 5 take the free slot. That leaves no room for
       // b3, so the other inventory ends with quantity 0 in slot 0 and a count of 1.
       i.appropriate(other);
       return static_cast<int>(other.items[0].quantity * 10 + other.count);
     },
     "a50 a5", 1, "0,1"},
};

class InventoryCases : public ItemTest, public testing::WithParamInterface<Case> {};

TEST_P(InventoryCases, SlotsResultAndEvents) {
  const Case& c = GetParam();
  Inventory subject = inventory(c.before, c.features);
  // Attached after the slots are filled, so the log holds events of the operation alone.
  ChangeLog log(subject);
  EXPECT_EQ(c.run(subject, a, b), c.result);
  EXPECT_EQ(slots(subject), c.after);
  EXPECT_EQ(log.slots, c.fired);
  EXPECT_EQ(log.locks, c.locks);
  size_t filled = 0;
  // Counts by quantity, so a locked slot that only remembers its kind does not add to the total.
  for (const Item& item : subject.items) filled += item.isEmpty() ? 0 : 1;
  EXPECT_EQ(subject.count, filled) << "count must follow the slots";
}

INSTANTIATE_TEST_SUITE_P(Inventory, InventoryCases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // Google Test accepts only letters, digits and underscores in these
                           // names, so other characters are replaced. The names must stay unique
                           // after that replacement.
                           for (const char* c = info.param.name; *c != 0; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST_F(ItemTest, AcceptanceFeaturesAndCollectLimits) {
  Inventory chest = inventory("a5 a5 .", F::Collect | F::Deposit);
  EXPECT_TRUE(chest.canAdd({a, 1}, F::Deposit));
  EXPECT_FALSE(chest.canAdd({a, 1}, F::Dispense));
  // An item with no quantity is refused even when no feature is asked for and a slot is free.
  EXPECT_FALSE(chest.canAdd({a, 0}, F::None));
  chest.collectSize = 2;
  chest.collectStack = 5;
  // Collecting looks at slots 0 and 1 only, with 5 as their limit.
  EXPECT_FALSE(chest.canAdd({a, 1}, F::Collect));
  // With a limit of 6 the a5 in slot 0 has room for one more unit.
  chest.collectStack = 6;
  EXPECT_TRUE(chest.canAdd({a, 1}, F::Collect));

  // Kept as they stand: canAddAll answers from the collection rules alone.
  Inventory full = inventory("a50 b10");
  EXPECT_TRUE(full.isFull());
  EXPECT_TRUE(full.canAddAll({a, 1}, F::None));
  EXPECT_FALSE(full.canAdd({a, 1}, F::None));

  // A count below the size accepts even when the only room is a locked slot of another kind.
  Inventory locked = inventory("b0L");
  EXPECT_TRUE(locked.canAdd({a, 4}, F::None));
  // A positive answer from canAdd is no promise that units fit, so callers have to look at what
  // add returns.
  EXPECT_EQ(locked.add({a, 4}), 4);

  Inventory filtered = inventory(". .");
  filtered.filterPrefabs = {b};
  EXPECT_FALSE(filtered.check({a, 1}));
  EXPECT_TRUE(filtered.check({b, 1}));
  // Cleared so that the category rule is tested alone: a is listed under "fuel", b is not.
  filtered.filterPrefabs.clear();
  filtered.filterCategories = {"fuel"};
  EXPECT_TRUE(filtered.check({a, 1}));
  EXPECT_FALSE(filtered.check({b, 1}));
}

TEST_F(ItemTest, Queries) {
  Inventory chest = inventory("a0L a4 b2 a6");
  // Amounts are summed over the slots, 0, 4 and 6 giving exactly 10. Asking for zero units always
  // succeeds.
  EXPECT_TRUE(chest.has({a, 10}));
  EXPECT_FALSE(chest.has({a, 11}));
  EXPECT_TRUE(chest.has({b, 0}));
  // hasAny goes by the kind and not the amount, so a locked a0 is enough.
  EXPECT_TRUE(inventory("a0L").hasAny({a, 3}));
  EXPECT_FALSE(inventory("a0L").hasAny({b, 3}));
  EXPECT_EQ(chest.quantity(a), 10u);
  EXPECT_EQ(chest.getStackSize({b, 1}), 10);
  // Skips slot 0, which remembers a kind but holds nothing.
  auto [slot, item] = chest.first();
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(*item, Item(a, 4));
  Inventory empty = inventory("a0L .");
  auto [none, zero] = empty.first();
  EXPECT_EQ(none, -1);
  // When nothing is found the index is -1, but the pointer still refers to the first slot. It is
  // null only without slots, so test the index and not the pointer.
  EXPECT_EQ(zero, &empty.items[0]);
  EXPECT_EQ(std::get<1>(Inventory().first()), nullptr);
}

// Listeners that change the inventory while it reports must not make the operation go wrong.
TEST_F(ItemTest, ListenersThatShrinkTheInventoryMidOperation) {
  Inventory chest = inventory("a10 a10 a10 . .");
  chest.onChange.listen([&chest](uint8_t, const Item&, bool, const Item&) {
    // The first report arrives while add still has units to place and cuts the row to one slot.
    // Slot 0 has then taken 40 of the 200, and 160 come back.
    chest.resize(1);
    return true;
  });
  EXPECT_EQ(chest.add({a, 200}), 160);
  // Brings back several slots, so that the later operations also start on a row the listener can
  // shrink.
  chest.resize(3);
  chest.remove({a, 50});
  chest.clear();
  chest.sort();
  EXPECT_LE(chest.items.size(), 3u);
}

}  // namespace
}  // namespace torvo::test
