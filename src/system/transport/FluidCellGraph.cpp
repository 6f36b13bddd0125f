#include "system/transport/FluidCellGraph.h"

#include <algorithm>

namespace torvo::fluid {

CellGraph::CellGraph(const TransportSystem& grid, const FluidTransportLogic& logic, std::vector<uint32_t>& cellOf)
    : grid_(grid), logic_(logic), cellOf_(cellOf) {
  if (cellOf_.size() != grid_.cells.size()) cellOf_.assign(grid_.cells.size(), NoCell);
}

CellGraph::~CellGraph() {
  // The per-grid-cell table is shared between rebuilds: clear only what this one set.
  for (const TileVector& p : position) cellOf_[grid_.indexOf(p)] = NoCell;
}

void CellGraph::reserve(size_t cells) {
  position.reserve(cells);
  node.reserve(cells);
  pipe.reserve(cells);
  first.reserve(cells);
  last.reserve(cells);
  neighbours.reserve(cells * 2);
}

// The order is the edge rule's: a breadth-first search from a node treats a bypass pipe's partner
// first, then the fluid neighbours in the grid's order, and the edges keep the order in which it
// finds their ends. Every search here walks these lists in this order for that reason. The
// neighbours' order is pinned by FluidPathsTest.RandomNetworksMatchTheReferencePathForPath; the
// partner's place before them by no test, as no layout found makes it decide an edge's place (a
// bypass expanded with both its partner and its neighbour behind unvisited is the search's start,
// and the two reach their first ends at different levels).
std::pair<uint32_t, uint32_t> CellGraph::neighboursOf(uint32_t c) {
  if (first[c] == NoCell) {
    const TileVector p = position[c];
    const TransportTile& cell = grid_.get(p);
    const auto begin = static_cast<uint32_t>(neighbours.size());
    if (cell.isPipeBypass()) {
      const ConnectedPipeBypassResult partner = logic_.getConnectedPipeBypass(cell.type, cell.direction, p);
      if (partner.tile.has_value()) neighbours.push_back(cellAt(partner.position));
    }
    grid_.forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile&) {
      if (grid_.isValid(q)) neighbours.push_back(cellAt(q));
    });
    first[c] = begin;
    last[c] = static_cast<uint32_t>(neighbours.size());
  }
  return {first[c], last[c]};
}

void CellGraph::freeze(const std::vector<FluidNode>& nodes) {
  for (uint32_t c = 0; c < size(); ++c) {
    if (pipe[c] != 0 || node[c] != FluidNode::NoNode) neighboursOf(c);
  }
  offset.assign(size() + 1, 0);
  around.clear();
  around.reserve(neighbours.size());
  kind.assign(size(), 0);
  for (uint32_t c = 0; c < size(); ++c) {
    offset[c] = static_cast<uint32_t>(around.size());
    if (first[c] != NoCell) around.insert(around.end(), neighbours.begin() + first[c], neighbours.begin() + last[c]);
    if (pipe[c] != 0) kind[c] |= Pipe;
    if (node[c] != FluidNode::NoNode) kind[c] |= transport::isPipeSimple(nodes[node[c]].type) ? PipeNode : OtherNode;
  }
  offset[size()] = static_cast<uint32_t>(around.size());
}

bool CellGraph::lists(uint32_t c, uint32_t q) const {
  return std::find(around.begin() + offset[c], around.begin() + offset[c + 1], q) != around.begin() + offset[c + 1];
}

}  // namespace torvo::fluid
