// The flow graph of a fluid network: nodes where the pipe kind changes and the ports, edges through
// plain pipe, and the shortest paths from every source to every sink.
//
// Both searches run over a junction graph rather than the grid: a run of plain pipe (cells with
// exactly two neighbours, each listing the other, and no node) is one step of its length between
// the cells at its ends. A grown network asks for hundreds of searches per edit, and most of its
// cells are such runs.
//
// The edges keep the order a breadth-first search over cells finds them in. That order is, level
// by level, the order of the search's queue, and a cell inside a run keeps its place in the queue
// from level to level, since it hands its place to its one successor. So the search keeps the
// queue as an ordered list of the runs in flight, each labelled with a number that orders it, and
// a junction reached takes its place in the list for its own runs. Nothing inside a run can change
// the outcome: a run entered from both ends meets itself halfway, and its far end was then already
// reached from the other side.
//
// The paths do not relax the node edges: a pipe run joining n nodes gives n² edges, so each sink's
// search walks the junction graph instead and keeps at each junction the best node it came from.
// That finds every node's distance and, on ties, the same predecessor as relaxing the edges in
// (distance, node index) order: the node settled first among those giving the shortest distance.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <queue>
#include <span>

namespace torvo {

namespace {

uint8_t portAt(const FluidPortArray& ports, const TileVector& position) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].position == position) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

constexpr uint32_t NoCell = 0xFFFFFFFF;

// The cells the searches touch, numbered in the order they are first seen. A cell's neighbours
// are listed when it is first expanded: a bypass pipe's partner first, then the fluid neighbours.
class CellGraph {
public:
  CellGraph(const TransportSystem& grid, const FluidTransportLogic& logic, std::vector<uint32_t>& cellOf)
      : grid_(grid), logic_(logic), cellOf_(cellOf) {
    if (cellOf_.size() != grid_.cells.size()) cellOf_.assign(grid_.cells.size(), NoCell);
  }
  ~CellGraph() {
    // The per-grid-cell table is shared between rebuilds: clear only what this one set.
    for (const TileVector& p : position) cellOf_[grid_.indexOf(p)] = NoCell;
  }
  CellGraph(const CellGraph&) = delete;
  CellGraph& operator=(const CellGraph&) = delete;

  uint32_t size() const { return static_cast<uint32_t>(position.size()); }

  // Room for about `cells` cells and their neighbours.
  void reserve(size_t cells) {
    position.reserve(cells);
    node.reserve(cells);
    pipe.reserve(cells);
    first.reserve(cells);
    last.reserve(cells);
    neighbours.reserve(cells * 2);
  }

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

