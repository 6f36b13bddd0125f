#include "ui/UiFixture.h"

#include "ui/quads/ScrollArea.h"

#include <SDL2/SDL_events.h>

#include <cmath>

namespace torvo::test {
namespace {

constexpr int X = 0;
constexpr int Y = 1;

// Track slices 8 pixels across in total (3 + 2 + 3); `inner` is the length of the horizontal
// track's middle, which the horizontal thumb runs along (middleLeft + middleRight take the rest).
ExpandData track(int32_t side) {
  ExpandData art;
  art.topLeft = art.topRight = art.bottomLeft = art.bottomRight = PixelRect(0, 0, 3, 3);
  art.top = art.bottom = PixelRect(0, 0, 2, 3);
  art.middleLeft = art.middleRight = PixelRect(0, 0, side, 2);
  art.background = PixelRect(0, 0, 1, 1);
  return art;
}

// Thumb slices 5 pixels long (2 + 1 + 2): the shortest thumb.
ExpandData thumb() {
  ExpandData art;
  art.topLeft = art.topRight = art.bottomLeft = art.bottomRight = PixelRect(0, 0, 2, 2);
  art.top = art.bottom = PixelRect(0, 0, 1, 2);
  art.middleLeft = art.middleRight = PixelRect(0, 0, 2, 1);
  return art;
}

class ScrollAreas : public UiTest {
protected:
  // Styled as the first refresh after adoption sees it; `content` becomes the first child.
  std::shared_ptr<ScrollArea> make(PixelVector size, ScrollAxes scroll, ScrollAxes bars, PixelVector content,
                                   int32_t side = 42) {
    auto area = std::make_shared<ScrollArea>("area", size, scroll, bars);
    area->horizontalScroll.defaultValue = track(side);
    area->verticalScroll.defaultValue = track(3);
    area->horizontalFillScroll.defaultValue = area->verticalFillScroll.defaultValue = thumb();
    area->refreshAttributes();
    if (content != PixelVector()) area->add(std::make_shared<Element>("content", content));
    return area;
  }

