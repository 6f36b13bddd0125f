// The once-a-second flow step of the fluid networks.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "profiler/Profiler.h"

#include <algorithm>

namespace torvo {

namespace {


// The shared flow clock: every logic flows once in each period, on the same boundary. The first
// logic to find the period over starts the next one; the others still flow in the period they
// have not flowed in yet.
struct FlowClock {
  uint64_t end = 0;
  // Counts finished periods; a logic compares it with the epoch it last flowed in.
  uint64_t epoch = 0;
  bool started = false;

  uint64_t current() {
    const uint64_t now = GetGameTicks();
    // `end` is at most one period past the tick that set it, so a larger gap means time ran
    // backwards. With a period of 60 and `end` at 1000, tick 930 restarts the period. The epoch
    // stays, so nobody flows early.
    if (!started || now + FluidTransportLogic::FlowPeriod < end) {
      // First use, or the clock was set back (a save loaded): a period from now.
      started = true;
      end = now + FluidTransportLogic::FlowPeriod;
    } else if (now >= end) {
      // Counted from now, not from the old `end`: after a long stall one step runs, and missed
      // periods are not made up.
      end = now + FluidTransportLogic::FlowPeriod;
      ++epoch;
    }
    return epoch;
  }
};

FlowClock& flowClock() {
  static FlowClock clock;
  return clock;
}

}  // namespace

// ---- the flow step -----------------------------------------------------------------------------

void FluidTransportLogic::updateFixed(const FrameTime&) {
  guarded("Fluid transport step", [&] {
    const uint64_t epoch = flowClock().current();
    // A logic's first call only joins the clock: it first flows at the next boundary.
    if (flowedEpoch_ == NotStarted) flowedEpoch_ = epoch;
    if (flowedEpoch_ == epoch) return;
    // Set before the work, so a step that throws is not run again in the same epoch.
    flowedEpoch_ = epoch;
    profiler::Zone zone("Fluid Fixed Update");
    flow();
    // After the flow, so what the inputs just received reaches the machine's tank in this step and
    // can leave it in the next.
    transfer();
  });
}

void FluidTransportLogic::flow() {
  for (uint32_t i = 0; i < networkCount; ++i) {
    if (networks[i].active) flowNetwork(networks[i]);
  }
}

// Works in three passes: `amount` is loaded with what each node can still give, take or let
// through, the paths draw it down, and what is left is written back to the machines.
void FluidTransportLogic::flowNetwork(FluidNetwork& network) {
  for (FluidNode& node : network.nodes) {
    const uint32_t machine = grid_->get(node.position).entity;
    // Stays zero when the machine or its port is not found, which blocks every path through the
    // node.
    node.amount = 0;
    if (node.type == TransportTileType::FluidSource) {
      const auto* source = EntityManager::instance().find<FluidSourceComponent>(machine);
      if (source == nullptr) continue;
      if (node.port < FluidPorts) {
        node.capacity = source->outputs[node.port].capacity;
        node.amount = source->outputs[node.port].quantity;
      } else {
        node.capacity = source->capacity;
        node.amount = source->quantity;
      }
    } else if (node.type == TransportTileType::FluidSink) {
      const auto* sink = EntityManager::instance().find<FluidSinkComponent>(machine);
      // An input that matched no port takes nothing.
      if (sink == nullptr || node.port >= FluidPorts) continue;
      const FluidIO& input = sink->inputs[node.port];
      node.capacity = input.capacity;
      node.amount = input.capacity > input.quantity ? static_cast<uint16_t>(input.capacity - input.quantity) : 0;
    } else {
      // The capacity is a budget for the step, shared by all paths through this node.
      node.amount = node.capacity;
    }
  }
  // Greedy, in list order, nearest first. With 100 in a source, a pipe of 60 and sinks with room
  // for 40 and 50, the first path carries 40 and the second the 20 the pipe has left.
  for (const FluidPath& path : network.paths) {
    uint16_t carried = 0xFFFF;
    for (uint16_t index : path.nodes) {
      if (index >= network.nodes.size()) {
        // One stale index cancels the whole path; nothing has been subtracted yet.
        carried = 0;
        break;
      }
      carried = std::min(carried, network.nodes[index].amount);
      if (carried == 0) break;
    }
    // An empty path would still hold the starting 0xFFFF.
    if (carried == 0 || path.nodes.empty()) continue;
    for (uint16_t index : path.nodes) network.nodes[index].amount = static_cast<uint16_t>(network.nodes[index].amount - carried);
  }
  for (const FluidNode& node : network.nodes) {
    const uint32_t machine = grid_->get(node.position).entity;
    if (node.type == TransportTileType::FluidSource) {
      auto* source = EntityManager::instance().find<FluidSourceComponent>(machine);
      if (source == nullptr) continue;
      if (node.port < FluidPorts) {
        FluidIO& output = source->outputs[node.port];
        // What left in this step, so it must be computed before `setQuantity`.
        output.demand = static_cast<uint16_t>(output.quantity - node.amount);
        source->setQuantity(node.port, node.amount);
      } else {
        source->demand = static_cast<uint16_t>(source->quantity - node.amount);
        source->setQuantity(node.amount);
      }
    } else if (node.type == TransportTileType::FluidSink && node.port < FluidPorts) {
      auto* sink = EntityManager::instance().find<FluidSinkComponent>(machine);
      if (sink == nullptr) continue;
      FluidIO& input = sink->inputs[node.port];
      const uint16_t room = input.capacity > input.quantity ? static_cast<uint16_t>(input.capacity - input.quantity) : 0;
      // With capacity 100 and quantity 70 the room was 30; if 10 is left, 20 arrived and the
      // quantity becomes 90.
      input.demand = static_cast<uint16_t>(room - node.amount);
      sink->setQuantity(node.port, static_cast<uint16_t>(input.capacity - node.amount));
    }
  }
}

void FluidTransportLogic::transfer() {
  for (uint32_t machine : transferring) {
    const Entity* owner = EntityManager::instance().get(machine);
    auto* sink = owner != nullptr ? owner->find<FluidSinkComponent>() : nullptr;
    auto* source = owner != nullptr ? owner->find<FluidSourceComponent>() : nullptr;
    if (sink == nullptr || source == nullptr) continue;
    uint16_t tank = source->quantity;
    // Earlier inputs fill the tank first. With 20 of room and inputs of 15 and 10, the second
    // gives 5 and keeps 5.
    for (FluidIO& input : sink->inputs) {
      if (input.quantity == 0) continue;
      const uint16_t room = source->capacity > tank ? static_cast<uint16_t>(source->capacity - tank) : 0;
      const uint16_t given = std::min(input.quantity, room);
      input.quantity = static_cast<uint16_t>(input.quantity - given);
      tank = static_cast<uint16_t>(tank + given);
    }
    if (tank != source->quantity) source->setQuantity(tank);
  }
}

}  // namespace torvo
