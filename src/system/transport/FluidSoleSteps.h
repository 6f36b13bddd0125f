#pragma once

// Marks on the steps of a junction graph that let the sink search (FluidSinkSearch.h) settle a
// node the moment a step reaches it, rather than queue it: a step marked `Sole` is the only way a
// search from any sink can reach its node, and a step also marked `Leaf` reaches a node through
// which nothing else is reached.
//
//   fluid::markSoleSteps(graph);   // once per rebuild, before the sink searches

#include "system/transport/FluidJunctionGraph.h"

namespace torvo::fluid {

void markSoleSteps(JunctionGraph& graph);

}  // namespace torvo::fluid