  // [begin, end) into `neighbours`.
  std::pair<uint32_t, uint32_t> neighboursOf(uint32_t c) {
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

  // Lists the neighbours of every pipe and node cell reachable from the ones numbered so far, then
  // packs them for the searches: `around[offset[c]] .. around[offset[c + 1]]`, and per cell its
  // `kind`. Cells no search expands (ports that are not nodes, other fluids) keep no neighbours.
  void freeze(const std::vector<FluidNode>& nodes) {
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

  bool lists(uint32_t c, uint32_t q) const {
    return std::find(around.begin() + offset[c], around.begin() + offset[c + 1], q) != around.begin() + offset[c + 1];
  }

  static constexpr uint8_t Pipe = 1;       // fluid passes through (types 4-7)
  static constexpr uint8_t PipeNode = 2;   // a node on a Pipe or LargePipe
  static constexpr uint8_t OtherNode = 4;  // a node on a port or bypass pipe
  static constexpr uint8_t Sole = 8;       // (on a step) the one step into a node, see `markSoleSteps`
  static constexpr uint8_t Leaf = 16;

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

// The cells that are not inside a run of plain pipe, with a step per neighbour in the cell's own
// order: to the neighbour itself, or along the run it starts to the cell at the run's far end.
class JunctionGraph {
public:
  struct Step {
    uint32_t to;
    uint32_t length;
    uint16_t node;  // of `to`, as `node` and `kind` hold them, for the searches' inner loops
    uint8_t kind;
  };

  explicit JunctionGraph(const CellGraph& cells) {
    const uint32_t n = cells.size();
    // Distinct listers per cell (capped at 3: only "exactly two" matters).
    std::vector<uint8_t> listers(n, 0);
    for (uint32_t c = 0; c < n; ++c) {
      for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
        const uint32_t q = cells.around[i];
        if (std::find(cells.around.begin() + cells.offset[c], cells.around.begin() + i, q) != cells.around.begin() + i) continue;
        if (listers[q] < 3) ++listers[q];
      }
    }
    vertexOf_.assign(n, NoCell);
    for (uint32_t c = 0; c < n; ++c) {
      if (!insideRun(cells, c, listers[c])) {
        vertexOf_[c] = static_cast<uint32_t>(cellOf.size());
        cellOf.push_back(c);
      }
    }
    offset.reserve(cellOf.size() + 1);
    kind.reserve(cellOf.size());
    node.reserve(cellOf.size());
    for (const uint32_t c : cellOf) {
      offset.push_back(static_cast<uint32_t>(steps.size()));
      kind.push_back(cells.kind[c]);
      node.push_back(cells.node[c]);
      for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
        uint32_t previous = c;
        uint32_t at = cells.around[i];
        uint32_t length = 1;
        while (vertexOf_[at] == NoCell && length <= n) {
          const uint32_t* next = cells.around.data() + cells.offset[at];
          const uint32_t ahead = next[0] != previous ? next[0] : next[1] != previous ? next[1] : next[2];
          previous = at;
          at = ahead;
          ++length;
        }
        steps.push_back({vertexOf_[at], length, cells.node[at], cells.kind[at]});
        longest = std::max(longest, length);
      }
    }
    offset.push_back(static_cast<uint32_t>(steps.size()));
    markSoleSteps();
  }

  uint32_t size() const { return static_cast<uint32_t>(cellOf.size()); }
  uint32_t vertexOf(uint32_t cell) const { return vertexOf_[cell]; }

  std::vector<uint32_t> cellOf;
  std::vector<uint32_t> offset;  // steps of vertex v: steps[offset[v]] .. steps[offset[v + 1]]
  std::vector<Step> steps;
  std::vector<uint8_t> kind;
  std::vector<uint16_t> node;
  uint32_t longest = 0;

private:
  // Marks the steps that are the only way into a node and leave a junction a path search walks
  // at most once: a Pipe or LargePipe node (walked from once it is settled), or plain pipe that
  // no port or bypass node reaches (walked only as set out from Pipe or LargePipe nodes). Such a
  // step brings the node its one and final distance. A `Leaf` is such a node reached from a Pipe
  // or LargePipe node whose own steps lead only back there (a machine's port at the end of a
  // pipe, typically): nothing is reached through it.
  void markSoleSteps() {
    std::vector<uint32_t> into(size(), 0);
    std::vector<uint32_t> from(size(), NoCell);
    for (uint32_t v = 0; v < size(); ++v) {
      for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
        ++into[steps[i].to];
        from[steps[i].to] = v;
      }
    }
    // Junctions a walk from a port or bypass node reaches through pipe.
    std::vector<uint8_t> portSide(size(), 0);
    std::vector<uint32_t> open;
    auto reach = [&](uint32_t v) {
      for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
        const uint32_t w = steps[i].to;
        if (portSide[w] != 0 || (kind[w] & CellGraph::Pipe) == 0 || (kind[w] & CellGraph::PipeNode) != 0) continue;
        portSide[w] = 1;
        open.push_back(w);
      }
    };
    for (uint32_t v = 0; v < size(); ++v) {
      if ((kind[v] & CellGraph::OtherNode) != 0) reach(v);
    }
    while (!open.empty()) {
      const uint32_t v = open.back();
      open.pop_back();
      reach(v);
    }
    std::vector<uint8_t> mark(size(), 0);
    auto markSole = [&](uint32_t x) {
      const uint32_t u = from[x];
      if (node[x] == FluidNode::NoNode || into[x] != 1 || u == x) return;
      const bool fromPipeNode = (kind[u] & CellGraph::PipeNode) != 0;
      if (!fromPipeNode && (kind[u] != CellGraph::Pipe || portSide[u] != 0)) return;
      bool back = fromPipeNode;
      for (uint32_t i = offset[x]; i < offset[x + 1]; ++i) back = back && steps[i].to == u;
      mark[x] = back ? CellGraph::Sole | CellGraph::Leaf : CellGraph::Sole;
    };
    for (uint32_t x = 0; x < size(); ++x) markSole(x);
    // A leaf walks only when it is the sink, and then reaches its node before anything else can:
    // every way on from it passes that node. So its steps do not count as ways into the node,
    // which may then have one way in left (a pipe's end at a machine: the way from the pipe).
    std::vector<uint8_t> recount(size(), 0);
    for (uint32_t y = 0; y < size(); ++y) {
      if (mark[y] != (CellGraph::Sole | CellGraph::Leaf)) continue;
      const uint32_t x = from[y];
      if (mark[x] != 0 || into[x] <= 1) continue;
      into[x] -= offset[y + 1] - offset[y];
      recount[x] = 1;
    }
    // The one way in that is left.
    for (uint32_t v = 0; v < size(); ++v) {
      const bool leaf = mark[v] == (CellGraph::Sole | CellGraph::Leaf);
      for (uint32_t i = offset[v]; i < offset[v + 1]; ++i) {
        const uint32_t x = steps[i].to;
        if (recount[x] != 0 && !(leaf && from[v] == x)) from[x] = v;
      }
    }
    for (uint32_t x = 0; x < size(); ++x) {
      if (recount[x] != 0) markSole(x);
    }
    for (Step& step : steps) step.kind |= mark[step.to];
  }

  // A plain pipe cell, no node, whose neighbours are two other cells that both list it and are
  // the only cells that do: a search can enter it only from one side and leave by the other.
  static bool insideRun(const CellGraph& cells, uint32_t c, uint8_t listers) {
    if (cells.kind[c] != CellGraph::Pipe || listers != 2) return false;
    uint32_t a = NoCell;
    uint32_t b = NoCell;
    for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
      const uint32_t q = cells.around[i];
      if (q == c) return false;
      if (a == NoCell || q == a) {
        a = q;
      } else if (b == NoCell || q == b) {
        b = q;
      } else {
        return false;
      }
    }
    // Duplicates beyond the first two entries would hide the way on from the step above.
    if (b == NoCell || cells.offset[c + 1] - cells.offset[c] > 3) return false;
    return cells.lists(a, c) && cells.lists(b, c);
  }

  std::vector<uint32_t> vertexOf_;
};

// Entries by level, taken in level order, for searches that push at the level being taken or
// beyond: a ring of lists, one per level, over the next `span` levels at least, and a heap for
// the entries pushed further ahead. A mask of the lists holding entries skips
// the empty levels between junctions at once.
template <class Entry>
class LevelQueue {
public:
  explicit LevelQueue(uint32_t span)
      : lists_(std::max<size_t>(64, std::bit_ceil(size_t{span} + 1))), mask_(static_cast<uint32_t>(lists_.size() - 1)) {}

