/*
 * Tests a scroll list that shows many items through a small pool of rows, used as a ring:
 * scrolling moves rows from one end to the other and asks a populate callback to fill just those.
 * The fixture records which pool position received which item, and each new top index, so a test
 * can compare the exact work done and not only the final view. A parameterized suite covers
 * scrolling by call, wheel, key and selection. Separate tests cover short lists, rows removed
 * while in use, models and the Lua type.
 */
#include "SdlInput.h"
#include "ui/UiFixture.h"

#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "ui/widgets/ScrollList.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace torvo::test {
namespace {

using Populated = std::vector<std::pair<size_t, uint64_t>>;  // (pool position, item)

// A 100 x 100 list of rows 10 high, each placed below the one before it; scrollAmount 3 and
// scrollSpeed 100 ms.
class ScrollListTest : public UiTest {
protected:
  // The listeners are attached after styling and adding rows, so the records start with what a
  // test does itself.
  void SetUp() override {
    list = std::make_shared<ScrollList>("list", PixelVector(100, 100));
    list->setStylesheet(style("return {scrollAmount = {scrollList = 3}, scrollSpeed = {scrollList = 100}}"));
    list->applyStyles();
    list->refreshAttributes();
    addRows(10, "row");
    // The row is turned back into its pool position by pointer comparison. SIZE_MAX marks a row
    // that is not in the pool and so cannot match an expected position.
    list->onPopulateElement.listen([this](binding::Object row, uint64_t item) {
      const auto element = row.as<std::shared_ptr<Element>>();
      const auto& pool = list->getPool();
      const auto found = std::find(pool.begin(), pool.end(), element);
      populated.emplace_back(found == pool.end() ? SIZE_MAX : static_cast<size_t>(found - pool.begin()), item);
      return true;
    });
    list->onIndexChanged.listen([this](uint64_t top) {
      tops.push_back(top);
      return true;
    });
  }
  void TearDown() override {
    list.reset();
    UiTest::TearDown();
  }

  // Each row hangs below the one added before it, which makes the rows a chain of neighbours that
  // the ring has to relink as it turns.
  void addRows(int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i) {
      list->addRelative(std::make_shared<Element>(prefix + std::to_string(i), PixelVector(100, 10)), Alignment::TopLeft,
                        Padding(), Alignment::Bottom);
    }
  }
  // Call this between preparing a list and acting on it, or the expected records would also have
  // to include the preparation.
  void forget() {
    populated.clear();
    tops.clear();
  }
  // Every shown item sits in its row: the top item at y 0, each next one 10 lower.
  void expectRowsInOrder() {
    // The bottom index is one past the last shown item, so the difference is the number of shown
    // rows; with no rows shown the loop checks nothing.
    const uint64_t shown = list->getBottomItemIndex() - list->getTopItemIndex();
    for (uint64_t k = 0; k < shown; ++k) {
      const auto row = list->getItemElement(list->getTopItemIndex() + k);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->getPosition().y, static_cast<int32_t>(10 * k)) << "item " << list->getTopItemIndex() + k;
    }
  }

  std::shared_ptr<ScrollList> list;
  Populated populated;
  std::vector<uint64_t> tops;
};

// One action and the complete record it should leave: pool positions with their items in callback
// order, and the top indexes reported.
struct RingCase {
  const char* name;
  uint64_t count;
  uint64_t start;  // top item before the action
  std::function<bool(ScrollList&)> act;  // answers whether an event was consumed
  uint64_t top;
  Populated populated;
  std::vector<uint64_t> tops;
  // Compared with whatever the action returns. Some cases use it for another condition, such as
  // canScrollDown or isHighlighted, instead of event handling.
  bool consumed;
};

// The pointer is at (5, 5), inside the 100 x 100 list, since keys are ignored when it is outside.
bool event(ScrollList& list, const SDL_Event& e) { return list.handleEvent({5, 5}, e); }

class Ring : public ScrollListTest, public testing::WithParamInterface<RingCase> {};

TEST_P(Ring, RotatesAndRepopulates) {
  const RingCase& c = GetParam();
  list->changed(c.count);
  list->scrollTo(c.start);
  // 200 ms outlasts the scrollSpeed of 100, so a wheel event in the action is not swallowed by an
  // earlier pause.
  list->update({}, FrameTime(200000));  // no wheel pause left over
  forget();
  EXPECT_EQ(c.act(*list), c.consumed);
  EXPECT_EQ(list->getTopItemIndex(), c.top);
  EXPECT_EQ(populated, c.populated);
  EXPECT_EQ(tops, c.tops);
  // The list index is the pool position that holds the top item, so mapping it back must give the
  // top index however far the ring has turned.
  EXPECT_EQ(list->getItemIndex(list->getListIndex()), list->getTopItemIndex());
  expectRowsInOrder();
}

