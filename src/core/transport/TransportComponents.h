#pragma once

// The component kinds of the item-transport machinery that game scripts build: the transport tile
// kind of an entity, conduits, bypasses, splitters, collectors (which take items off tubes into
// the entity's inventories), dispensers, distributors and drills. Apart from the collector's
// bookkeeping of its tiles, scripts and the item transport logic give these fields their meaning.

#include "base/Event.h"
#include "base/time/Timer.h"
#include "core/Component.h"
#include "core/transport/TransportTypes.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

namespace torvo {

enum class BypassType : uint8_t { Input = 0, Output = 1 };
enum class SplitterPriority : uint8_t { None = 255, Left = 0, Straight = 1, Right = 2 };

// (item prefab entity, destination cell, source cell): every placement, move and removal of an
// item on a tube, by every item transport logic. Collectors listen to it.
using EventItemMoved = Event<uint32_t, TileVector, TileVector>;
EventItemMoved& itemMovedEvent();
// Invokes the item-moved event. While its only listeners are collectors, a move that touches no
// cell a collector watches is not announced: most moves on a large grid pass no collector.
void notifyItemMoved(uint32_t item, const TileVector& destination, const TileVector& source);

struct TransportComponent : ComponentKind<TransportComponent, Saved::No> {
  static constexpr std::string_view TypeName = "transport";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&TransportComponent::id}; }

  uint8_t id = 0;  // the entity's transport tile definition
};

struct ConduitComponent : ComponentKind<ConduitComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "conduit";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&ConduitComponent::required, &ConduitComponent::partition, &ConduitComponent::partitions,
                      &ConduitComponent::tier};
  }

  bool requiresUnlock() const { return partitions == -1; }
  // 9 bytes: required, partition, partitions, tier.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t required = 0;
  int16_t partition = 0;
  int16_t partitions = -1;
  uint8_t tier = 0;
};

struct BypassComponent : ComponentKind<BypassComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "bypass";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&BypassComponent::type, &BypassComponent::activeBypassID, &BypassComponent::connected,
                      &BypassComponent::reach, &BypassComponent::travelTime};
  }

  // 9 bytes: type, activeBypassID, connected (an entity id).
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  BypassType type = BypassType::Input;
  uint32_t activeBypassID = 0;
  uint32_t connected = 0;
  uint8_t reach = 0;
  uint16_t travelTime = 0;
};

struct SplitterComponent : ComponentKind<SplitterComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "splitter";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&SplitterComponent::nextOutput, &SplitterComponent::outputPriority, &SplitterComponent::input,
                      &SplitterComponent::position, &SplitterComponent::outputs};
  }

  // 2 bytes: nextOutput, outputPriority.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint8_t nextOutput = 0;
  SplitterPriority outputPriority = SplitterPriority::None;
  TileVector input;
  TileVector position;
  std::array<TileVector, 3> outputs{};
};

struct CollectorTile {
  TileVector position;
  uint8_t direction = 0;  // TileDirection: the side of the tile on which the collector sits

  friend bool operator==(const CollectorTile&, const CollectorTile&) = default;
};

// Takes items off the transport tiles it lists. While it collects, its listener on the item-moved
// event marks the tiles that saw movement as pending; the item transport logic examines those.
class CollectorComponent : public ComponentKind<CollectorComponent, Saved::Yes> {
public:
  static constexpr std::string_view TypeName = "collector";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr size_t MaxSavedTiles = 255;
  static constexpr auto fields() {
    return std::tuple{&CollectorComponent::reach, &CollectorComponent::range, &CollectorComponent::direction,
                      &CollectorComponent::visualize, &CollectorComponent::tiles};
  }

  CollectorComponent() = default;
  // A copy owns its own tile list, index and pending set, and starts without a listener: the
  // listener belongs to the component it was registered for.
  CollectorComponent(const CollectorComponent& other);
  CollectorComponent& operator=(const CollectorComponent&) = delete;
  ~CollectorComponent() override;

  void addTile(const TileVector& position, uint8_t direction);
  void clearTiles();
  bool hasTile(const TileVector& position) const { return tileIndex.contains(position); }

  // Registers the listener on the item-moved event unless one is registered.
  void listen();
  // Removes the listener, if any.
  void unlisten();
  bool isListening() const { return listenerId != -1; }

  void destroy(Entity& entity) override;
  // Section: reach, range, direction, u8 tile count, 9 bytes per tile.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint8_t reach = 0;
  uint8_t range = 0;
  uint8_t direction = 255;  // Direction bits: All
  bool visualize = false;
  std::vector<CollectorTile> tiles;
  absl::flat_hash_map<TileVector, uint32_t, TileVectorHash> tileIndex;
  absl::flat_hash_set<uint32_t> pendingTiles;  // tile indices, in no fixed order: taken by index
  int32_t listenerId = -1;

private:
  void onItemMoved(const TileVector& destination, const TileVector& source);
  // Counts the tiles in (or out of) the cells that listening collectors watch.
  void watch(const TileVector& position, bool add) const;
};

struct DispenserComponent : ComponentKind<DispenserComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "dispenser";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&DispenserComponent::timer, &DispenserComponent::position, &DispenserComponent::isEnabled,
                      &DispenserComponent::frequency, &DispenserComponent::showIndicator};
  }

  // 17 bytes: timer (8 raw bytes), position (8 raw bytes), isEnabled.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  GameTimer timer;
  TileVector position;
  bool isEnabled = false;
  uint16_t frequency = 0;
  bool showIndicator = false;
};

struct DistributorComponent : ComponentKind<DistributorComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "distributor";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&DistributorComponent::network, &DistributorComponent::distributors, &DistributorComponent::area,
                      &DistributorComponent::range, &DistributorComponent::animate};
  }

  // Section: network, u16 count, the linked ids as entity ids.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t network = 0;
  std::vector<uint32_t> distributors;
  uint32_t area = 0;
  uint32_t range = 0;
  bool animate = true;
};

// Saved with an empty record: the entity's presence is what counts.
struct DrillComponent : ComponentKind<DrillComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "drill";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&DrillComponent::speed, &DrillComponent::range}; }

  uint16_t speed = 0;
  uint8_t range = 0;
};

std::ostream& operator<<(std::ostream& out, const TransportComponent& component);
std::ostream& operator<<(std::ostream& out, const CollectorComponent& component);
std::ostream& operator<<(std::ostream& out, const DistributorComponent& component);

}  // namespace torvo