  void reset() {
    if (pending_ > far_.size()) {
      for (const uint32_t list : used_) lists_[list].clear();
    }
    used_.clear();
    far_.clear();
    held_ = 0;
    pending_ = 0;
    level_ = 0;
  }
  bool empty() const { return pending_ == 0; }
  void push(uint32_t level, const Entry& entry) {
    ++pending_;
    if (level - level_ > mask_) {
      far_.push_back({level, entry});
      std::push_heap(far_.begin(), far_.end(), Later{});
      return;
    }
    list(level).push_back(entry);
  }
  // Moves the entries of the nearest level holding any into `out` (not empty) and returns it.
  uint32_t take(std::vector<Entry>& out) {
    if (pending_ == far_.size()) level_ = far_.front().level;
    // Entries come into the ring before the ring's levels pass theirs.
    while (!far_.empty() && far_.front().level - level_ <= mask_) {
      const Far next = far_.front();
      std::pop_heap(far_.begin(), far_.end(), Later{});
      far_.pop_back();
      list(next.level).push_back(next.entry);
    }
    if (lists_.size() == 64) {
      level_ += static_cast<uint32_t>(std::countr_zero(std::rotr(held_, static_cast<int>(level_ & 63))));
    } else {
      while (lists_[level_ & mask_].empty()) ++level_;
    }
    std::vector<Entry>& list = lists_[level_ & mask_];
    held_ &= ~(uint64_t{1} << (level_ & 63));
    out.clear();
    out.swap(list);
    pending_ -= out.size();
    return level_;
  }
  template <class Visit>
  void forEach(Visit&& visit) {
    for (std::vector<Entry>& list : lists_) {
      for (Entry& entry : list) visit(entry);
    }
    for (Far& far : far_) visit(far.entry);
  }

private:
  struct Far {
    uint32_t level;
    Entry entry;
  };

  std::vector<Entry>& list(uint32_t level) {
    std::vector<Entry>& list = lists_[level & mask_];
    if (list.empty()) used_.push_back(level & mask_);
    held_ |= uint64_t{1} << (level & 63);
    return list;
  }
  struct Later {
    bool operator()(const Far& a, const Far& b) const { return a.level > b.level; }
  };

  std::vector<std::vector<Entry>> lists_;
  uint32_t mask_;
  std::vector<uint32_t> used_;  // lists filled since the last reset, to clear only those
  std::vector<Far> far_;        // a heap, nearest first
  uint64_t held_ = 0;     // with 64 lists: bit l set while list l holds entries
  size_t pending_ = 0;
  uint32_t level_ = 0;
};

// A node's edges, in the order a breadth-first search over cells from the node finds them.
//
// The queue of that search is, at each level, a list of entries in order, each standing for one
// cell: a run in flight or a junction just reached. An entry arriving at a junction visits it; a
// junction that passes fluid on hands the entry's place to one entry per step, in the junction's
// order. Entries arriving at the same level go in list order. Each entry holds a range of labels
// that orders it; its successors split the range (one that ends the search needs a single
// label), and when one is too small to split, every pending entry gets an equal share again.
class EdgeSearch {
public:
  explicit EdgeSearch(const JunctionGraph& graph) : graph_(graph), seen_(graph.size(), 0), queue_(graph.longest) {}

  // The edges of the node on vertex `start`, ending at nodes of `ends`; whether one is too long
  // for its length field.
  bool run(uint32_t start, uint8_t ends, std::vector<FluidEdge>& edges) {
    search_ += 1;
    ends_ = ends;
    queue_.reset();
    bool tooLong = false;
    seen_[start] = search_;
    batch_.assign(1, {0, std::numeric_limits<uint64_t>::max(), start, FluidNode::NoNode});
    expand(0, 0);
    while (!queue_.empty()) {
      const uint32_t level = queue_.take(batch_);
      // Few entries arrive at once.
      for (size_t i = 1; i < batch_.size(); ++i) {
        for (size_t j = i; j > 0 && batch_[j].low < batch_[j - 1].low; --j) std::swap(batch_[j], batch_[j - 1]);
      }
      for (size_t i = 0; i < batch_.size(); ++i) {
        const Entry& entry = batch_[i];
        if (seen_[entry.at] == search_) continue;
        seen_[entry.at] = search_;
        if (entry.node != FluidNode::NoNode) {
          edges.push_back({entry.node, static_cast<uint16_t>(std::min<uint32_t>(level, 0xFFFF))});
          tooLong = tooLong || level >= 0xFFFF;
        } else {
          expand(i, level);
        }
      }
    }
    return tooLong;
  }

private:
  struct Entry {
    uint64_t low;  // labels [low, low + size)
    uint64_t size;
    uint32_t at;    // the junction it arrives at
    uint16_t node;  // the node there when it ends an edge, else none
  };

  // A cell lists at most its bypass partner and four neighbours.
  static constexpr uint32_t MaxSteps = 8;

  // Where a step leads: nowhere new (0), to the end of an edge (1), or on (2). Cells that neither
  // end an edge nor pass fluid on (ports of other machines) are dropped on arrival, as if visited.
  uint32_t leads(const JunctionGraph::Step& step) const {
    if (seen_[step.to] == search_) return 0;
    if ((step.kind & ends_) != 0) return 1;
    return (step.kind & CellGraph::Pipe) != 0 ? 2 : 0;
  }