// Builds a run of consecutive items over consecutive positions, wrapping at the pool size of 10:
// rows(4, 0, 10) puts items 0 to 5 in positions 4 to 9 and items 6 to 9 in positions 0 to 3.
Populated rows(size_t firstPosition, uint64_t firstItem, size_t count) {
  Populated out;
  for (size_t k = 0; k < count; ++k) out.emplace_back((firstPosition + k) % 10, firstItem + k);
  return out;
}

// Moving by less than a page refills only the rows that change ends: from 0 down 3, positions 0 to
// 2 take items 10 to 12. A move of 10 or more refills all ten without turning the ring, so
// position 0 takes item 15 after a jump of 15. The last page of 100 items starts at 90, and no
// scroll goes past it. Calling changed returns to item 0 but keeps the ring as it stands, so from
// 4 the refill starts at position 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ring,
    testing::Values(
        RingCase{"DownThree", 100, 0, [](ScrollList& l) { l.scroll(3); return false; }, 3, rows(0, 10, 3), {3}, false},
        RingCase{"Jump", 100, 0, [](ScrollList& l) { l.scroll(15); return false; }, 15, rows(0, 15, 10), {15}, false},
        RingCase{"UpClampsAtTop", 100, 3, [](ScrollList& l) { l.scroll(-5); return false; }, 0, rows(0, 0, 3), {0}, false},
        RingCase{"DownClampsAtLastPage", 100, 85, [](ScrollList& l) { l.scroll(50); return false; }, 90, rows(0, 95, 5), {90}, false},
        RingCase{"ToBottom", 100, 0, [](ScrollList& l) { l.scrollToBottom(); return l.getBottomItemIndex() == 100; }, 90,
                 rows(0, 90, 10), {90}, true},
        RingCase{"NothingToScroll", 7, 0, [](ScrollList& l) { l.scroll(2); return l.canScrollDown(); }, 0, {}, {}, false},
        RingCase{"WheelUp", 100, 10, [](ScrollList& l) { return event(l, input::wheel(1)); }, 7, rows(7, 7, 3), {7}, true},
        RingCase{"WheelPausesBetweenNotches", 100, 10,
                 [](ScrollList& l) { return event(l, input::wheel(1)) && event(l, input::wheel(1)); }, 7, rows(7, 7, 3), {7}, true},
        RingCase{"WheelAfterPause", 100, 10,
                 [](ScrollList& l) {
                   // Going up from 10 to 7 moves positions 7 to 9 to the front. After 101 ms the
                   // pause of 100 is over, and going down again gives the same three rows items 17
                   // to 19.
                   event(l, input::wheel(1));
                   l.update({}, FrameTime(101000));
                   return event(l, input::wheel(-1));
                 },
                 10, {{7, 7}, {8, 8}, {9, 9}, {7, 17}, {8, 18}, {9, 19}}, {7, 10}, true},
        RingCase{"PageDown", 100, 0, [](ScrollList& l) { return event(l, input::key(SDLK_PAGEDOWN)); }, 10, rows(0, 10, 10), {10}, true},
        RingCase{"EndLeavesTheKey", 100, 0, [](ScrollList& l) { return event(l, input::key(SDLK_END)); }, 90, rows(0, 90, 10), {90}, false},
        RingCase{"KeysOnlyUnderThePointer", 100, 0,
                 [](ScrollList& l) { return l.handleEvent({5, 150}, input::key(SDLK_PAGEDOWN)); }, 0, {}, {}, false},
        RingCase{"SelectionPastTheRows", 100, 0,
                 [](ScrollList& l) {
                   // Row 9 is the last one shown, so selecting it scrolls nothing. Row 10 lies one
                   // below, and the list scrolls by one to bring it into view.
                   l.select({0, 9});
                   l.select({0, 10});
                   return l.getItemElement(10)->isHighlighted();
                 },
                 1, rows(0, 10, 1), {1}, true},
        RingCase{"ChangedRefillsFromTheTop", 100, 4, [](ScrollList& l) { l.changed(100); return false; }, 0, rows(4, 0, 10), {0}, false}),
    [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollListTest, ChangedHidesRowsPastTheCountAndFitsThem) {
  // With fewer items than rows, seven rows are filled and three hidden. The top index is reported
  // even though it was 0 already.
  list->changed(7);
  EXPECT_EQ(populated, rows(0, 0, 7));
  EXPECT_EQ(tops, (std::vector<uint64_t>{0}));
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(list->getPool()[i]->isVisible(), i < 7) << i;
  EXPECT_EQ(list->getArea().height, 100);  // a fixed size stays
  EXPECT_FALSE(list->canScrollDown());
  EXPECT_FALSE(list->canScrollUp());
  EXPECT_EQ(list->getBottomItemIndex(), 7u);
  EXPECT_EQ(list->getItemElement(8), list->getPool()[8]);  // a hidden row still answers
  EXPECT_FALSE(list->getItemElement(10));
}

