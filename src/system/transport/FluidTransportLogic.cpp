// Fluid networks: port placement, network allocation, flood fill, merging and dissolving as the
// grid changes, and the placement test.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>

namespace torvo {

namespace {


}  // namespace

// Keeps the fluid networks in step with the grid: a network is a slot in `networks`, and a cell
// belongs to it by carrying its index. Adding or removing a machine places or clears port cells,
// while evaulatePipeChanges goes through the grid's change list, dissolving the network a changed
// pipe had and connecting the cell as it now is. Connecting and rebuilding both flood an index
// over neighbouring cells and then calculate the network's paths. The fluid has to be known before
// the flood, which turns away ports of another fluid.
FluidTransportLogic::FluidTransportLogic(std::shared_ptr<TransportSystem> grid) : grid_(std::move(grid)) {
  // Thrown here because the methods dereference grid_ without testing it.
  if (grid_ == nullptr) throw std::invalid_argument("FluidTransportLogic needs a TransportSystem");
}

void FluidTransportLogic::initialize() {
  // Only grows the array, so networks already held keep their slots; networkCount, not the array's
  // size, says how many are in use.
  if (networks.size() < 100) networks.resize(100);
}

// ---- ports -------------------------------------------------------------------------------------

template <class Ports>
void FluidTransportLogic::placePorts(const Entity& entity, const Ports& ports, uint8_t definition) {
  const auto type = TransportTileData::get(definition).type;
  for (const FluidIO& port : ports) {
    if (port.type == FluidType::None || !grid_->isValid(port.position)) continue;
    // A cell that already has the port's type is not set again, but it still gets the new owner
    // below. The direction is cut to its lowest bit, so 0 and 2 both give 0, and 1 and 3 both give
    // 1.
    if (grid_->get(port.position).type != type) {
      grid_->set(port.position, definition, static_cast<uint8_t>(static_cast<uint8_t>(port.direction) & 1));
    }
    // fluidTypeAt goes from the cell to the machine's component through this id, so a port without
    // it would have no fluid.
    grid_->at(port.position)->entity = entity.id;
  }
}

template <class Ports>
void FluidTransportLogic::clearPorts(const Ports& ports) {
  for (const FluidIO& port : ports) {
    if (port.type == FluidType::None || !grid_->isValid(port.position)) continue;
    // Copied, not referenced: the next line overwrites the cell, and dissolveNetwork still needs
    // the index it had.
    const TransportTile old = grid_->get(port.position);
    grid_->set(port.position, 0, 0);
    if (old.hasNetwork()) {
      dissolveNetwork(old, port.position);
      // dissolveNetwork resets only cells listed in the network's pipes, so the port's own cell is
      // reset here whether it was listed or not.
      grid_->at(port.position)->network = NoNetwork;
    }
  }
}

void FluidTransportLogic::addSource(uint32_t entity) {
  sources.push_back(entity);
  if (const Entity* owner = EntityManager::instance().get(entity)) addSourceOutputs(*owner);
}

void FluidTransportLogic::addSink(uint32_t entity) {
  sinks.push_back(entity);
  const Entity* owner = EntityManager::instance().get(entity);
  if (owner == nullptr) return;
  if (const auto* sink = owner->find<FluidSinkComponent>(); sink != nullptr && sink->transferToSource) {
    transferring.push_back(entity);
  }
  addSinkInputs(*owner);
}

void FluidTransportLogic::addSourceOutputs(const Entity& entity) {
  if (const auto* source = entity.find<FluidSourceComponent>()) {
    placePorts(entity, source->outputs, TransportTileData::FluidSourceId);
  }
}

void FluidTransportLogic::addSinkInputs(const Entity& entity) {
  if (const auto* sink = entity.find<FluidSinkComponent>()) placePorts(entity, sink->inputs, TransportTileData::FluidSinkId);
}

void FluidTransportLogic::removeSourceOutputs(const Entity& entity) {
  if (const auto* source = entity.find<FluidSourceComponent>()) clearPorts(source->outputs);
}

void FluidTransportLogic::removeSinkInputs(const Entity& entity) {
  if (const auto* sink = entity.find<FluidSinkComponent>()) clearPorts(sink->inputs);
}

namespace {
void eraseFirst(std::vector<uint32_t>& list, uint32_t entity) {
  if (auto found = std::find(list.begin(), list.end(), entity); found != list.end()) list.erase(found);
}
}  // namespace

void FluidTransportLogic::removeSource(uint32_t entity) {
  // The ports are found through the entity's component, so they are cleared only while the entity
  // still exists; the id leaves the list either way.
  if (const Entity* owner = EntityManager::instance().get(entity)) removeSourceOutputs(*owner);
  eraseFirst(sources, entity);
}

void FluidTransportLogic::removeSink(uint32_t entity) {
  const Entity* owner = EntityManager::instance().get(entity);
  if (owner != nullptr) removeSinkInputs(*owner);
  eraseFirst(sinks, entity);
  const auto* sink = owner != nullptr ? owner->find<FluidSinkComponent>() : nullptr;
  // Without the component there is no telling whether the sink was listed as transferring, so the
  // erase is tried anyway; it does nothing for an id that is not there.
  if (sink == nullptr || sink->transferToSource) eraseFirst(transferring, entity);
}

// Finds the owner's port at this very position, among inputs for a sink cell and outputs for a
// source cell. Gives None for plain pipe, for an owner without the component and for a position
// that matches no port.
FluidType FluidTransportLogic::fluidTypeAt(const TileVector& position) const {
  const TransportTile& cell = grid_->get(position);
  auto match = [&](const FluidPortArray& ports) {
    for (const FluidIO& port : ports) {
      if (port.position == position) return port.type;
    }
    return FluidType::None;
  };
  if (cell.type == TransportTileType::FluidSink) {
    if (const auto* sink = EntityManager::instance().find<FluidSinkComponent>(cell.entity)) return match(sink->inputs);
  } else if (cell.type == TransportTileType::FluidSource) {
    if (const auto* source = EntityManager::instance().find<FluidSourceComponent>(cell.entity)) return match(source->outputs);
  }
  return FluidType::None;
}

// ---- networks ----------------------------------------------------------------------------------

ConnectedPipeBypassResult FluidTransportLogic::getConnectedPipeBypass(TransportTileType type, uint8_t direction,
                                                                      const TileVector& position) const {
  ConnectedPipeBypassResult result;
  result.position = position;
  // The first cell of the same type decides: if it neither faces back nor has the overflow flag,
  // the search ends without a partner, even if a fitting one lies further on. Cells of other types
  // are passed over.
  for (int32_t k = 1; k <= BypassSearch; ++k) {
    result.position = transport::step(position, direction, k);
    if (!grid_->isValid(result.position)) break;
    const TransportTile& cell = grid_->get(result.position);
    if (cell.type != type) continue;
    if (cell.direction == transport::opposite(direction) || cell.hasOverflow()) {
      result.tile = cell;
      // Counts the cells between the two ends: a partner 4 steps away gives a reach of 3. Without
      // a partner, `tile` stays empty and `position` is just the last cell tried, possibly off the
      // grid, so callers test `tile` first.
      result.reach = static_cast<uint8_t>(k - 1);
    }
    break;
  }
  return result;
}

// Reuses the index freed longest ago before taking a new one. Growing the array can move the
// networks, so a FluidNetwork reference held across this call may dangle.
uint16_t FluidTransportLogic::allocateNetwork(const TileVector& position) {
  uint16_t index = NoNetwork;
  if (!freeIndices.empty()) {
    index = freeIndices.front();
    freeIndices.pop_front();
  } else {
    if (networkCount >= MaxNetworks) {
      // Logged once, then kept quiet until freeNetwork releases an index.
      if (!reportedFull_) LOG_FAIL << "No new fluid network: the grid holds " << MaxNetworks << " networks, the most it can index";
      reportedFull_ = true;
      return NoNetwork;
    }
    index = networkCount++;
    // Keeps at least one slot beyond the count: with 100 slots, taking index 99 brings the count
    // to 100 and the array grows to 200.
    if (networkCount >= networks.size()) networks.resize(std::max<size_t>(networks.size() * 2, 100));
  }
  FluidNetwork& network = networks[index];
  network.active = true;
  network.fluid = FluidType::None;
  network.nodes.clear();
  network.paths.clear();
  network.pipes.assign(1, position);
  return index;
}

void FluidTransportLogic::freeNetwork(uint16_t index) {
  // The active test keeps an index from entering the queue twice, which would hand one slot to two
  // networks.
  if (index >= networkCount || !networks[index].active) return;
  networks[index].active = false;
  freeIndices.push_back(index);
  reportedFull_ = false;
}

void FluidTransportLogic::assignNetwork(const TileVector& position) {
  TransportTile* cell = grid_->at(position);
  if (cell == nullptr) return;
  if (!cell->hasNetwork()) {
    const uint16_t index = allocateNetwork(position);
    if (index == NoNetwork) return;
    grid_->at(position)->network = index;
  }
  FluidNetwork& network = networks[grid_->get(position).network];
  grid_->forEachFluidNeighbour(position, grid_->get(position), grid_->get(position).direction,
                               [&](const TileVector& q, const TransportTile& n) {
                                 // The first neighbouring port with a known fluid decides, and a
                                 // fluid already set is never replaced.
                                 if (network.fluid == FluidType::None && transport::isFluidPort(n.type)) network.fluid = fluidTypeAt(q);
                               });
}

// Floods outward from `start`, giving each cell it takes the index and a place in `pipes`. The
// start cell is not added, so callers label and list it themselves. Cells of other networks are
// taken over as well, which is how merged networks get their new index.
void FluidTransportLogic::updateNetwork(uint16_t index, const TileVector& start) {
  if (index == NoNetwork || index >= networkCount) return;
  LOG_INFO << "Updating network #" << index;
  FluidNetwork& network = networks[index];
  std::vector<TileVector> stack{start};
  while (!stack.empty()) {
    const TileVector p = stack.back();
    stack.pop_back();
    const TransportTile& cell = grid_->get(p);
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      // Cells already labelled are skipped, which ends the flood on loops of pipe.
      if (n.network == index) return;
      const FluidType fluid = fluidTypeAt(q);
      // Plain pipe has no fluid of its own and passes. While the network's fluid is None, any port
      // with a fluid is refused, which is why assignNetwork or the caller sets it beforehand.
      if (fluid != FluidType::None && fluid != network.fluid) return;
      grid_->at(q)->network = index;
      network.pipes.push_back(q);
      LOG_INFO << "Adding pipe to network: (" << q.x << ", " << q.y << ")";
      if (n.isPipeBypass()) {
        const ConnectedPipeBypassResult partner = getConnectedPipeBypass(n.type, n.direction, q);
        // From a bypass the flood goes on at its partner, skipping the cells between, which may
        // belong to something else.
        if (partner.tile.has_value()) stack.push_back(partner.position);
      } else {
        stack.push_back(q);
      }
    });
  }
}