  // Hands the place of entry `i` of the batch, which reached its junction at `level`, to the
  // junction's steps, leaving out steps to junctions already visited (they could only arrive
  // where the search has been).
  void expand(size_t i, uint32_t level) {
    const uint32_t v = batch_[i].at;
    const uint32_t begin = graph_.offset[v];
    const uint32_t count = std::min<uint32_t>(graph_.offset[v + 1] - begin, MaxSteps);
    uint32_t way[MaxSteps];
    uint64_t ending = 0;
    uint32_t going = 0;
    for (uint32_t s = 0; s < count; ++s) {
      way[s] = leads(graph_.steps[begin + s]);
      ending += way[s] == 1 ? 1 : 0;
      going += way[s] == 2 ? 1 : 0;
    }
    if (ending + going == 0) return;
    // The successors that go on share what the ends leave, a power of two each.
    const auto shift = static_cast<uint32_t>(going > 1 ? std::bit_width(going - 1) : 0);
    if (batch_[i].size < ending + going || ((batch_[i].size - ending) >> shift) == 0) spread(i);
    const uint64_t share = (batch_[i].size - ending) >> shift;
    uint64_t low = batch_[i].low;
    for (uint32_t s = 0; s < count; ++s) {
      if (way[s] == 0) continue;
      const JunctionGraph::Step& step = graph_.steps[begin + s];
      const uint64_t size = way[s] == 1 ? 1 : share;
      queue_.push(level + step.length, {low, size, step.to, way[s] == 1 ? step.node : FluidNode::NoNode});
      low += size;
    }
  }

  // Equal label ranges, in order, for the pending entries and those of the batch from `i` on.
  void spread(size_t i) {
    order_.clear();
    for (size_t j = i; j < batch_.size(); ++j) order_.push_back(&batch_[j]);
    queue_.forEach([&](Entry& entry) { order_.push_back(&entry); });
    std::sort(order_.begin(), order_.end(), [](const Entry* a, const Entry* b) { return a->low < b->low; });
    const uint64_t share = std::numeric_limits<uint64_t>::max() / order_.size();
    uint64_t low = 0;
    for (Entry* entry : order_) {
      entry->low = low;
      entry->size = share;
      low += share;
    }
  }

  const JunctionGraph& graph_;
  std::vector<uint32_t> seen_;  // per vertex: the search that visited it
  std::vector<Entry> batch_;
  std::vector<Entry*> order_;
  LevelQueue<Entry> queue_;
  uint8_t ends_ = 0;
  uint32_t search_ = 0;
};

// An end as a walk lists it: its junction and its distance from where the walk set out.
struct TreeEnd {
  uint32_t at;
  uint32_t distance;
};

// The same edges, for a node on a Pipe or LargePipe (every node reached ends an edge), when the
// plain pipe between the nodes forms trees: junctions joined by single steps both ways and no
// loop. From a node that enters each tree once, every junction then has one way from the node,
// so the search's order on a level is the order of a depth-first walk taking the steps in each
// junction's order (both compare the step taken where two ways part). The ends reached in that
// order, sorted stably by distance, give the edges: the first reach of an end in that sorted
// order is its nearest, and among equally near ones the first in the walk.
class TreeEdgeSearch {
public:
  // `memo`: room for the lists, kept between rebuilds.
  TreeEdgeSearch(const JunctionGraph& graph, std::vector<TreeEnd>& memo)
      : graph_(graph), tree_(graph.size(), NoCell), seen_(graph.size(), 0), memo_(memo) {
    memo_.clear();
    // Trees of plain pipe, by joining the ends of every step between two of its junctions.
    for (uint32_t v = 0; v < graph.size(); ++v) {
      if (graph.kind[v] == CellGraph::Pipe) tree_[v] = v;
    }
    for (uint32_t v = 0; v < graph.size() && usable_; ++v) {
      if (graph.kind[v] != CellGraph::Pipe) continue;
      for (uint32_t i = graph.offset[v]; i < graph.offset[v + 1]; ++i) {
        const uint32_t w = graph.steps[i].to;
        if (graph.kind[w] != CellGraph::Pipe) continue;
        // One step each way between two junctions; a tree joins each pair once.
        if (w == v || stepsBetween(v, w) != 1 || stepsBetween(w, v) != 1) {
          usable_ = false;
          break;
        }
        if (v < w && !join(v, w)) {
          usable_ = false;
          break;
        }
      }
    }
    if (!usable_) return;
    memoBegin_.assign(graph.steps.size(), 0);
    memoSize_.assign(graph.steps.size(), NoCell);
    stepFrom_.resize(graph.steps.size());
    for (uint32_t v = 0; v < graph.size(); ++v) {
      for (uint32_t i = graph.offset[v]; i < graph.offset[v + 1]; ++i) stepFrom_[i] = v;
    }
  }

  // Appends the edges of the node on vertex `start` and tells whether one is too long for its
  // length field; false when the node enters a tree twice or the lists would grow too long (the
  // general search then serves it). Nothing is written then.
  bool run(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong) {
    if (!usable_) return false;
    search_ += 1;
    const uint32_t begin = graph_.offset[start];
    const uint32_t end = graph_.offset[start + 1];
    for (uint32_t i = begin; i < end; ++i) {
      const uint32_t w = graph_.steps[i].to;
      if (graph_.kind[w] != CellGraph::Pipe) continue;
      const uint32_t root = find(w);
      if (seen_[root] == search_) return false;
      seen_[root] = search_;
    }
    search_ += 1;
    seen_[start] = search_;
    return listFrom(start, edges, tooLong);
  }

private:
  using End = TreeEnd;

  // Every pipe node walks the same trees, so the ends beyond each step between two junctions of
  // plain pipe are listed once, nearest first, and each walk merges those lists. Past `MemoLimit`
  // entries the lists would outgrow the edges they save; the general search then serves the
  // nodes left.
  static constexpr size_t MemoLimit = size_t{1} << 22;

  static bool isEnd(uint8_t kind) { return (kind & (CellGraph::PipeNode | CellGraph::OtherNode)) != 0; }

