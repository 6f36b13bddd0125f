#include "system/transport/FluidSoleSteps.h"

namespace torvo::fluid {

// A search from a sink takes a junction's steps only when it walks from that junction: from a node
// once the node is settled, from plain pipe once the junction's state is taken at its best level
// (one state per kind of node set out from). A node reached by exactly one step, from a junction
// walked at most once per search, is reached exactly once, and that one time brings its shortest
// distance and its predecessor, since every way to it passes that step. The junctions walked at
// most once are the Pipe and LargePipe nodes (every walk ends at them, so only their own walk
// takes their steps) and the plain pipe that no walk from a port or bypass node reaches (only
// walks set out from Pipe and LargePipe nodes cross it, under one state).
//
// A `Leaf` is such a node reached from a Pipe or LargePipe node whose own steps all lead back to
// that node (a machine's port at the end of a pipe, typically): whatever it reaches is its node,
// which it reached from, so it need not walk, except when it is the sink.
//
// Pinned by FluidPathsTest.ANodeWithTwoWaysInTakesTheShorterThoughTheLongerIsWalkedFirst: a node
// with a second way in, marked as if it had one, would take the longer way walked first. That a
// leaf need not walk is pinned by every FluidPathsTest case: a port at a pipe's end is a leaf, and
// most machines of the random fields are such ports.
void markSoleSteps(JunctionGraph& graph) {
  const uint32_t size = graph.size();
  const std::vector<uint32_t>& offset = graph.offset;
  std::vector<JunctionGraph::Step>& steps = graph.steps;
  std::vector<uint32_t> into(size, 0);
  std::vector<uint32_t> from(size, NoCell);
  for (uint32_t v = 0; v < size; ++v) {
    for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
      ++into[steps[i].to];
      from[steps[i].to] = v;
    }
  }
  // Junctions a walk from a port or bypass node reaches through pipe.
  std::vector<uint8_t> portSide(size, 0);
  std::vector<uint32_t> open;
  auto reach = [&](uint32_t v) {
    for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
      const uint32_t w = steps[i].to;
      if (portSide[w] != 0 || (graph.kind[w] & Pipe) == 0 || (graph.kind[w] & PipeNode) != 0) continue;
      portSide[w] = 1;
      open.push_back(w);
    }
  };
  for (uint32_t v = 0; v < size; ++v) {
    if ((graph.kind[v] & OtherNode) != 0) reach(v);
  }
  while (!open.empty()) {
    const uint32_t v = open.back();
    open.pop_back();
    reach(v);
  }
  std::vector<uint8_t> mark(size, 0);
  auto markSole = [&](uint32_t x) {
    const uint32_t u = from[x];
    if (graph.node[x] == FluidNode::NoNode || into[x] != 1 || u == x) return;
    const bool fromPipeNode = (graph.kind[u] & PipeNode) != 0;
    if (!fromPipeNode && (graph.kind[u] != Pipe || portSide[u] != 0)) return;
    bool back = fromPipeNode;
    for (uint32_t i = offset[x]; i < offset[x + 1]; ++i) back = back && steps[i].to == u;
    mark[x] = back ? Sole | Leaf : Sole;
  };
  for (uint32_t x = 0; x < size; ++x) markSole(x);

  // A leaf y walks only as the sink, and then every way on from it passes its node x first: x is
  // reached from y before anything else can reach it. So y's steps are not ways into x that a
  // search can take in a race with others, and when one way in is left, x is settled from it like
  // any node with one way in (the pipe's end beside a machine's port: the way from the pipe).
  // When y is the sink, its step settles x instead: all of y's steps lead to x and are as long as
  // each other, since a second run between them would give y a second way in.
  // Pinned by FluidPathsTest.ANodeWithTwoWaysInTakesTheShorterThoughTheLongerIsWalkedFirst (the
  // source's port is a leaf of a node with two more ways in: only its own step may be discounted),
  // FluidPathsTest.LayoutsOfSingleRulesMatchTheReference ("comb of equal branches": every tooth ends
  // in a pipe node beside a port) and FluidPathsTest.RandomNetworksMatchTheReferencePathForPath.
  std::vector<uint8_t> recount(size, 0);
  for (uint32_t y = 0; y < size; ++y) {
    if (mark[y] != (Sole | Leaf)) continue;
    const uint32_t x = from[y];
    if (mark[x] != 0 || into[x] <= 1) continue;
    into[x] -= offset[y + 1] - offset[y];
    recount[x] = 1;
  }
  // The one way in that is left.
  for (uint32_t v = 0; v < size; ++v) {
    const bool leaf = mark[v] == (Sole | Leaf);
    for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
      const uint32_t x = steps[i].to;
      if (recount[x] != 0 && !(leaf && from[v] == x)) from[x] = v;
    }
  }
  for (uint32_t x = 0; x < size; ++x) {
    if (recount[x] != 0) markSole(x);
  }
  for (JunctionGraph::Step& step : steps) step.kind |= mark[step.to];
}

}  // namespace torvo::fluid