  static SDL_Event mouse(uint32_t type) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
  }
  static bool press(ScrollArea& area, PixelVector at) { return area.handleEvent(at, mouse(SDL_MOUSEBUTTONDOWN)); }
  static bool release(ScrollArea& area, PixelVector at) { return area.handleEvent(at, mouse(SDL_MOUSEBUTTONUP)); }
};

TEST_F(ScrollAreas, ViewportTracksAndThumbs) {
  // 200 x 100 with both bars 8 pixels thick: the viewport is 192 x 92 and each track stops short
  // of the corner the other bar takes.
  auto area = make({200, 100}, ScrollAxes::ScrollXY, ScrollAxes::ScrollXY, {400, 300});
  EXPECT_EQ(area->getViewSize(), PixelVector(192, 92));
  EXPECT_EQ(area->getTrackPosition(X), PixelVector(0, 92));
  EXPECT_EQ(area->getTrackPosition(Y), PixelVector(192, 0));
  // The inner horizontal track: from the left corner, 192 - 84 - 8 = 100 long, middleLeft high.
  EXPECT_EQ(area->getTrackInner(X), PixelRect(3, 95, 100, 2));
  // The inner vertical track: 92 - (3 + 3) - 8 = 78 long, top.width wide.
  EXPECT_EQ(area->getTrackInner(Y), PixelRect(195, 3, 2, 78));

  // Content 400 wide: the thumb shows 100 / 400 of the 100-pixel track.
  EXPECT_EQ(area->getThumb(X), PixelRect(3, 95, 25, 2));
  area->scrollX(104);
  EXPECT_EQ(area->getScrollOffset().x, 104);
  EXPECT_EQ(area->getThumb(X).x, 3 + 37);  // truncate(104 / 208 * 75)
  area->scrollX(1000);
  EXPECT_EQ(area->getScrollOffset().x, 208);
  EXPECT_EQ(area->getThumb(X).x, 3 + 75);
  area->scrollX(-5000);
  EXPECT_EQ(area->getScrollOffset().x, 0);
  EXPECT_EQ(area->getThumb(X).x, 3);

  // Vertically: 78 / 300 * 78 = 20.28, so 20 long; the offset runs to 300 - 92.
  EXPECT_EQ(area->getThumb(Y), PixelRect(195, 3, 2, 20));
  area->scrollY(1000);
  EXPECT_EQ(area->getScrollOffset().y, 208);
  EXPECT_EQ(area->getThumb(Y).y, 3 + 58);

  // A thumb never gets shorter than its art.
  auto longList = make({200, 100}, ScrollAxes::ScrollXY, ScrollAxes::ScrollX, {40000, 10});
  EXPECT_EQ(longList->getViewSize(), PixelVector(200, 92));
  EXPECT_EQ(longList->getTrackInner(X), PixelRect(3, 95, 116, 2));  // no corner with one bar
  EXPECT_EQ(longList->getThumb(X).width, 5);
}

TEST_F(ScrollAreas, ContentThatFitsOrNoContentHasNoThumbAndNoScroll) {
  const struct {
    const char* name;
    PixelVector content;
    int32_t side;
  } cases[] = {
      {"no child", {}, 42},
      {"smaller than the viewport", {100, 50}, 42},
      {"exactly the viewport", {192, 92}, 42},
      {"no child, no track room", {}, 200},  // the inner tracks are negative
      {"fits, no track room", {150, 60}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto area = make({200, 100}, ScrollAxes::ScrollXY, ScrollAxes::ScrollXY, c.content, c.side);
    for (int axis : {X, Y}) {
      EXPECT_EQ(area->getThumb(axis).width * area->getThumb(axis).height, 0);
    }
    area->scrollX(50);
    area->scrollY(-50);
    EXPECT_EQ(area->getScrollOffset(), PixelVector());
    // A press inside starts a content drag, which has nothing to move.
    EXPECT_TRUE(press(*area, {100, 40}));
    area->updateHover({20, 10});
    EXPECT_EQ(area->getScrollOffset(), PixelVector());
    release(*area, {0, 0});
  }
}

TEST_F(ScrollAreas, PressesPageDragAndRelease) {
  auto area = make({200, 100}, ScrollAxes::ScrollXY, ScrollAxes::ScrollXY, {800, 300});
  area->setPosition(10, 10);
  area->scrollX(300);
  const PixelRect thumb = area->getThumb(X);  // 3 + truncate(300 / 608 * 88) = 46, 12 long
  ASSERT_EQ(thumb, PixelRect(46, 95, 12, 2));

  // On the track left of the thumb: a page of the area's width to the left.
  EXPECT_TRUE(press(*area, {10 + 20, 10 + 95}));
  EXPECT_EQ(area->getScrollOffset().x, 100);
  EXPECT_TRUE(press(*area, {10 + 90, 10 + 95}));  // right of it: a page to the right
  EXPECT_EQ(area->getScrollOffset().x, 300);

  // On the thumb: the content moves (800 + 200) / 200 = 5 pixels per pixel the pointer moves.
  EXPECT_TRUE(press(*area, {10 + 50, 10 + 96}));
  area->updateHover({10 + 54, 10 + 96});
  EXPECT_EQ(area->getScrollOffset().x, 320);
  // Released outside the area: the drag is over.
  EXPECT_FALSE(release(*area, {500, 500}));
  area->updateHover({10 + 80, 10 + 96});
  EXPECT_EQ(area->getScrollOffset().x, 320);

  // Elsewhere: the content follows the pointer.
  EXPECT_TRUE(press(*area, {10 + 100, 10 + 50}));
  area->updateHover({10 + 90, 10 + 40});
  EXPECT_EQ(area->getScrollOffset(), PixelVector(330, 10));
  release(*area, {10 + 90, 10 + 40});
  EXPECT_FALSE(press(*area, {5, 5}));  // outside

  // Scrolling nowhere: the bars are there, but nothing moves the content.
  auto fixed = make({200, 100}, ScrollAxes::ScrollNone, ScrollAxes::ScrollXY, {800, 300});
  const PixelRect before = fixed->getThumb(X);
  EXPECT_TRUE(press(*fixed, {90, 95}));
  EXPECT_TRUE(press(*fixed, {before.x + 1, 96}));
  fixed->updateHover({before.x + 30, 96});
  release(*fixed, {0, 0});
  EXPECT_TRUE(press(*fixed, {50, 50}));
  fixed->updateHover({10, 10});
  fixed->scrollX(40);
  fixed->scrollY(40);
  EXPECT_EQ(fixed->getScrollOffset(), PixelVector());
  EXPECT_EQ(fixed->getThumb(X), before);
}

// Records where it was hit and hovered (in its parent's coordinates).
class Probe : public Element {
public:
  Probe(const std::string& id, PixelVector size) : Element(id, size) {}
  bool handleEvent(PixelVector at, const SDL_Event&) override {
    pressedAt = at;
    return containsPoint(at);
  }
  PixelVector pressedAt{-1, -1};
};

TEST_F(ScrollAreas, ChildrenSeeContentCoordinatesInsideTheViewportOnly) {
  auto area = std::make_shared<ScrollArea>("area", PixelVector(100, 50), ScrollAxes::ScrollXY, ScrollAxes::ScrollY);
  area->verticalScroll.defaultValue = track(3);
  area->refreshAttributes();
  auto content = std::make_shared<ElementGroup>("content", PixelVector(100, 400));
  area->add(content);
  auto item = std::make_shared<Probe>("item", PixelVector(50, 20));
  content->add(item);
  item->setPosition(0, 200);
  area->setPosition(20, 30);
  area->scrollY(190);

  EXPECT_TRUE(press(*area, {20 + 5, 30 + 15}));  // 15 in the viewport is 205 in the content
  EXPECT_EQ(item->pressedAt, PixelVector(5, 205));
  area->updateHover({20 + 5, 30 + 15});
  EXPECT_TRUE(item->isHighlighted());
  EXPECT_TRUE(area->containsPoint({20 + 99, 30 + 49}));  // its own bounds, whatever the offset

  // Over the bar the content is hidden: neither hover nor presses reach it.
  item->setPosition(90, 200);
  area->updateHover({20 + 95, 30 + 15});
  EXPECT_FALSE(item->isHighlighted());
  item->pressedAt = PixelVector(-1, -1);
  press(*area, {20 + 95, 30 + 15});
  EXPECT_EQ(item->pressedAt, PixelVector(-1, -1));
}

TEST_F(ScrollAreas, LuaNames) {
  EXPECT_EQ(runLua(luaState(), R"(
      local a = ScrollArea.new('list', PixelVector.new(100, 50), ScrollAxes.ScrollY, ScrollAxes.ScrollXY)
      a:add(ElementGroup.new('content', PixelVector.new(100, 300)))
      a:scrollY(500)
      a:scrollX(10)
      a:resetup()
      a:cleanup()
      local out = ScrollAxes.ScrollNone .. ScrollAxes.ScrollX .. ScrollAxes.ScrollY .. ScrollAxes.ScrollXY .. ' ' ..
                  tostring(a:hasElement('content')) .. ' ' .. a:getArea().width .. ' ' .. a:getElement('content'):getArea().height
      a = nil
      collectgarbage()
      return out)"),
            "0123 true 100 300");
}

}  // namespace
}  // namespace torvo::test
