#pragma once

// A virtualised list: `count` items shown by a fixed pool of row elements reused as a ring. The
// script adds the rows once (the first placed in the list, each other one beside the one before
// it) and fills a row whenever onPopulateElement hands it an item index.
//
// Ring invariant: for k in [0, P) the pool element at (listIndex + k) mod P shows item
// scrollIndex + k, and the rows form one layout chain in ring order from the element at listIndex.
// Scrolling rotates the ring: it moves the chain's head, swaps two placements so the rows stay in
// screen order, and repopulates only the rows that came into view.
//
// Rows removed from the list (remove, clear) leave the pool and the chain at once.

#include "ui/ElementGroup.h"

#include "base/time/Timer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvo {

using UiIndexEvent = Event<binding::Object, uint64_t>;
using IndexEvent = Event<uint64_t>;

class ScrollList : public ElementGroup {
public:
  explicit ScrollList(const std::string& name, PixelVector size = {}, const Padding& padding = {})
      : ElementGroup(name, size, padding) {}

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Records the item count; the rows are not repopulated.
  void setCount(uint64_t count) { count_ = count; }
  // A new item count: repopulates every row from item 0.
  void changed(uint64_t count);
  void scrollToTop() { scroll(-static_cast<int64_t>(scrollIndex_)); }
  void scrollToBottom() { scrollTo(count_); }
  // Moves the top row by `delta` items, clamped to the items there are.
  void scroll(int64_t delta);
  void scrollTo(uint64_t index) { scroll(static_cast<int64_t>(index) - static_cast<int64_t>(scrollIndex_)); }
  bool canScrollDown() const { return count_ > poolSize() && scrollIndex_ < count_ - poolSize(); }
  bool canScrollUp() const { return scrollIndex_ > 0; }
  // P: the number of rows.
  uint64_t getSize() const { return poolSize(); }
  uint64_t getTopItemIndex() const { return scrollIndex_; }
  // One past the last item shown.
  uint64_t getBottomItemIndex() const { return std::min(count_, scrollIndex_ + poolSize()); }
  uint64_t getCount() const { return count_; }
  uint64_t getListIndex() const { return listIndex_; }
  // Repopulates the row of a displayed item.
  void itemChanged(uint64_t index);
  // Within the rows' range (the count is not consulted: rows past it are hidden).
  bool isDisplayed(uint64_t index) const { return index >= scrollIndex_ && index < scrollIndex_ + poolSize(); }
  ElementPtr getItemElement(uint64_t index) const;
  binding::Object getItemElementObject(uint64_t index) const;
  // The item that the pool's element `position` shows.
  uint64_t getItemIndex(uint64_t position) const;
  void setTopItemIndex(uint64_t index);
  const std::vector<ElementPtr>& getPool() const { return pool_; }

  void update(PixelVector mouse, const FrameTime& time) override;
  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void refreshAttributes() override;
  void applyStyles() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  PixelVector getAbsolutePosition(PixelVector item) override;
  using Element::getAbsolutePosition;
  uint64_t getItemCount() const override { return poolSize(); }
  bool hasItems() const override { return true; }
  PixelVector getCursorPoint(PixelVector item) override;
  void confirm(PixelVector item) override;
  void action1(PixelVector item) override;
  void action2(PixelVector item) override;
  void select(PixelVector item) override;
  void deselect(PixelVector item) override;
  void onChildAdded(const ElementPtr& child) override;
  size_t remove(const ElementPtr& child) override;
  void clear() override;

  UiIndexEvent onPopulateElement;
  IndexEvent onIndexChanged;
  ElementAttribute<uint32_t> scrollSpeed;   // milliseconds between two wheel scrolls
  ElementAttribute<uint32_t> scrollAmount;  // items per wheel step

private:
  uint64_t poolSize() const { return pool_.size(); }
  const ElementPtr& ringAt(uint64_t k) const { return pool_[(listIndex_ + k) % poolSize()]; }
  std::vector<ElementPtr> ring() const;
  // The row showing the item at a navigation position, or null.
  ElementPtr rowOf(PixelVector item) const;
  void populate(const ElementPtr& row, uint64_t index);
  // Makes the pool element at `head` the first row, keeping the chain in ring order.
  void moveHead(uint64_t head);

  std::vector<ElementPtr> pool_;
  uint64_t listIndex_ = 0;
  uint64_t scrollIndex_ = 0;
  uint64_t count_ = 0;
  PixelVector selectedIndex_;
  Timer scrollTimer_;
};

}  // namespace torvo
