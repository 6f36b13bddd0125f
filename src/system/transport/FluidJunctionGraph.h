#pragma once

// The cells of a fluid network's cell graph that are not inside a run of plain pipe, each with one
// step per neighbour in the cell's own order: to the neighbour itself, or along the run it starts
// to the cell at the run's far end, with the run's length. A grown network is mostly such runs,
// and the searches that build the flow graph walk a run as one step.
//
//   fluid::JunctionGraph graph(cells);           // cells frozen (FluidCellGraph.h)
//   for (uint32_t i = graph.offset[v]; i < graph.offset[v + 1]; ++i) graph.steps[i] ...

#include "system/transport/FluidCellGraph.h"

#include <cstdint>
#include <vector>

namespace torvo::fluid {

class JunctionGraph {
public:
  struct Step {
    uint32_t to;
    uint32_t length;
    uint16_t node;  // of `to`, as `node` and `kind` hold them, for the searches' inner loops
    uint8_t kind;   // of `to`, and the marks of FluidSoleSteps.h
  };

  explicit JunctionGraph(const CellGraph& cells);

  uint32_t size() const { return static_cast<uint32_t>(cellOf.size()); }
  // The junction on a cell of the cell graph, or NoCell inside a run.
  uint32_t vertexOf(uint32_t cell) const { return vertexOf_[cell]; }

  std::vector<uint32_t> cellOf;
  std::vector<uint32_t> offset;  // steps of vertex v: steps[offset[v]] .. steps[offset[v + 1]]
  std::vector<Step> steps;
  std::vector<uint8_t> kind;
  std::vector<uint16_t> node;
  uint32_t longest = 0;  // the longest step

private:
  std::vector<uint32_t> vertexOf_;
};

}  // namespace torvo::fluid