  // A list of ends to merge, each at `shift` further than it says: `first` into `memo_` or `singles_`.
  struct Part {
    bool single;
    uint32_t first;
    uint32_t size;
    uint32_t shift;
  };

  // Gathers the parts a walk from junction `v` over step `i` (to plain pipe) lists, in walking
  // order: the ends beyond the steps on, shifted by step `i`; false when one cannot be listed.
  bool gather(uint32_t v, const JunctionGraph::Step& step) {
    for (uint32_t j = graph_.offset[step.to]; j < graph_.offset[step.to + 1]; ++j) {
      const JunctionGraph::Step& next = graph_.steps[j];
      if (next.to == v) continue;
      const uint8_t kind = graph_.kind[next.to];
      if (kind == CellGraph::Pipe) {
        if (!listed(j)) return false;
        parts_.push_back({false, memoBegin_[j], memoSize_[j], step.length});
      } else if (isEnd(kind)) {
        parts_.push_back({true, static_cast<uint32_t>(singles_.size()), 1, 0});
        singles_.push_back({next.to, step.length + next.length});
      }
    }
    return true;
  }

  // The parts from `from` on as one list, nearest first; on equal distances an earlier part first,
  // so the order is the walk's order where the distances tie, as a stable sort of the walk's list
  // would give. Merged a part at a time: a walk joins few of them.
  std::span<const End> merge(size_t from) {
    // The buffers only grow: their first `count` entries hold the list.
    size_t count = 0;
    auto room = [](std::vector<End>& buffer, size_t size) {
      if (buffer.size() < size) buffer.resize(std::max(size, buffer.size() * 2));
    };
    for (size_t p = from; p < parts_.size(); ++p) {
      const Part& part = parts_[p];
      const End* b = (part.single ? singles_.data() : memo_.data()) + part.first;
      const End* const bEnd = b + part.size;
      // A single end (a node beside a junction, most often) goes in by a search; an earlier part
      // goes first on equal distances.
      if (part.size == 1 && count != 0) {
        room(merged_, count + 1);
        const End single = {b->at, b->distance + part.shift};
        End* const first = merged_.data();
        End* const at = std::upper_bound(first, first + count, single.distance,
                                         [](uint32_t distance, const End& end) { return distance < end.distance; });
        std::copy_backward(at, first + count, first + count + 1);
        *at = single;
        ++count;
        continue;
      }
      room(spare_, count + part.size);
      End* out = spare_.data();
      if (count <= 1) {
        const End* at = std::lower_bound(b, bEnd, count == 0 ? std::numeric_limits<uint32_t>::max() : merged_[0].distance,
                                         [&](const End& end, uint32_t distance) { return end.distance + part.shift < distance; });
        for (const End* e = b; e != at; ++e) *out++ = {e->at, e->distance + part.shift};
        if (count != 0) *out++ = merged_[0];
        for (const End* e = at; e != bEnd; ++e) *out++ = {e->at, e->distance + part.shift};
      } else {
        const End* a = merged_.data();
        const End* const aEnd = a + count;
        while (a != aEnd && b != bEnd) {
          const End y = {b->at, b->distance + part.shift};
          const bool later = y.distance < a->distance;
          *out++ = later ? y : *a;
          b += later ? 1 : 0;
          a += later ? 0 : 1;
        }
        out = std::copy(a, aEnd, out);
        for (; b != bEnd; ++b) *out++ = {b->at, b->distance + part.shift};
      }
      count += part.size;
      merged_.swap(spare_);
    }
    return {merged_.data(), count};
  }

  // The edges from the lists; false when they would grow past `MemoLimit`.
  bool listFrom(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong) {
    if (!memoUsable_) return false;
    parts_.clear();
    singles_.clear();
    for (uint32_t i = graph_.offset[start]; i < graph_.offset[start + 1]; ++i) {
      const JunctionGraph::Step& step = graph_.steps[i];
      if (graph_.kind[step.to] == CellGraph::Pipe) {
        if (!gather(start, step)) return false;
      } else if (isEnd(graph_.kind[step.to])) {
        parts_.push_back({true, static_cast<uint32_t>(singles_.size()), 1, 0});
        singles_.push_back({step.to, step.length});
      }
    }
    // The first reach of an end in this order is its nearest, and the first of those in the walk.
    search_ += 1;
    seen_[start] = search_;
    uint32_t farthest = 0;
    const std::span<const End> merged = merge(0);
    edges.reserve(edges.size() + merged.size());
    for (const End& end : merged) {
      if (seen_[end.at] == search_) continue;
      seen_[end.at] = search_;
      edges.push_back({graph_.node[end.at], static_cast<uint16_t>(std::min<uint32_t>(end.distance, 0xFFFF))});
      farthest = end.distance;
    }
    tooLong = tooLong || farthest >= 0xFFFF;
    return true;
  }

