/*
 * Checks how an overlay's state bits are set, cleared and announced, how an overlay follows the
 * consumer and energy stat of its own entity, and how overlay and indicator records are written
 * and read back. The machine tests create a live entity from a prototype and then drive its
 * consumer or its stat. Each announced change lands in one shared list as entity id, state after
 * the change, and the bits passed for it. The Lua tests reach their prototype through the global
 * e, which is cleared before the base fixture is torn down.
 */
#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/creature/StatComponent.h"
#include "core/image/Atlases.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "support/LuaRun.h"

#include <string>
#include <tuple>
#include <vector>

namespace torvo::test {
namespace {

using Change = std::tuple<uint32_t, uint32_t, uint32_t>;

class Overlays : public EntityTest {
protected:
  void TearDown() override {
    lua("e = nil");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  // Calls the snippet as a function inside a table constructor, so all its return values are
  // collected. They are then turned into text and joined with single spaces.
  static std::string results(const std::string& code) {
    return lua("local r = {(function() " + code +
               " end)()} for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')");
  }

  // A machine made from a prototype with a consumer, an overlay and, when asked, an "NRG" stat.
  Entity& machine(bool autonomous, bool energy) {
    Entity& proto = prefab("machine");
    auto& consumer = proto.set(std::make_unique<ConsumerComponent>());
    consumer.isAutonomous = autonomous;
    // The state is set on the prototype, so the created machine starts with 10, which is NoPower
    // (2) plus Inactive (8).
    proto.set(std::make_unique<OverlayComponent>()).state = OverlayComponent::DefaultState;
    if (energy) {
      auto stats = std::make_unique<StatComponent>();
      stats->stats[HashString("NRG")] = Stat(5, 0);
      proto.set(std::move(stats));
    }
    Entity& made = *manager().create(proto, 0, {}, true);
    // Listening starts after creation, so the list holds only what the test itself causes.
    made.get<OverlayComponent>().onStateChange.listen([this](uint32_t id, OverlayState state, OverlayState bits) {
      changes.emplace_back(id, static_cast<uint32_t>(state), static_cast<uint32_t>(bits));
      return true;
    });
    return made;
  }

  std::vector<Change> changes;
};

TEST_F(Overlays, StateBitsAndReaders) {
  Entity& proto = prefab("lamp");
  luaState().set("e", &proto);
  const uint16_t sign = atlases::get(HashString("gloamwick_window_no_power"));
  // Without an argument the overlay starts at 10 = 8 + 2, hence no power and inactive but not
  // hidden, with the indicator sprite looked up by name.
  EXPECT_EQ(results("local o = e:addOverlay() return o.state, o:hasNoPower(), o:isInactive(), o:isHidden(), o.noPowerIndicator"),
            "10 true true false " + std::to_string(sign));
  EXPECT_EQ(results("local o = e:addOverlay({state = OverlayState.LowPower, noPowerIndicator = 5}) "
                    "return o.state, o:isLowPower(), o.noPowerIndicator"),
            "1 true 5");
  // An empty table gives the same default state as no table at all.
  EXPECT_EQ(results("local o = e:addOverlay({}) return o.state, tostring(o)"), "10 Overlay<\n    state= 10\n \n>");

  OverlayComponent overlay;
  overlay.onStateChange.listen([this](uint32_t id, OverlayState state, OverlayState bits) {
    changes.emplace_back(id, static_cast<uint32_t>(state), static_cast<uint32_t>(bits));
    return true;
  });
  // Adding no bits announces nothing, and neither does adding a bit that is already set. From 2,
  // adding 12 gives 14, and removing 10 from 14 leaves 4. The third value of a change is the
  // argument of the call, so a removal reports the bits taken away.
  overlay.addState(OverlayState::None);
  overlay.addState(OverlayState::NoPower);
  overlay.addState(OverlayState::NoPower);
  overlay.removeState(static_cast<OverlayState>(10));  // Inactive is not set: nothing
  overlay.addState(static_cast<OverlayState>(12));
  overlay.removeState(static_cast<OverlayState>(10));
  EXPECT_EQ(overlay.state, 4);
  EXPECT_EQ(changes, (std::vector<Change>{{0, 2, 2}, {0, 14, 12}, {0, 4, 10}}));
}

TEST_F(Overlays, TheOverlayFollowsItsConsumer) {
  Entity& made = machine(false, true);
  auto& consumer = made.get<ConsumerComponent>();
  auto& overlay = made.get<OverlayComponent>();
  // The overlay mirrors the consumer inversely: gaining Running clears bit 8 (10 to 2) and gaining
  // Powered clears bit 2 (2 to 0). Losing them sets the bits again in turn. The repeated Powered
  // changes nothing and so adds no entry.
  consumer.addState(ConsumerState::Running);
  consumer.addState(ConsumerState::Powered);
  consumer.addState(ConsumerState::Powered);
  consumer.removeState(ConsumerState::Powered);
  consumer.removeState(ConsumerState::Running);
  consumer.addState(static_cast<ConsumerState>(6));  // two bits at once: not followed
  EXPECT_EQ(changes, (std::vector<Change>{{made.id, 2, 8}, {made.id, 0, 2}, {made.id, 2, 2}, {made.id, 10, 8}}));
  EXPECT_EQ(overlay.state, 10);
  // Not autonomous: the energy stat is not followed.
  made.get<StatComponent>().get(HashString("NRG"))->set(0);
  // Still the four changes from the consumer, although the stat has dropped to 0.
  EXPECT_EQ(changes.size(), 4u);
}

// Here the NoPower bit depends on whether the stat is above 0. From 10, a value of 3 clears bit 2
// and leaves 8, and a value of 0 brings it back to 10.
TEST_F(Overlays, AnAutonomousMachineFollowsItsEnergy) {
  Entity& made = machine(true, true);
  Stat& energy = *made.get<StatComponent>().get(HashString("NRG"));
  auto& overlay = made.get<OverlayComponent>();
  energy.set(3);  // still above 0, NoPower goes
  EXPECT_FALSE(overlay.hasNoPower());
  energy.set(0);
  EXPECT_TRUE(overlay.hasNoPower());
  EXPECT_EQ(changes, (std::vector<Change>{{made.id, 8, 2}, {made.id, 10, 2}}));
}

TEST_F(Overlays, ARemovedOverlayLeavesNoListenersBehind) {
  Entity& made = machine(true, true);
  auto& consumer = made.get<ConsumerComponent>();
  Stat& energy = *made.get<StatComponent>().get(HashString("NRG"));
  // Being autonomous and having the stat, this machine's overlay listens on both components, so
  // both lists start out filled.
  EXPECT_FALSE(consumer.onStateChange.empty());
  EXPECT_FALSE(energy.onChange.empty());
  ASSERT_TRUE(manager().removeComponent(made.id, OverlayComponent::Cid));
  EXPECT_TRUE(consumer.onStateChange.empty());
  EXPECT_TRUE(energy.onChange.empty());
  consumer.addState(ConsumerState::Running);  // would reach the freed overlay
  energy.set(0);

  // The consumer and stats going first: the overlay's detach hook finds them gone.
  const uint32_t other = machine(true, true).id;
  ASSERT_TRUE(manager().removeComponent(other, ConsumerComponent::Cid));
  ASSERT_TRUE(manager().removeComponent(other, StatComponent::Cid));
  // Destroying is followed by cleanup() before the id is checked. The overlay is the last of the
  // three components to go here.
  manager().destroy(other);
  manager().cleanup();
  EXPECT_FALSE(manager().has(other));

  // A consumer put in place of the followed one keeps its own listeners.
  Entity& third = machine(false, false);
  // Setting a second consumer replaces the one the overlay attached to. Removing the overlay must
  // then take nothing from the replacement, whose own listener has to survive.
  auto& replacement = third.set(std::make_unique<ConsumerComponent>());
  const uint32_t own = replacement.onStateChange.listen([](uint32_t, ConsumerState, ConsumerState) { return true; });
  ASSERT_TRUE(manager().removeComponent(third.id, OverlayComponent::Cid));
  EXPECT_TRUE(replacement.onStateChange.has(own));
}

TEST_F(Overlays, IndicatorTilesRecordAndText) {
  Entity& ore = plain();
  Entity& proto = prefab("vein");
  luaState().set("e", &proto);
  // (3 + 65536, 5) has the key of (3, 4): (5 << 16) XOR 65539 = (4 << 16) XOR 3.
  EXPECT_EQ(results("local i = e:addIndicator({resource = 7.4}) i:addTile(TileVector.new(3, 4)) "
                    "i:addTile(TileVector.new(3 + 65536, 5)) i:addTile(TileVector.new(1, 1)) "
                    "return i.resource, i:tileCount(), i:hasTile(TileVector.new(3, 4)), i:hasTile(TileVector.new(4, 3))"),
            "7 2 true false");
  EXPECT_EQ(lua("local i = e:addIndicator({}) i.isDiscovered = true return tostring(i)"),
            "Indicator<\n    resource= 0\n     isDiscovered= true\n>");

  IndicatorComponent indicator;
  indicator.resource = ore.id;
  indicator.isDiscovered = true;
  indicator.attached = 99;
  indicator.addTile({1, 2});
  indicator.addTile({5, 6});
  // A clone keeps the resource only. Tiles, the discovered flag and the attached id start from
  // their defaults.
  const auto copy = IndicatorComponent::clone(indicator);
  const auto& cloned = static_cast<const IndicatorComponent&>(*copy);
  EXPECT_EQ(cloned.resource, ore.id);
  EXPECT_EQ(cloned.tileCount(), 0);
  EXPECT_FALSE(cloned.isDiscovered);
  EXPECT_EQ(cloned.attached, 0u);

  WriteStream out;
  out.writeHandles();
  // Measured after the handles are written, so the size check below counts the record alone.
  const uint64_t start = out.size();
  indicator.serialize(out);
  // The sum is 19 bytes. Each tile takes 4 of them, so a third tile would make it 23.
  EXPECT_EQ(out.size() - start, 4u + 1u + 2u + 2u * 4u + 4u);
  // A marker byte behind the record: reading it back later proves that deserialize consumed
  // exactly what serialize wrote.
  out.append(uint8_t{0xAB});
  ReadStream in(out.data(), out.size());
  // Handles were written first, so they must be read before the record.
  ASSERT_TRUE(in.readHandles());
  IndicatorComponent loaded;
  // This tile is also in the record, and the count after loading must still be 2, not 3.
  loaded.addTile({1, 2});
  loaded.deserialize(in);
  EXPECT_EQ(in.read<uint8_t>(), 0xAB);
  EXPECT_EQ(loaded.resource, ore.id);
  EXPECT_TRUE(loaded.isDiscovered);
  EXPECT_EQ(loaded.attached, 99u);
  EXPECT_EQ(loaded.tileCount(), 2);
  EXPECT_TRUE(loaded.hasTile({5, 6}));

  OverlayComponent overlay;
  overlay.state = 13;
  WriteStream overlayOut;
  overlay.serialize(overlayOut);
  // The overlay's record is its state in a single byte, so no handles are needed around it.
  ASSERT_EQ(overlayOut.size(), 1u);
  OverlayComponent loadedOverlay;
  ReadStream overlayIn(overlayOut.data(), overlayOut.size());
  loadedOverlay.deserialize(overlayIn);
  EXPECT_EQ(loadedOverlay.state, 13);
}

}  // namespace
}  // namespace torvo::test
