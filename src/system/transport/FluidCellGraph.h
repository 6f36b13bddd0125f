#pragma once

// The grid cells a rebuild of one fluid network touches, numbered in the order they are first seen,
// with their fluid neighbours listed in the order the edge rule walks them. The junction graph
// (FluidJunctionGraph.h) is built from it.
//
//   fluid::CellGraph cells(grid, logic, cellOf);
//   const uint32_t c = cells.cellAt(p);   // numbered on first sight
//   cells.node[c] = index;                // the flow node on it, when it is one
//   cells.freeze(network.nodes);          // neighbours listed and packed: `around`, `offset`, `kind`

#include "base/math/Vector.h"
#include "system/transport/FluidTransportLogic.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace torvo::fluid {

inline constexpr uint32_t NoCell = 0xFFFFFFFF;

// What a cell (or junction) is to the searches; a step into it carries the same bits.
inline constexpr uint8_t Pipe = 1;       // fluid passes through (types 4-7)
inline constexpr uint8_t PipeNode = 2;   // a node on a Pipe or LargePipe
inline constexpr uint8_t OtherNode = 4;  // a node on a port or bypass pipe
inline constexpr uint8_t Sole = 8;       // (on a step) the one way into a node: FluidSoleSteps.h
inline constexpr uint8_t Leaf = 16;      // (on a step) into a node nothing is reached through

class CellGraph {
public:
  // `cellOf`: per grid cell, its number here or NoCell; shared between rebuilds, and left all
  // NoCell again when this graph goes.
  CellGraph(const TransportSystem& grid, const FluidTransportLogic& logic, std::vector<uint32_t>& cellOf);
  ~CellGraph();
  CellGraph(const CellGraph&) = delete;
  CellGraph& operator=(const CellGraph&) = delete;

  uint32_t size() const { return static_cast<uint32_t>(position.size()); }
  // Room for about `cells` cells and their neighbours.
  void reserve(size_t cells);

  // The number of a valid grid cell, numbering it on first sight.
  uint32_t cellAt(const TileVector& p) {
    uint32_t& slot = cellOf_[grid_.indexOf(p)];
    if (slot == NoCell) {
      slot = size();
      position.push_back(p);
      node.push_back(FluidNode::NoNode);
      pipe.push_back(grid_.get(p).isPipe());
      first.push_back(NoCell);
      last.push_back(NoCell);
    }
    return slot;
  }

  // The cell's neighbours, listed on the first call: [begin, end) into `neighbours`.
  std::pair<uint32_t, uint32_t> neighboursOf(uint32_t c);

  // Lists the neighbours of every pipe and node cell reachable from the ones numbered so far, then
  // packs them for the searches: `around[offset[c]] .. around[offset[c + 1]]`, and per cell its
  // `kind`. Cells no search expands (ports that are not nodes, other fluids) keep no neighbours.
  void freeze(const std::vector<FluidNode>& nodes);

  // Whether cell `c` lists `q` (after `freeze`).
  bool lists(uint32_t c, uint32_t q) const;

  std::vector<TileVector> position;
  std::vector<uint16_t> node;  // the flow node on the cell
  std::vector<uint8_t> pipe;
  std::vector<uint32_t> first;
  std::vector<uint32_t> last;
  std::vector<uint32_t> neighbours;
  std::vector<uint32_t> offset;
  std::vector<uint32_t> around;
  std::vector<uint8_t> kind;

private:
  const TransportSystem& grid_;
  const FluidTransportLogic& logic_;
  std::vector<uint32_t>& cellOf_;
};

}  // namespace torvo::fluid
