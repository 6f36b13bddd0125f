#pragma once

// The flow graph of a fluid network computed the plain way its rules read: nodes by walking the
// pipes, edges by a breadth-first search over cells from every node, and per sink a shortest-path
// search that takes the entry of smallest distance from a list in node order (the earliest on
// ties) and relaxes its edges. The engine computes the same graph another way; the fluid tests
// compare the two node for node and path for path, and the transport benchmark times this one
// beside the engine's.

#include "system/transport/FluidTransportLogic.h"

#include <vector>

namespace torvo::test {

struct FluidGraphCopy {
  std::vector<FluidNode> nodes;
  std::vector<FluidPath> paths;
};

FluidGraphCopy referenceFluidGraph(const TransportSystem& grid, const FluidTransportLogic& logic, const FluidNetwork& network);

}  // namespace torvo::test