  // Lists the ends beyond step `i`, which joins two junctions of plain pipe, nearest first, with
  // their distances from the junction it leaves; the steps on beyond it first.
  bool listed(uint32_t i) {
    if (memoSize_[i] != NoCell) return true;
    pending_.assign(1, i);
    while (!pending_.empty()) {
      const uint32_t s = pending_.back();
      if (memoSize_[s] != NoCell) {
        pending_.pop_back();
        continue;
      }
      const uint32_t v = stepFrom_[s];
      const uint32_t w = graph_.steps[s].to;
      size_t size = 0;
      bool ready = true;
      for (uint32_t j = graph_.offset[w]; j < graph_.offset[w + 1]; ++j) {
        const JunctionGraph::Step& next = graph_.steps[j];
        if (next.to == v) continue;
        const uint8_t kind = graph_.kind[next.to];
        if (kind == CellGraph::Pipe) {
          if (memoSize_[j] == NoCell) {
            pending_.push_back(j);
            ready = false;
          } else {
            size += memoSize_[j];
          }
        } else if (isEnd(kind)) {
          size += 1;
        }
      }
      if (!ready) continue;
      pending_.pop_back();
      if (memo_.size() + size > MemoLimit) {
        memoUsable_ = false;
        return false;
      }
      // The outer walk's parts stay as they are.
      const size_t outerParts = parts_.size();
      const size_t outerSingles = singles_.size();
      gather(v, graph_.steps[s]);
      const auto first = static_cast<uint32_t>(memo_.size());
      const std::span<const End> list = merge(outerParts);
      memo_.insert(memo_.end(), list.begin(), list.end());
      memoBegin_[s] = first;
      memoSize_[s] = static_cast<uint32_t>(size);
      parts_.resize(outerParts);
      singles_.resize(outerSingles);
    }
    return true;
  }

  uint32_t stepsBetween(uint32_t v, uint32_t w) const {
    uint32_t n = 0;
    for (uint32_t i = graph_.offset[v]; i < graph_.offset[v + 1]; ++i) n += graph_.steps[i].to == w ? 1 : 0;
    return n;
  }
  uint32_t find(uint32_t v) {
    while (tree_[v] != v) v = tree_[v] = tree_[tree_[v]];
    return v;
  }
  // False when the two are already in one tree: a loop.
  bool join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return false;
    tree_[b] = a;
    return true;
  }

  const JunctionGraph& graph_;
  std::vector<uint32_t> tree_;  // per plain-pipe junction: a parent towards its tree's root
  std::vector<uint32_t> seen_;
  std::vector<End>& memo_;
  std::vector<uint32_t> memoBegin_;  // per step: its list in `memo_`
  std::vector<uint32_t> memoSize_;   // per step: its list's length, none until listed
  std::vector<uint32_t> stepFrom_;   // per step: the junction it leaves
  std::vector<uint32_t> pending_;
  std::vector<Part> parts_;
  std::vector<End> singles_;
  std::vector<End> merged_;
  std::vector<End> spare_;
  bool memoUsable_ = true;
  bool usable_ = true;
  uint32_t search_ = 0;
};

// Shortest distances and predecessors from one sink, as relaxing the node edges in (distance,
// node index) order gives them: a predecessor is the node with the smallest (distance, index)
// among those that reach the node by an edge at its shortest distance.
//
// A search state is a junction with the kind of node it set out from: from a Pipe or LargePipe
// node every node reached ends the edge; from a port or bypass node, bypass nodes are passed like
// plain pipe. A state keeps the best node it came from at its shortest distance; a node reached
// takes its distance when it is settled, then walks on from its own junction.
class SinkSearch {
public:
  SinkSearch(const JunctionGraph& graph, const std::vector<FluidNode>& nodes, const std::vector<uint32_t>& nodeVertex)
      : distance(nodes.size()), previous(nodes.size()), graph_(graph), nodeVertex_(nodeVertex),
        states_(graph.size() * 2, State{0, 0, 0}), mode_(nodes.size()),
        reachedAt_(nodes.size()), queue_(graph.longest) {
    for (size_t i = 0; i < nodes.size(); ++i) mode_[i] = transport::isPipeSimple(nodes[i].type) ? 0 : 1;
  }

  // Stops once every node in `wanted` has its distance (their chains then are final too).
  void run(uint16_t sink, size_t wanted, const std::vector<uint8_t>& isWanted) {
    search_ += 2;  // one stamp for reached, the next for walked
    std::fill(distance.begin(), distance.end(), FluidNode::Unreached);
    std::fill(previous.begin(), previous.end(), FluidNode::NoNode);
    std::fill(reachedAt_.begin(), reachedAt_.end(), FluidNode::Unreached);
    queue_.reset();
    distance[sink] = 0;
    found_ = isWanted[sink] != 0 ? 1 : 0;
    if (found_ == wanted) return;
    settled_.clear();
    walkFrom(sink, 0, isWanted);
    walkSettled(isWanted);
    while (!queue_.empty() && found_ < wanted) {
      const uint32_t level = queue_.take(batch_);
      for (const uint32_t entry : batch_) {
        if ((entry & NodeEntry) != 0) {
          const auto t = static_cast<uint16_t>(entry);
          if (distance[t] != FluidNode::Unreached || reachedAt_[t] != level) continue;
          distance[t] = level;
          if (isWanted[t] != 0 && ++found_ == wanted) return;
          walkFrom(t, level, isWanted);
        } else {
          State& state = states_[entry];
          if (state.stamp != search_ || state.level != level) continue;
          state.stamp = search_ + 1;
          walk(entry >> 1, entry & 1, state.from, level, isWanted);
        }
        walkSettled(isWanted);
        if (found_ == wanted) return;
      }
    }
  }

  // Per node, as `FluidNode::distance` and `FluidNode::previous`: a node's previous is the best
  // node reaching it so far, final once it has its distance.
  std::vector<uint32_t> distance;
  std::vector<uint16_t> previous;

private:
  static constexpr uint32_t NodeEntry = 0x80000000;

  bool before(uint16_t a, uint16_t b) const { return distance[a] != distance[b] ? distance[a] < distance[b] : a < b; }

  // Walks from the nodes that sole steps settled, in any order: their distances are final, and
  // what they reach lies further on.
  void walkSettled(const std::vector<uint8_t>& isWanted) {
    while (!settled_.empty()) {
      const uint16_t t = settled_.back();
      settled_.pop_back();
      walkFrom(t, distance[t], isWanted);
    }
  }