// Joins an unassigned cell to the networks around it, merging them if there are several. Plain
// pipe that touches neither a network nor a port stays without an index; a network begins where
// pipe meets a port.
void FluidTransportLogic::connectTile(const TileVector& position) {
  const TransportTile& cell = grid_->get(position);
  bool touchesPort = false;
  bool touchesPipe = false;
  std::vector<uint16_t> found;
  auto note = [&](uint16_t index) {
    if (index != NoNetwork && index < networkCount && std::find(found.begin(), found.end(), index) == found.end()) {
      found.push_back(index);
    }
  };
  grid_->forEachFluidNeighbour(position, cell, cell.direction, [&](const TileVector&, const TransportTile& n) {
    touchesPort = touchesPort || transport::isFluidPort(n.type);
    touchesPipe = touchesPipe || n.isPipe();
    note(n.network);
  });
  if (cell.isPipeBypass()) {
    const ConnectedPipeBypassResult partner = getConnectedPipeBypass(cell.type, cell.direction, position);
    if (partner.tile.has_value()) {
      // The reach goes above the lowest bit, which tells the ends apart: a reach of 3 gives 6 here
      // and 7 at the partner.
      grid_->at(position)->flags = static_cast<uint8_t>(partner.reach * 2);
      grid_->at(partner.position)->flags = static_cast<uint8_t>(partner.reach * 2 + 1);
      grid_->markDirty(position);
      grid_->markDirty(partner.position);
      touchesPipe = true;
      note(grid_->get(partner.position).network);
    }
  }
  // The lowest index survives: with 7, 3 and 9 around the cell, 3 takes over the pipe lists of 7
  // and 9, whose indices are freed. Their cells keep the old index until the flood from this
  // position relabels them.
  uint16_t m = found.empty() ? NoNetwork : *std::min_element(found.begin(), found.end());
  if (m != NoNetwork) {
    grid_->at(position)->network = m;
    networks[m].pipes.push_back(position);
    for (uint16_t other : found) {
      if (other == m || !networks[other].active) continue;
      networks[m].pipes.insert(networks[m].pipes.end(), networks[other].pipes.begin(), networks[other].pipes.end());
      freeNetwork(other);
    }
  }
  if (cell.isPipe() && touchesPort) {
    // Also needed when an index was inherited above, as that network may not have a fluid yet.
    assignNetwork(position);
    m = grid_->get(position).network;
  } else if (transport::isFluidPort(cell.type) && touchesPipe && m == NoNetwork) {
    bool done = false;
    grid_->forEachFluidNeighbour(position, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      // One pipe is enough to begin the network: assignNetwork takes the fluid from this port, and
      // the flood from that pipe then reaches the port itself. The remaining neighbours are
      // reached by the flood from the port below.
      if (done || !n.isPipe() || n.hasNetwork()) return;
      done = true;
      assignNetwork(q);
      m = grid_->get(q).network;
      updateNetwork(m, q);
    });
  }
  updateNetwork(grid_->get(position).network, position);
  // Last, because the paths depend on which cells the floods have brought into the network.
  if (m != NoNetwork) calculateNetworkPaths(m);
}

