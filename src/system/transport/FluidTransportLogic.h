#pragma once

// Fluid networks over one transport grid: connected pipes joining the ports of machines (sinks
// take fluid in, sources give it out). Networks follow the grid's change list; each network keeps
// a small flow graph of the cells where the pipe kind changes and the ports, the shortest paths
// from every source to every sink, and once a second of game time moves fluid along those paths,
// nearest sinks first, each path carrying what its tightest node allows.
//
//   FluidTransportLogic fluids(grid);
//   fluids.initialize();
//   fluids.addSource(pump.id);  fluids.addSink(tank.id);    // their port cells appear in the grid
//   grid->set(p, pipeId, 0);  fluids.evaulatePipeChanges();  // after editing pipes
//   fluids.updateFixed(frameTime);                           // each fixed step
//
// Every logic flows on the same second boundary of the game clock.

#include "base/Event.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "core/transport/FluidComponents.h"
#include "system/transport/TransportSystem.h"

#include <absl/container/inlined_vector.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace torvo {

class Entity;
class ReadStream;
class WriteStream;

struct FluidEdge {
  uint16_t node = 0;
  uint16_t length = 0;
};

struct FluidNode {
  static constexpr uint32_t Unreached = 0xFFFFFFFF;
  static constexpr uint16_t NoNode = 0xFFFF;

  TransportTileType type = TransportTileType::None;
  TileVector position;
  uint16_t amount = 0;    // what it can still pass, send or take in this flow step
  uint16_t capacity = 0;  // pipes: throughput per step; ports: refreshed from the machine
  std::vector<FluidEdge> edges;
  uint8_t port = NoPort;  // the machine's port at this cell; a source without one uses its tank
  uint32_t distance = Unreached;  // scratch of the path search
  uint16_t previous = NoNode;
};

struct FluidPath {
  uint32_t source = 0;  // entities
  uint32_t sink = 0;
  // Source node first, sink node last. Most routes pass a few nodes, and a grown network holds
  // tens of thousands of them, rebuilt on every edit: short ones keep their nodes in place.
  absl::InlinedVector<uint16_t, 8> nodes;
  uint32_t distance = 0;
};

struct FluidNetwork {
  FluidType fluid = FluidType::None;
  std::vector<TileVector> pipes;  // every cell that joined, in joining order
  std::vector<FluidNode> nodes;
  std::vector<FluidPath> paths;
  bool active = false;
};

struct ConnectedPipeBypassResult {
  std::optional<TransportTile> tile;  // the partner, when there is one
  TileVector position;
  uint8_t reach = 0;
};

class FluidTransportLogic {
public:
  static constexpr uint16_t NoNetwork = TransportTile::NoNetwork;
  // Cell network fields are 16 bits with 0xFFFF as none: indices 0 .. 0xFFFE.
  static constexpr uint32_t MaxNetworks = NoNetwork;
  static constexpr uint32_t FlowPeriod = 1000;
  static constexpr int32_t BypassSearch = 6;

  explicit FluidTransportLogic(std::shared_ptr<TransportSystem> grid);

  void initialize();

  void addSource(uint32_t entity);
  void addSink(uint32_t entity);
  void addSourceOutputs(const Entity& entity);
  void addSinkInputs(const Entity& entity);
  void removeSource(uint32_t entity);
  void removeSink(uint32_t entity);
  void removeSourceOutputs(const Entity& entity);
  void removeSinkInputs(const Entity& entity);

  // Brings the networks up to date with the grid's change list.
  void evaulatePipeChanges();
  bool canPlaceTile(const TileVector& position, uint8_t direction, FluidType fluid) const;
  ConnectedPipeBypassResult getConnectedPipeBypass(TransportTileType type, uint8_t direction, const TileVector& position) const;
  // The flow step, once a second of game time. A native exception inside is logged.
  void updateFixed(const FrameTime& time);

  void serialize(WriteStream& out) const;
  // False (logged, networks unchanged) for a damaged section.
  bool deserialize(ReadStream& in);

  void calculateNetworkPaths(uint16_t index);
  // The room the logic keeps between rebuilds of the flow graphs: a table the size of the grid,
  // and buffers the size of the largest recent rebuild (let go after a much smaller one).
  size_t keptScratchBytes() const;
  // The fluid of the machine port at a port cell; None elsewhere.
  FluidType fluidTypeAt(const TileVector& position) const;

  const FluidNetwork* network(uint16_t index) const { return index < networkCount ? &networks[index] : nullptr; }

  Event<FrameTime> onUpdate;
  std::vector<uint32_t> sources;
  std::vector<uint32_t> sinks;
  std::vector<uint32_t> transferring;
  std::vector<FluidNetwork> networks;
  uint16_t networkCount = 0;
  std::deque<uint16_t> freeIndices;

private:
  template <class Ports>
  void placePorts(const Entity& entity, const Ports& ports, uint8_t definition);
  template <class Ports>
  void clearPorts(const Ports& ports);
  uint16_t allocateNetwork(const TileVector& position);
  void freeNetwork(uint16_t index);
  void assignNetwork(const TileVector& position);
  void updateNetwork(uint16_t index, const TileVector& start);
  void connectTile(const TileVector& position);
  void dissolveNetwork(const TransportTile& old, const TileVector& position);
  void flow();
  void flowNetwork(FluidNetwork& network);
  void transfer();

  std::shared_ptr<TransportSystem> grid_;
  std::vector<uint32_t> cellOf_;  // per grid cell: its number in the flow graph being built
  struct GraphScratch;
  std::shared_ptr<GraphScratch> scratch_;  // buffers of the last rebuild, for the next
  static constexpr uint64_t NotStarted = ~uint64_t{0};
  uint64_t flowedEpoch_ = NotStarted;  // the flow period this logic last flowed in
  bool reportedFull_ = false;
};

}  // namespace torvo