  void walkFrom(uint16_t t, uint32_t level, const std::vector<uint8_t>& isWanted) {
    walk(nodeVertex_[t], mode_[t], t, level, isWanted);
  }

  void walk(uint32_t vertex, uint32_t mode, uint16_t from, uint32_t level, const std::vector<uint8_t>& isWanted) {
    // From a Pipe or LargePipe node every node ends the edge; from the others only those.
    const uint8_t ends = mode == 0 ? CellGraph::PipeNode | CellGraph::OtherNode : CellGraph::PipeNode;
    const uint32_t end = graph_.offset[vertex + 1];
    for (uint32_t i = graph_.offset[vertex]; i < end; ++i) {
      const JunctionGraph::Step step = graph_.steps[i];
      const uint32_t at = level + step.length;
      if ((step.kind & ends) != 0) {
        const uint16_t t = step.node;
        if ((step.kind & CellGraph::Sole) != 0) {
          // Only this walk reaches it: its distance is final now.
          if (distance[t] == FluidNode::Unreached) {
            distance[t] = at;
            previous[t] = from;
            if (isWanted[t] != 0) ++found_;
            if ((step.kind & CellGraph::Leaf) == 0) settled_.push_back(t);
          }
          continue;
        }
        if (distance[t] != FluidNode::Unreached) continue;
        if (at < reachedAt_[t]) {
          reachedAt_[t] = at;
          previous[t] = from;
          queue_.push(at, NodeEntry | t);
        } else if (at == reachedAt_[t] && before(from, previous[t])) {
          previous[t] = from;
        }
        continue;
      }
      if ((step.kind & CellGraph::Pipe) == 0) continue;
      const uint32_t index = step.to * 2 + mode;
      State& state = states_[index];
      if (state.stamp < search_ || (state.stamp == search_ && at < state.level)) {
        state = {search_, at, from};
        queue_.push(at, index);
      } else if (state.stamp == search_ && at == state.level && before(from, state.from)) {
        state.from = from;
      }
    }
  }

  const JunctionGraph& graph_;
  const std::vector<uint32_t>& nodeVertex_;
  struct State {
    uint32_t stamp;  // search_ once reached, search_ + 1 once walked
    uint32_t level;
    uint16_t from;
  };
  std::vector<State> states_;  // per junction and kind of node set out from
  std::vector<uint8_t> mode_;        // per node: 0 from a Pipe or LargePipe, 1 from the others
  std::vector<uint32_t> reachedAt_;  // per node: the best level it was reached at so far
  std::vector<uint32_t> batch_;
  LevelQueue<uint32_t> queue_;
  std::vector<uint16_t> settled_;  // by sole steps, to walk from
  size_t found_ = 0;               // wanted nodes with their distance
  uint32_t search_ = 0;
};

// The same result by relaxing the edges; for edges too long to hold their true length, where
// the junction walk would measure differently.
void searchEdges(const std::vector<FluidNode>& nodes, uint16_t sink, std::vector<uint32_t>& distance,
                 std::vector<uint16_t>& previous) {
  std::fill(distance.begin(), distance.end(), FluidNode::Unreached);
  std::fill(previous.begin(), previous.end(), FluidNode::NoNode);
  using Entry = std::pair<uint32_t, uint16_t>;  // distance, node: ties go to the lower node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  distance[sink] = 0;
  open.push({0, sink});
  while (!open.empty()) {
    const auto [at, u] = open.top();
    open.pop();
    if (at != distance[u]) continue;
    for (const FluidEdge& edge : nodes[u].edges) {
      const uint64_t through = uint64_t{at} + edge.length;
      if (through < distance[edge.node]) {
        distance[edge.node] = static_cast<uint32_t>(through);
        previous[edge.node] = u;
        open.push({distance[edge.node], edge.node});
      }
    }
  }
}

// A shortest route from a sink back to a source.
struct Route {
  uint32_t distance;
  uint16_t source;
  uint16_t sink;
  uint32_t first;  // into the chain of nodes
  uint32_t length;
};

}  // namespace

// The big buffers a rebuild fills, kept for the next: a grown network fills megabytes of them.
struct FluidTransportLogic::GraphScratch {
  std::vector<TreeEnd> treeEnds;
  std::vector<Route> routes;
  std::vector<uint16_t> chain;
  std::vector<uint32_t> order;
};