// Takes the network off its cells, frees its index and builds new networks outward from the
// sources it had, leaving out one at `position`. Pipe that none of these sources reaches stays
// without a network.
void FluidTransportLogic::dissolveNetwork(const TransportTile& old, const TileVector& position) {
  const uint16_t index = old.network;
  if (index >= networkCount) return;
  FluidNetwork& network = networks[index];
  // A cell another network took over keeps its new network.
  for (const TileVector& p : network.pipes) {
    if (TransportTile* cell = grid_->at(p); cell != nullptr && cell->network == index) cell->network = NoNetwork;
  }
  // The fluid and the source positions are copied out before the index is freed: allocateNetwork
  // may hand the same slot out again, clearing its nodes, or move the whole array.
  const FluidType fluid = network.fluid;
  std::vector<TileVector> sourceCells;
  for (const FluidNode& node : network.nodes) {
    if (node.type == TransportTileType::FluidSource && node.position != position) sourceCells.push_back(node.position);
  }
  freeNetwork(index);
  for (const TileVector& p : sourceCells) {
    const TransportTile& cell = grid_->get(p);
    if (auto* source = EntityManager::instance().find<FluidSourceComponent>(cell.entity)) {
      // Done before the network test below, so a source that an earlier flood already reached has
      // its demand reset too.
      source->demand = 0;
      for (FluidIO& output : source->outputs) output.demand = 0;
    }
    if (cell.hasNetwork()) continue;
    std::vector<TileVector> starts;
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile&) { starts.push_back(q); });
    for (const TileVector& q : starts) {
      // An earlier start may have reached this one: where pipes on two sides of a source form a
      // loop, the first flood labels both and the second start is skipped.
      if (grid_->get(q).hasNetwork()) continue;
      const uint16_t fresh = allocateNetwork(q);
      if (fresh == NoNetwork) return;
      grid_->at(q)->network = fresh;
      // Set before the flood, which would otherwise refuse every port that has a fluid.
      networks[fresh].fluid = fluid;
      updateNetwork(fresh, q);
      calculateNetworkPaths(fresh);
    }
  }
}

