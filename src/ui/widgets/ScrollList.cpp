/*
 * Shows a long list through a few row elements that scripts fill on demand. Wheel, keys, selection
 * and script calls end up in scroll(), which clamps the move, rotates the ring with moveHead() or
 * refills every row after a long jump, and then announces the new top item. listIndex_ says which
 * pool element is the top row and scrollIndex_ which item it shows; the two must change together
 * or rows are looked up under the wrong item. Navigation calls find their row through rowOf() and
 * are forwarded to it.
 */
#include "ui/widgets/ScrollList.h"

#include "base/log/Log.h"
#include "ui/Model.h"

#include <SDL2/SDL_events.h>

#include <algorithm>

namespace torvo {
namespace {

// A model number as a count or index: rounded, halves away from zero; absent or negative is 0.
uint64_t modelCount(const binding::Object& model, const char* key) {
  const binding::Object field = ui::modelField(model, key);
  if (field.type() != LUA_TNUMBER) return 0;
  const int64_t value = binding::detail::toInteger(field.as<double>());
  return value > 0 ? static_cast<uint64_t>(value) : 0;
}

}  // namespace

HashedString ScrollList::typeName() {
  static const HashedString name = HashString("scrollList");
  return name;
}

void ScrollList::populate(const ElementPtr& row, uint64_t index) {
  if (onPopulateElement.empty()) return;
  onPopulateElement.invoke(row->getLuaObject(), index);
}

void ScrollList::changed(uint64_t count) {
  const uint64_t rows = poolSize();
  // Compared before setCount() overwrites count_. The visible rows change only if the old or new
  // count is below the pool size: with 10 rows, going from 50 to 40 items needs no new layout,
  // going from 50 to 6 hides four rows.
  const bool resize = count != count_ && (count < rows || count_ < rows);
  setCount(count);
  const uint64_t shown = std::min(rows, count);
  const std::vector<ElementPtr> ordered = ring();
  for (uint64_t k = 0; k < shown; ++k) {
    ordered[k]->show();
    populate(ordered[k], k);
  }
  for (uint64_t k = shown; k < rows; ++k) ordered[k]->hide();
  scrollIndex_ = 0;
  // Sent even if the top item was already 0, unlike in setTopItemIndex(), because the contents
  // behind the index are new.
  onIndexChanged.invoke(0);
  if (resize) resizeToElements(false);
  selectedIndex_ = {};
}

// Listeners may change the rows: every walk that reaches scripts goes over this copy.
std::vector<ElementGroup::ElementPtr> ScrollList::ring() const {
  std::vector<ElementPtr> ordered;
  ordered.reserve(pool_.size());
  for (uint64_t k = 0; k < poolSize(); ++k) ordered.push_back(ringAt(k));
  return ordered;
}

// The head element takes the placement inside the list; the old head follows the old tail. Every
// other element keeps following its ring predecessor.
void ScrollList::moveHead(uint64_t head) {
  // Example: in the ring A B C D, making C the head gives C the list placement and lets A follow
  // D, so the order becomes C D A B. B still follows A and D still follows C, which is why two
  // elements are enough for any distance.
  const uint64_t rows = poolSize();
  if (rows < 2 || head == listIndex_) return;
  const ElementPtr oldHead = pool_[listIndex_];
  const ElementPtr tail = pool_[(listIndex_ + rows - 1) % rows];
  const ElementPtr newHead = pool_[head];
  // Copied before any assignment: when scrolling up by one, the new head is the old tail, and its
  // placement is overwritten before the old head receives it.
  const Alignment tailAlignment = tail->alignment;
  const Padding tailOffset = tail->offset;
  const ContainerAlignment tailContainer = tail->containerAlignment;
  newHead->alignment = oldHead->alignment;
  newHead->offset = oldHead->offset;
  newHead->containerAlignment = oldHead->containerAlignment;
  // The head is placed in the list itself; a leftover link to its predecessor would close the
  // chain into a loop.
  newHead->relativeTo.reset();
  oldHead->alignment = tailAlignment;
  oldHead->offset = tailOffset;
  oldHead->containerAlignment = tailContainer;
  oldHead->relativeTo = tail;
  listIndex_ = head;
}

void ScrollList::scroll(int64_t delta) {
  const uint64_t rows = poolSize();
  if (count_ <= rows) return;  // everything fits
  const auto top = static_cast<int64_t>(scrollIndex_);
  // With top 5, 20 items and 8 rows, a delta of 10 gives min(15, 12) = 12. The check above keeps
  // count_ - rows from wrapping around.
  const int64_t newTop = std::max<int64_t>(std::min(top + delta, static_cast<int64_t>(count_ - rows)), 0);
  if (newTop == top) return;
  const int64_t shift = newTop - top;
  const auto distance = static_cast<uint64_t>(shift < 0 ? -shift : shift);
  const uint64_t firstItem = static_cast<uint64_t>(newTop);
  // An empty pool also lands here, which keeps the modulo by rows below from dividing by zero.
  if (distance >= rows) {
    // A jump: every row gets a new item, the chain stays.
    const std::vector<ElementPtr> ordered = ring();
    for (uint64_t k = 0; k < rows; ++k) populate(ordered[k], firstItem + k);
  } else {
    // Rows that come into view: below the old last row going down, the new top rows going up.
    const std::vector<ElementPtr> before = ring();
    // rows is added before distance is subtracted so that the unsigned value stays positive: head
    // 0, 8 rows and distance 2 give 6.
    moveHead(shift > 0 ? (listIndex_ + distance) % rows : (listIndex_ + rows - distance) % rows);
    const std::vector<ElementPtr> after = ring();
    // Moving from top 5 to 12 with 8 rows, the first 7 rows of the old order leave the view and
    // take items 13 to 19; the eighth keeps item 12.
    for (uint64_t k = 0; k < distance; ++k) {
      if (shift > 0) populate(before[k], static_cast<uint64_t>(top) + rows + k);
      else populate(after[k], firstItem + k);
    }
    relayout();
  }
  // Announced last, so onIndexChanged listeners find the rows already filled.
  setTopItemIndex(static_cast<uint64_t>(newTop));
}

void ScrollList::itemChanged(uint64_t index) {
  if (const ElementPtr row = getItemElement(index)) populate(row, index);
}

ElementGroup::ElementPtr ScrollList::getItemElement(uint64_t index) const {
  // The range check comes first because index - scrollIndex_ is unsigned.
  if (pool_.empty() || !isDisplayed(index)) return nullptr;
  return ringAt(index - scrollIndex_);
}

binding::Object ScrollList::getItemElementObject(uint64_t index) const {
  const ElementPtr row = getItemElement(index);
  return row ? row->getLuaObject() : binding::Object();
}

// An empty pool shows no items: the answer is the top item index.
uint64_t ScrollList::getItemIndex(uint64_t position) const {
  const uint64_t rows = poolSize();
  if (rows == 0) return scrollIndex_;
  // Inverse of ringAt(): with 4 rows, listIndex_ 3 and scrollIndex_ 10, position 1 gives (1 + 4 -
  // 3) % 4 + 10 = 12.
  return (position % rows + rows - listIndex_) % rows + scrollIndex_;
}

// Records and announces the index only; moving and filling the rows is up to scroll().
void ScrollList::setTopItemIndex(uint64_t index) {
  if (index == scrollIndex_) return;
  scrollIndex_ = index;
  onIndexChanged.invoke(index);
}

void ScrollList::update(PixelVector mouse, const FrameTime& time) {
  ElementGroup::update(mouse, time);
  // Runs down the pause between wheel steps that handleEvent() waits for.
  scrollTimer_.update(time);
}

// Wheel and keys reach the list only while the pointer is over it.
bool ScrollList::handleEvent(PixelVector mouse, const SDL_Event& event) {
  if (ElementGroup::handleEvent(mouse, event)) return true;
  if (mouse.x < area_.x || mouse.x >= area_.x + area_.width || mouse.y < area_.y || mouse.y >= area_.y + area_.height) {
    return false;
  }
  if (event.type == SDL_MOUSEWHEEL) {
    // A sideways wheel does not move a vertical list.
    if (scrollTimer_.remaining() > 0 || event.wheel.y == 0) return true;
    const auto amount = static_cast<int64_t>(scrollAmount.get());
    // Only the sign of wheel.y counts, so a fast turn reported as 3 still moves by scrollAmount
    // once. Wheel events during the pause are consumed without scrolling.
    scroll(event.wheel.y > 0 ? -amount : amount);
    scrollTimer_ = Timer(static_cast<float>(scrollSpeed.get()));
    return true;
  }
  if (event.type != SDL_KEYDOWN || event.key.state != SDL_PRESSED) return false;
  const auto rows = static_cast<int64_t>(poolSize());
  switch (event.key.keysym.sym) {
    case SDLK_PAGEUP: scroll(-rows); return true;
    case SDLK_PAGEDOWN: scroll(rows); return true;
    // Home and End scroll but report the event as unhandled, unlike the page keys.
    case SDLK_HOME: scrollToTop(); return false;
    case SDLK_END: scrollToBottom(); return false;
    default: return false;
  }
}

void ScrollList::refreshAttributes() {
  ElementGroup::refreshAttributes();
  scrollSpeed.refresh();
  scrollAmount.refresh();
}

void ScrollList::applyStyles() {
  ElementGroup::applyStyles();
  resolveAttribute(HashString("scrollSpeed"), scrollSpeed);
  resolveAttribute(HashString("scrollAmount"), scrollAmount);
}

ElementGroup::ElementPtr ScrollList::rowOf(PixelVector item) const {
  // Navigation positions count from itemOrigin_, so the difference is an item index, not a pool
  // position. Items above the list or outside the rows' range give null.
  const int64_t index = static_cast<int64_t>(item.y) - itemOrigin_.y;
  return index < 0 ? nullptr : getItemElement(static_cast<uint64_t>(index));
}

PixelVector ScrollList::getAbsolutePosition(PixelVector item) {
  const ElementPtr row = rowOf(item);
  return row ? row->getAbsolutePosition() : Element::getAbsolutePosition();
}

PixelVector ScrollList::getCursorPoint(PixelVector item) {
  const ElementPtr row = rowOf(item);
  return row ? row->getCursorPoint(item) : Element::getCursorPoint(item);
}

void ScrollList::confirm(PixelVector item) {
  if (const ElementPtr row = rowOf(item)) row->confirm(item);
}

void ScrollList::action1(PixelVector item) {
  if (const ElementPtr row = rowOf(item)) row->action1(item);
}

void ScrollList::action2(PixelVector item) {
  if (const ElementPtr row = rowOf(item)) row->action2(item);
}

// Selection that moves past the shown rows scrolls by the distance it moved.
void ScrollList::select(PixelVector item) {
  const int64_t index = static_cast<int64_t>(item.y) - itemOrigin_.y;
  auto shown = [&] {
    return index >= static_cast<int64_t>(scrollIndex_) && index < static_cast<int64_t>(getBottomItemIndex());
  };
  // Example: with 8 rows, 20 items, top 0 and itemOrigin_.y 0, moving from item 7 to 8 scrolls by
  // 1. shown() is a lambda so that it can be asked again after the scroll.
  if (!shown()) scroll(static_cast<int64_t>(item.y) - selectedIndex_.y);
  if (shown()) {
    if (const ElementPtr row = rowOf(item)) row->select(item);
  }
  selectedIndex_ = item;
}

void ScrollList::deselect(PixelVector item) {
  if (const ElementPtr row = rowOf(item)) row->deselect(item);
}

void ScrollList::onChildAdded(const ElementPtr& child) {
  // A child reported twice keeps its single place in the ring.
  if (std::find(pool_.begin(), pool_.end(), child) == pool_.end()) pool_.push_back(child);
}

// The row leaves the ring: its follower takes its placement, so the chain closes over the gap.
size_t ScrollList::remove(const ElementPtr& child) {
  const auto found = std::find(pool_.begin(), pool_.end(), child);
  const bool row = found != pool_.end();
  if (row) {
    const auto position = static_cast<uint64_t>(found - pool_.begin());
    for (const ElementPtr& follower : pool_) {
      if (follower == child || follower->relativeTo != child) continue;
      follower->alignment = child->alignment;
      follower->offset = child->offset;
      follower->containerAlignment = child->containerAlignment;
      follower->relativeTo = child->relativeTo;
    }
    pool_.erase(found);
    // Keeps the same element at the head when an earlier one goes. If the head itself goes, its
    // successor slides into its index, or is element 0 if the head was last in the pool.
    if (position < listIndex_) --listIndex_;
    if (listIndex_ >= pool_.size()) listIndex_ = 0;
  }
  const size_t erased = ElementGroup::remove(child);
  if (row) relayout();
  return erased;
}

void ScrollList::clear() {
  pool_.clear();
  listIndex_ = 0;
  ElementGroup::clear();
}

void ScrollList::saveToModel(const binding::Object& model) {
  ElementGroup::saveToModel(model);
  // Model numbers are doubles, which hold integers exactly up to 2^53.
  ui::setModelField(model, "listIndex", static_cast<double>(listIndex_));
  ui::setModelField(model, "scrollIndex", static_cast<double>(scrollIndex_));
  ui::setModelField(model, "count", static_cast<double>(count_));
  ui::setModelField(model, "selectedIndex", selectedIndex_);
}

// The rows' contents come back through their own models; the ring takes the saved head so that
// the element that showed the top item shows it again.
void ScrollList::loadFromModel(const binding::Object& model) {
  ElementGroup::loadFromModel(model);
  if (!ui::isModel(model)) return;
  const uint64_t head = modelCount(model, "listIndex");
  // The rows must already be in the pool at this point, or a saved head other than 0 is rejected.
  if (head < poolSize()) {
    moveHead(head);
    relayout();
  } else if (head != 0) {
    LOG_WARN << "Scroll list model \"listIndex\" " << head << " is not one of its " << poolSize() << " rows; ignored";
  }
  scrollIndex_ = modelCount(model, "scrollIndex");
  count_ = modelCount(model, "count");
  const binding::Object selected = ui::modelField(model, "selectedIndex");
  if (selected.type() == LUA_TUSERDATA && selected.is<PixelVector>()) selectedIndex_ = selected.as<PixelVector>();
  // A move by zero still clamps: a saved top of 30 with 20 items and 8 rows goes to 12 and refills
  // the rows. A top within range returns early, with no refill and no event.
  scrollTo(scrollIndex_);
}

}  // namespace torvo