void FluidTransportLogic::calculateNetworkPaths(uint16_t index) {
  if (index >= networkCount) return;
  if (scratch_ == nullptr) scratch_ = std::make_shared<GraphScratch>();
  FluidNetwork& network = networks[index];
  network.nodes.clear();
  network.paths.clear();
  CellGraph cells(*grid_, *this, cellOf_);
  // Merged networks list cells twice: at most twice the room needed.
  cells.reserve(network.pipes.size() + 64);
  std::vector<uint32_t> nodeCell;
  auto addNode = [&](uint32_t c, const TransportTile& cell) {
    if (cells.node[c] != FluidNode::NoNode || network.nodes.size() >= FluidNode::NoNode) return;
    cells.node[c] = static_cast<uint16_t>(network.nodes.size());
    nodeCell.push_back(c);
    FluidNode& node = network.nodes.emplace_back();
    node.type = cell.type;
    node.position = cells.position[c];
    node.capacity = cell.data().speed;
  };

  // 1. Nodes. A cell listed again (merged networks list cells twice) finds nothing new.
  std::vector<uint8_t> listed;
  for (const TileVector& p : network.pipes) {
    const TransportTile& cell = grid_->get(p);
    if (!cell.isPipe()) continue;
    const uint32_t c = cells.cellAt(p);
    if (c >= listed.size()) listed.resize(std::max<size_t>(cells.size(), listed.size() * 2), 0);
    if (listed[c] != 0) continue;
    listed[c] = 1;
    // A pipe that an earlier pipe of another kind already made a node still brings in the ports it
    // touches, or a machine beside a junction would never take part.
    const bool alreadyNode = cells.node[c] != FluidNode::NoNode;
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      if (n.id == cell.id || (alreadyNode && !transport::isFluidPort(n.type))) return;
      addNode(c, cell);
      const FluidType fluid = fluidTypeAt(q);
      if ((fluid == FluidType::None || fluid == network.fluid) && grid_->isValid(q)) addNode(cells.cellAt(q), n);
    });
  }
  const size_t count = network.nodes.size();

  // 2. Edges, found over the junctions between runs of plain pipe.
  cells.freeze(network.nodes);
  const JunctionGraph graph(cells);
  std::vector<uint32_t> nodeVertex(count);
  for (size_t v = 0; v < count; ++v) nodeVertex[v] = graph.vertexOf(nodeCell[v]);
  bool longEdge = false;
  {
    EdgeSearch search(graph);
    TreeEdgeSearch trees(graph, scratch_->treeEnds);
    std::vector<FluidEdge> found;
    for (size_t v = 0; v < count; ++v) {
      const bool pipeNode = transport::isPipeSimple(network.nodes[v].type);
      // The tree walk writes nothing when it declines.
      if (pipeNode && trees.run(nodeVertex[v], network.nodes[v].edges, longEdge)) continue;
      found.clear();
      const uint8_t ends = pipeNode ? CellGraph::PipeNode | CellGraph::OtherNode : CellGraph::PipeNode;
      longEdge = search.run(nodeVertex[v], ends, found) || longEdge;
      network.nodes[v].edges.assign(found.begin(), found.end());
    }
  }

  // 3. Paths: shortest routes from every sink back to every source it reaches, gathered flat and
  // then laid out nearest first (4.), keeping the gathering order on equal distances.
  std::vector<uint16_t> sinkNodes;
  std::vector<uint16_t> sourceNodes;
  std::vector<uint8_t> isSource(count, 0);
  std::vector<uint32_t> entityOf(count, 0);
  for (size_t i = 0; i < count; ++i) {
    entityOf[i] = grid_->get(network.nodes[i].position).entity;
    if (network.nodes[i].type == TransportTileType::FluidSink) sinkNodes.push_back(static_cast<uint16_t>(i));
    if (network.nodes[i].type == TransportTileType::FluidSource) {
      sourceNodes.push_back(static_cast<uint16_t>(i));
      isSource[i] = 1;
    }
  }
  std::vector<Route>& routes = scratch_->routes;
  std::vector<uint16_t>& chain = scratch_->chain;
  routes.clear();
  chain.clear();
  if (!sourceNodes.empty()) {
    SinkSearch walk(graph, network.nodes, nodeVertex);
    const std::vector<uint32_t>& distance = walk.distance;
    const std::vector<uint16_t>& previous = walk.previous;
    routes.reserve(sinkNodes.size() * sourceNodes.size());
    for (uint16_t s : sinkNodes) {
      if (longEdge) {
        searchEdges(network.nodes, s, walk.distance, walk.previous);
      } else {
        walk.run(s, sourceNodes.size(), isSource);
      }
      for (uint16_t c : sourceNodes) {
        // A source the search did not reach has no route to this sink.
        if (distance[c] == FluidNode::Unreached) continue;
        const auto first = static_cast<uint32_t>(chain.size());
        for (uint16_t at = c; at != FluidNode::NoNode; at = previous[at]) {
          if (chain.size() - first >= count) {
            LOG_WARN << "Encountered loop while calculating fluid network node path";
            break;
          }
          chain.push_back(at);
        }
        routes.push_back({distance[c], c, s, first, static_cast<uint32_t>(chain.size() - first)});
      }
    }
    // The nodes keep the last search's values, as its scratch.
    for (size_t i = 0; i < count && !sinkNodes.empty(); ++i) {
      network.nodes[i].distance = distance[i];
      network.nodes[i].previous = distance[i] != FluidNode::Unreached ? previous[i] : FluidNode::NoNode;
    }
  }

  // 4. Nearest first.
  std::vector<uint32_t>& order = scratch_->order;
  order.resize(routes.size());
  uint32_t farthest = 0;
  for (const Route& route : routes) farthest = std::max(farthest, route.distance);
  if (farthest <= routes.size() * 4 + 1024) {
    std::vector<uint32_t> start(size_t{farthest} + 2, 0);
    for (const Route& route : routes) ++start[route.distance + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (uint32_t r = 0; r < routes.size(); ++r) order[start[routes[r].distance]++] = r;
  } else {
    for (uint32_t r = 0; r < routes.size(); ++r) order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return routes[a].distance < routes[b].distance; });
  }
  network.paths.reserve(routes.size());
  for (const uint32_t r : order) {
    const Route& route = routes[r];
    const uint16_t* nodes = chain.data() + route.first;
    network.paths.push_back({entityOf[route.source], entityOf[route.sink], {nodes, nodes + route.length}, route.distance});
  }

  // 5. Ports.
  for (size_t i = 0; i < count; ++i) {
    FluidNode& node = network.nodes[i];
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = EntityManager::instance().find<FluidSinkComponent>(entityOf[i])) node.port = portAt(sink->inputs, node.position);
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = EntityManager::instance().find<FluidSourceComponent>(entityOf[i]);
      if (source != nullptr && source->capacity == 0) node.port = portAt(source->outputs, node.position);
    }
  }
}

}  // namespace torvo
