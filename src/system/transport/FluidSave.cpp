// The fluid networks' save section. Saves are outside input: every count is checked against the
// bytes left and every index against what it names before anything is replaced.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"

#include <string>

namespace torvo {

// Writes the fluid networks to a stream and reads them back, in one field order the two methods
// must share: network count, freed indices, array size, then each counted network with its pipes,
// its nodes with their edges, and its paths. The load fills local containers through Reader and
// moves them into the members only once the section has been read whole, so a damaged one leaves
// the networks as they were. Positions are tested against the grid, which must therefore be in
// place before deserialize is called.
void FluidTransportLogic::serialize(WriteStream& out) const {
  out.partition();
  out.append(networkCount);
  out.append(static_cast<uint16_t>(freeIndices.size()));
  for (uint16_t index : freeIndices) out.append(index);
  // The array is usually longer than the count, and slots past it carry no record. With 3 networks
  // in an array of 100, this writes 100 and three records follow.
  out.append(static_cast<uint32_t>(networks.size()));
  // Inactive networks are written too: grid cells and freeIndices name a network by its position
  // in the array, so leaving one out would shift those after it.
  for (uint32_t i = 0; i < networkCount; ++i) {
    const FluidNetwork& network = networks[i];
    out.append(static_cast<uint8_t>(network.fluid));
    out.append(static_cast<uint8_t>(network.active));
    out.append(static_cast<uint32_t>(network.pipes.size()));
    // Written as one block but read back one TileVector at a time, so both must come to the same
    // bytes per element.
    out.write(network.pipes.data(), static_cast<uint32_t>(network.pipes.size() * sizeof(TileVector)));
    out.append(static_cast<uint16_t>(network.nodes.size()));
    for (const FluidNode& node : network.nodes) {
      out.append(static_cast<uint8_t>(node.type));
      out.append(node.position);
      out.append(node.amount);
      out.append(node.capacity);
      out.append(static_cast<uint16_t>(node.edges.size()));
      for (const FluidEdge& edge : node.edges) {
        out.append(edge.node);
        out.append(edge.length);
      }
      out.append(node.port);
    }
    out.append(static_cast<uint16_t>(network.paths.size()));
    for (const FluidPath& path : network.paths) {
      out.append(path.distance);
      out.writeEntity(path.sink);
      out.writeEntity(path.source);
      out.append(static_cast<uint16_t>(path.nodes.size()));
      out.write(path.nodes.data(), static_cast<uint32_t>(path.nodes.size() * sizeof(uint16_t)));
    }
  }
  out.merge();
}

namespace {

// Reads the section's values, failing at the first one that does not fit.
class Reader {
public:
  explicit Reader(ReadStream& in) : in_(in) {}