void FluidTransportLogic::evaulatePipeChanges() {
  // Taken once, so entries appended during the loop are not handled in this pass.
  const size_t count = grid_->getChanges().size();
  absl::flat_hash_set<TileVector, TileVectorHash> seen;
  for (size_t i = 0; i < count; ++i) {
    // Copied: handling an entry may append to the list.
    const TransportChange change = grid_->getChanges()[i];
    // Only a cell's first entry counts; the later ones add nothing, since the present state is
    // read from the grid.
    if (!seen.insert(change.position).second) continue;
    const TransportTile& old = change.previous;
    const TileVector& p = change.position;
    if (old.isLinked()) {
      // Searches with the old type and direction, as the cell may hold something else by now. The
      // search starts one step away and never reads the cell itself.
      const ConnectedPipeBypassResult partner = getConnectedPipeBypass(old.type, old.direction, p);
      if (partner.tile.has_value()) {
        if (partner.tile->reach() > 0) {
          grid_->record(partner.position);
          // Together with the mask below this clears both parts of the link: flags of 7 become 1
          // here and then 0.
          grid_->at(partner.position)->flags &= 1;
        }
        grid_->at(partner.position)->flags &= static_cast<uint8_t>(~1u);
        grid_->markDirty(partner.position);
        grid_->markDirty(p);
      }
    }
    if (old.isPipe() && old.hasNetwork()) {
      dissolveNetwork(old, p);
      // A flood from a remaining source may have labelled the cell again. Clearing it makes the
      // test below connect it, so that it joins all its neighbours.
      if (TransportTile* cell = grid_->at(p)) cell->network = NoNetwork;
    }
    const TransportTile& now = grid_->get(p);
    if (now.isFluidNetwork() && !now.hasNetwork()) connectTile(p);
  }
}

bool FluidTransportLogic::canPlaceTile(const TileVector& position, uint8_t direction, FluidType fluid) const {
  absl::flat_hash_set<uint8_t> fluids;
  if (fluid != FluidType::None) fluids.insert(static_cast<uint8_t>(fluid));
  const TransportTile& cell = grid_->get(position);
  grid_->forEachFluidNeighbour(position, cell, static_cast<uint8_t>(direction & 1), [&](const TileVector& q, const TransportTile& n) {
    if (n.hasNetwork() && n.network < networkCount) {
      const FluidType theirs = networks[n.network].fluid;
      if (theirs != fluid && theirs != FluidType::None) fluids.insert(static_cast<uint8_t>(theirs));
      return;
    }
    const FluidType at = fluidTypeAt(q);
    if (at != FluidType::None && at != fluid) fluids.insert(static_cast<uint8_t>(at));
  });
  // Neighbours of the same fluid, or of none, add nothing, so one entry at most means no mixing.
  // With `fluid` None, two neighbours of one fluid leave one entry and pass, while two different
  // fluids leave two and fail.
  return fluids.size() <= 1;
}

}  // namespace torvo
