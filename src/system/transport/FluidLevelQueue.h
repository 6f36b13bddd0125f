#pragma once

// Entries by level, taken a level at a time in level order, for the flow graph's searches: these
// push only at the level being taken or beyond, so the queue is a ring of lists, one per level,
// over the next `span` levels at least, and a heap for the entries pushed further ahead. With 64
// lists, a mask of those holding entries skips the empty levels between junctions at once.
//
//   fluid::LevelQueue<uint32_t> queue(graph.longest);
//   queue.push(level + step.length, entry);
//   while (!queue.empty()) { const uint32_t level = queue.take(batch); ... }

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvo::fluid {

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
  // At the level last taken or beyond.
  void push(uint32_t level, const Entry& entry) {
    ++pending_;
    // A list stands for one level of the ring's span at a time: a level further ahead would share
    // the list of a level still to come.
    if (level - level_ > mask_) {
      far_.push_back({level, entry});
      std::push_heap(far_.begin(), far_.end(), Later{});
      return;
    }
    list(level).push_back(entry);
  }
  // Moves the entries of the nearest level holding any into `out` (not empty) and returns that
  // level. Within a level the order is not kept (a far entry joins its list behind entries pushed
  // later): the edge search sorts a level's entries, and the sink search decides ties by node.
  //
  // No entry is taken late: far entries join the ring before its levels pass theirs, since the
  // ring is searched only up to its span past the last level taken, and the far entries within that
  // span have joined it by then. Pinned by FluidLevelQueue.TakesEveryEntryOnceInLevelOrderHoweverFarAhead.
  // Only the sink search pushes far, from nodes settled by their sole way in, and with neighbours
  // that list each other such a node walks only back and into leaves: no layout of the fluid tests
  // reaches the heap today.
  // Inlined into the searches' loops: they take a level per few entries, and a call each time costs
  // a pipe edit a few percent.
  [[gnu::always_inline]] uint32_t take(std::vector<Entry>& out) {
    if (pending_ == far_.size()) level_ = far_.front().level;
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
  // Every pending entry, in no particular order.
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
  struct Later {
    bool operator()(const Far& a, const Far& b) const { return a.level > b.level; }
  };

  std::vector<Entry>& list(uint32_t level) {
    std::vector<Entry>& list = lists_[level & mask_];
    if (list.empty()) used_.push_back(level & mask_);
    held_ |= uint64_t{1} << (level & 63);
    return list;
  }

  std::vector<std::vector<Entry>> lists_;
  uint32_t mask_;
  std::vector<uint32_t> used_;  // lists filled since the last reset, to clear only those
  std::vector<Far> far_;        // a heap, nearest first
  uint64_t held_ = 0;           // with 64 lists: bit l set while list l holds entries
  size_t pending_ = 0;
  uint32_t level_ = 0;
};

}  // namespace torvo::fluid