  // On failure `into` has still been assigned, so callers must leave without using it.
  template <class T>
  bool value(T& into) {
    into = in_.read<T>();
    return !in_.failed();
  }
  // A count of elements of `size` bytes each that the rest of the data can hold.
  bool fits(uint64_t count, uint64_t size) const { return count * size <= in_.remaining(); }
  ReadStream& stream() { return in_; }

private:
  // A reference, so reads through Reader and the direct readEntity calls in deserialize advance
  // the same stream.
  ReadStream& in_;
};

}  // namespace

bool FluidTransportLogic::deserialize(ReadStream& in) {
  in.partition();
  Reader read(in);
  std::string fault;
  uint16_t count = 0;
  uint16_t freeCount = 0;
  uint32_t size = 0;
  std::deque<uint16_t> freed;
  std::vector<FluidNetwork> loaded;
  // A lambda, so that each failure can return at once while the merge and the log line below still
  // run. An empty `fault` stands for data that ran out.
  auto load = [&]() -> bool {
    if (!read.value(count) || !read.value(freeCount) || !read.fits(freeCount, 2)) return false;
    if (count > MaxNetworks) return (fault = "network count " + std::to_string(count)), false;
    for (uint32_t i = 0; i < freeCount; ++i) {
      uint16_t index = 0;
      if (!read.value(index)) return false;
      if (index >= count) return (fault = "free network index " + std::to_string(index)), false;
      freed.push_back(index);
    }
    if (!read.value(size)) return false;
    // The spare slots have no bytes behind them, so `fits` cannot test this number; the fixed
    // bound is what limits the resize further down.
    if (size < count || size > MaxNetworks + 1) return (fault = "network array size " + std::to_string(size)), false;
    loaded.resize(count);
    for (FluidNetwork& network : loaded) {
      uint8_t fluid = 0;
      uint8_t active = 0;
      uint32_t pipes = 0;
      uint16_t nodes = 0;
      if (!read.value(fluid) || !read.value(active) || !read.value(pipes)) return false;
      network.fluid = static_cast<FluidType>(fluid);
      network.active = active != 0;
      // Tested before the resize, so a huge count fails here instead of allocating. The product is
      // taken in 64 bits and cannot wrap for a 32-bit count.
      if (!read.fits(pipes, sizeof(TileVector))) return (fault = "pipe count " + std::to_string(pipes)), false;
      network.pipes.resize(pipes);
      for (TileVector& p : network.pipes) {
        if (!read.value(p)) return false;
        if (!grid_->isValid(p)) return (fault = "pipe outside the grid"), false;
      }
      if (!read.value(nodes) || !read.fits(nodes, 16)) return false;
      network.nodes.resize(nodes);
      for (FluidNode& node : network.nodes) {
        uint8_t type = 0;
        uint16_t edges = 0;
        if (!read.value(type) || !read.value(node.position) || !read.value(node.amount) || !read.value(node.capacity) ||
            !read.value(edges) || !read.fits(edges, 4)) {
          return false;
        }
        node.type = static_cast<TransportTileType>(type);
        if (!grid_->isValid(node.position)) return (fault = "node outside the grid"), false;
        node.edges.resize(edges);
        for (FluidEdge& edge : node.edges) {
          if (!read.value(edge.node) || !read.value(edge.length)) return false;
          // Compared with the node count, not with the nodes read so far, since an edge may point
          // forward: of 5 nodes, node 0 may name node 4, but not 5. The path searches index by
          // this value unchecked.
          if (edge.node >= nodes) return (fault = "edge to node " + std::to_string(edge.node)), false;
        }
        if (!read.value(node.port)) return false;
        if (node.port >= FluidPorts && node.port != NoPort) return (fault = "port " + std::to_string(node.port)), false;
      }
      uint16_t paths = 0;
      if (!read.value(paths) || !read.fits(paths, 14)) return false;
      network.paths.resize(paths);
      for (FluidPath& path : network.paths) {
        uint16_t length = 0;
        if (!read.value(path.distance)) return false;
        path.sink = in.readEntity();
        path.source = in.readEntity();
        if (in.failed() || !read.value(length) || !read.fits(length, 2)) return false;
        path.nodes.resize(length);
        for (uint16_t& node : path.nodes) {
          if (!read.value(node)) return false;
          if (node >= nodes) return (fault = "path node " + std::to_string(node)), false;
        }
      }
    }
    return true;
  };
  const bool whole = load();
  in.merge();
  if (!whole) {
    LOG_FAIL << "Damaged fluid network section" << (fault.empty() ? std::string(": it ends early") : ": " + fault)
             << ", not loaded";
    return false;
  }
  networkCount = count;
  freeIndices = std::move(freed);
  // Adds the empty slots back: count 3 and size 100 give 97 of them.
  loaded.resize(std::max<size_t>(size, loaded.size()));
  networks = std::move(loaded);
  // Grid cells naming networks this section does not hold would point at nothing.
  for (TransportTile& cell : grid_->cells) {
    if (cell.hasNetwork() && cell.network >= networkCount) cell.network = NoNetwork;
  }
  return true;
}

}  // namespace torvo