// Rows taken out of the list leave the ring; the populate callback reaches only rows in the list.
TEST_F(ScrollListTest, ClearAndRefill) {
  list->changed(100);
  list->scroll(3);
  // Holding the old rows keeps them alive, so a fresh row cannot get the address of an old one and
  // confuse the pointer comparison at the end.
  const std::vector<ElementGroup::ElementPtr> old = list->getPool();
  list->clear();
  EXPECT_TRUE(list->getPool().empty());
  addRows(5, "fresh");
  forget();
  // Five rows show 20 items, so the last page starts at 15 and the moves of 2 and 12 reach 14
  // without being clamped.
  list->changed(20);
  list->scroll(2);
  list->scroll(12);
  for (const auto& [position, item] : populated) EXPECT_LT(position, 5u) << item;
  EXPECT_EQ(list->getTopItemIndex(), 14u);
  expectRowsInOrder();

  // One row removed from the middle of the ring: the chain closes over the gap.
  list->remove(list->getItemElement(16));
  EXPECT_EQ(list->getSize(), 4u);
  list->changed(20);
  list->scroll(1);
  expectRowsInOrder();
  for (const auto& row : old) EXPECT_TRUE(std::find(list->getPool().begin(), list->getPool().end(), row) == list->getPool().end());
}

// A script that empties the list from its populate callback ends the walk safely.
TEST_F(ScrollListTest, ListenerMayClearTheRows) {
  list->changed(100);
  list->onPopulateElement.listen([this](binding::Object, uint64_t) {
    list->clear();
    return true;
  });
  // The callback empties the pool in the middle of the refill, yet the top index still ends at 3.
  list->scroll(3);
  EXPECT_TRUE(list->getPool().empty());
  EXPECT_EQ(list->getTopItemIndex(), 3u);
  // Scrolling, changing the count and selecting must all work with an empty pool. Position 7 names
  // no row, so the answer is the top index that select left.
  list->scroll(5);
  list->changed(4);
  list->select({0, 2});
  EXPECT_EQ(list->getItemIndex(7), 2u);  // without rows only the top index moves
}

TEST_F(ScrollListTest, ModelRestoresTheRing) {
  CaptureLog log;
  list->changed(100);
  list->scroll(3);
  list->select({0, 5});
  luaState().set("l", list);
  const std::string saved = runLua(luaState(), R"(
      model = {}
      l:saveToModel(model)
      return model.listIndex .. ' ' .. model.scrollIndex .. ' ' .. model.count .. ' ' .. model.selectedIndex.y)");
  EXPECT_EQ(saved, "3 3 100 5");

  // The replacement has fresh rows and no listeners or stylesheet, so the position it ends with
  // comes from the model alone.
  list = std::make_shared<ScrollList>("list", PixelVector(100, 100));
  addRows(10, "row");
  luaState().set("l", list);
  EXPECT_EQ(runLua(luaState(), "l:loadFromModel(model)"), "");
  EXPECT_EQ(list->getListIndex(), 3u);
  EXPECT_EQ(list->getTopItemIndex(), 3u);
  expectRowsInOrder();
  EXPECT_EQ(runLua(luaState(), "l:loadFromModel({listIndex = 12, scrollIndex = 200, count = 100}); model = nil"), "");
  // Replaces the list in the script state, so that Lua no longer refers to it.
  luaState().set("l", binding::Object());
  EXPECT_TRUE(log.mentions("\"listIndex\" 12 is not one of its 10 rows"));
  EXPECT_EQ(list->getListIndex(), 3u);
  // Each field is judged separately: the bad list index is refused and 3 stays, while scroll index
  // 200 is accepted and limited to 100 - 10.
  EXPECT_EQ(list->getTopItemIndex(), 90u);  // clamped to the last page
  expectRowsInOrder();
}

TEST_F(UiTest, ScrollListLuaType) {
  // Lua sees the same zero-based item indexes as C++: changed fills items 0 to 2 and scrolling by
  // 2 adds 3 and 4. Item 9 has no row and gives nil, and the bottom index 5 is one past the last
  // shown item.
  EXPECT_EQ(runLua(luaState(), R"(
      local l = ScrollList.new('l', PixelVector.new(50, 30))
      for i = 1, 3 do l:addRelative(Element.new(), Alignment.TopLeft, Padding.new(), Alignment.Bottom) end
      local shown = {}
      l.onPopulateElement:listen(function(row, index) shown[#shown + 1] = index end)
      local top
      l.onIndexChanged:listen(function(index) top = index end)
      l:changed(10)
      l:scroll(2)
      return table.concat(shown, ',') .. ' ' .. top .. ' ' .. l:getSize() .. ' ' .. tostring(l:isDisplayed(4))
          .. ' ' .. tostring(l:getItemElement(9)) .. ' ' .. l:getBottomItemIndex() .. ' ' .. tostring(l:canScrollUp()))"),
            "0,1,2,3,4 2 3 true nil 5 true");
}

}  // namespace
}  // namespace torvo::test
