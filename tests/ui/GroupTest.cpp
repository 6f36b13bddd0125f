/*
 * Checks how an ElementGroup places, sizes, stacks and saves its children, and how it passes
 * clicks to them. Children are added with an alignment, either inside the group or beside a target
 * sibling, and the tests compare the resulting positions with values worked out by hand. Later
 * changes such as hiding a target show up in the positions after relayout, and in the group's size
 * after resizeToElements. The click tests send button events through handleEvent and count which
 * children were activated.
 */
#include "UiFixture.h"

#include "support/CaptureLog.h"
#include "ui/ElementGroup.h"

#include <SDL2/SDL_events.h>

namespace torvo::test {
namespace {

using Ptr = std::shared_ptr<Element>;

Ptr leaf(const std::string& id, PixelVector size) { return std::make_shared<Element>(id, size); }

TEST_F(UiTest, AddRelativeStacksAColumn) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100), Padding(4));
  Ptr a = leaf("a", {10, 10}), b = leaf("b", {20, 10}), c = leaf("c", {10, 10});
  const Padding none;
  // The first child has no predecessor, so it goes to the group's own corner, inside the padding
  // of 4. Each later one goes below the child added before it.
  group->addRelative(a, Alignment::TopLeft, Padding(5), Alignment::Bottom);  // the first ignores the offset
  group->addRelative(b, Alignment::TopLeft, none, Alignment::Bottom);
  group->addRelative(c, Alignment::TopLeft, none, Alignment::Bottom);
  EXPECT_EQ(a->getPosition(), PixelVector(4, 4));
  // The centre of a is at x = 4 + 5 = 9, and half of b's width is 10, which gives -1. For c the
  // same sum runs back: -1 + 10 - 5 = 4.
  EXPECT_EQ(b->getPosition(), PixelVector(-1, 14));  // centred below a
  EXPECT_EQ(c->getPosition(), PixelVector(4, 24));
  EXPECT_EQ(group->getArea(), PixelRect(0, 0, 100, 100));  // a size given at construction is fixed
  EXPECT_EQ(a->getParent(), group);
  // Children lie one layer above their group, which is at 0 here.
  EXPECT_EQ(a->getLayer(), 1);
}

struct PlacementCase {
  const char* name;
  float scale;
  PixelVector groupSize;
  Padding padding;
  std::optional<PixelRect> target;  // placed beside it, else inside the group
  PixelVector childSize;
  Alignment alignment;
  Padding offset;
  // Names the axis on which the child is aligned to the group instead of the target. With X, a
  // child 100 wide in a group 300 wide lands at (300 - 100) / 2 = 100, wherever the target is.
  ContainerAlignment containerAlignment;
  PixelVector expected;
};

class Placement : public UiTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, PutsTheChildWhereTheAlignmentSays) {
  const PlacementCase& c = GetParam();
  ui::setUiScale(c.scale);
  auto group = std::make_shared<ElementGroup>("g", PixelVector(), c.padding);
  // The size is set by resize, which takes final pixels; a size passed to the constructor would be
  // multiplied by the scale. The child and the target are sized in the same way.
  group->resize(c.groupSize);
  Ptr child = leaf("child", {});
  child->resize(c.childSize);
  if (c.target) {
    Ptr target = leaf("target", {});
    target->resize(c.target->width, c.target->height);
    // The target needs its place before the child is added, because the child's position is worked
    // out from it. Adding the target without an alignment leaves it there.
    target->setPosition(c.target->x, c.target->y);
    group->add(target);
    group->add(child, c.alignment, target, c.offset, c.containerAlignment);
  } else {
    group->add(child, c.alignment, c.offset);
  }
  EXPECT_EQ(child->getPosition(), c.expected);
}

// Padding and offset are scaled, so in the first case x is 4 * 2 + 8 * 2 = 24. A right offset
// counts against the left one: 5 * 2 gives -10. In the corner case the right padding 2 and the
// bottom padding 3 give 100 - 10 - 2 = 88 and 50 - 10 - 3 = 37. Beside a target the first word of
// the alignment picks the side and the second the level edges: TopLeft is above with left edges
// level, LeftBottom is to the left with bottoms level.
INSTANTIATE_TEST_SUITE_P(
    Examples, Placement,
    testing::Values(
        PlacementCase{"ScaledOffsetAndPadding", 2.0f, {200, 200}, Padding(4), std::nullopt, {10, 10}, Alignment::TopLeft, Padding(0, 0, 0, 8), ContainerAlignment::ContainerNone, {24, 8}},
        PlacementCase{"RightOffsetMovesLeft", 2.0f, {200, 200}, Padding(), std::nullopt, {10, 10}, Alignment::TopLeft, Padding(0, 5, 0, 0), ContainerAlignment::ContainerNone, {-10, 0}},
        PlacementCase{"CentreHalvesEachSide", 1.0f, {5, 5}, Padding(), std::nullopt, {2, 2}, Alignment::Center, Padding(), ContainerAlignment::ContainerNone, {1, 1}},
        PlacementCase{"BottomRightCorner", 1.0f, {100, 50}, Padding(1, 2, 3, 4), std::nullopt, {10, 10}, Alignment::RightBottom, Padding(), ContainerAlignment::ContainerNone, {88, 37}},
        PlacementCase{"PaddingSkipsTheCentredAxis", 1.0f, {100, 50}, Padding(5), std::nullopt, {10, 10}, Alignment::Left, Padding(), ContainerAlignment::ContainerNone, {5, 20}},
        PlacementCase{"RightOfTarget", 1.0f, {300, 300}, Padding(), PixelRect(10, 0, 100, 20), {10, 20}, Alignment::Right, Padding(), ContainerAlignment::ContainerNone, {110, 0}},
        PlacementCase{"BelowAcrossTheContainer", 1.0f, {300, 300}, Padding(), PixelRect(10, 5, 40, 20), {100, 10}, Alignment::Bottom, Padding(), ContainerAlignment::X, {100, 25}},
        PlacementCase{"AboveLeftEdgesLevel", 1.0f, {300, 300}, Padding(), PixelRect(50, 50, 40, 20), {10, 10}, Alignment::TopLeft, Padding(), ContainerAlignment::ContainerNone, {50, 40}},
        PlacementCase{"LeftBottomsLevel", 1.0f, {300, 300}, Padding(), PixelRect(50, 50, 40, 20), {10, 10}, Alignment::LeftBottom, Padding(), ContainerAlignment::ContainerNone, {40, 60}},
        PlacementCase{"NoneStays", 1.0f, {300, 300}, Padding(), std::nullopt, {10, 10}, Alignment::None, Padding(), ContainerAlignment::ContainerNone, {0, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, OverlappingSiblingsAreBumped) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100));
  Ptr a = leaf("a", {10, 10}), b = leaf("b", {10, 10}), c = leaf("c", {10, 10});
  group->add(a, Alignment::TopLeft);
  group->add(b, Alignment::TopLeft, Padding(0, 0, 0, 5));  // overlaps a
  group->add(c, Alignment::TopLeft, Padding(0, 0, 0, 15));  // touches b only
  // On the x axis a covers 0 to 9, b 5 to 14 and c starts at 15. Only b shares pixels with an
  // earlier sibling, so only b is raised.
  EXPECT_EQ(a->layoutBump, 0);
  EXPECT_EQ(b->layoutBump, 1);
  EXPECT_EQ(c->layoutBump, 0);
  // The group's layer reaches the children as 5 + 1 = 6, and b's bump makes its layer 7.
  group->setLayer(5);
  EXPECT_EQ(a->getLayer(), 6);
  EXPECT_EQ(b->getLayer(), 7);
}

TEST_F(UiTest, HiddenTargetsHandTheirPlaceOn) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100), Padding(4));
  Ptr a = leaf("a", {10, 10}), b = leaf("b", {10, 10}), c = leaf("c", {10, 10});
  group->addRelative(a, Alignment::TopLeft, Padding(), Alignment::Bottom);
  group->addRelative(b, Alignment::TopLeft, Padding(), Alignment::Bottom);
  group->addRelative(c, Alignment::TopLeft, Padding(), Alignment::Bottom);
  // With its target b hidden, c takes over b's placement, which is below a. As a is hidden too, c
  // goes on to a's placement, the padded corner of the group.
  a->hide();
  b->hide();
  group->relayout();
  EXPECT_EQ(c->getPosition(), PixelVector(4, 4));  // a's own corner
  a->show();
  group->relayout();
  EXPECT_EQ(c->getPosition(), PixelVector(4, 14));  // below a, in b's place
}

TEST_F(UiTest, HiddenTargetCycleEnds) {
  CaptureLog log;
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100));
  Ptr a = leaf("a", {10, 10}), b = leaf("b", {10, 10}), c = leaf("c", {10, 10});
  group->add(a, Alignment::TopLeft);
  group->add(b, Alignment::Bottom, a);
  group->add(c, Alignment::Bottom, b);
  // Set directly on the fields, so no add call sees the loop. Looking for a visible target from c
  // now leads to b, a, b and so on, and relayout has to stop by itself.
  a->relativeTo = b;  // a and b now place each other
  a->alignment = Alignment::Bottom;
  a->hide();
  b->hide();
  group->relayout();
  group->relayout();
  // Two relayouts may report c no more than once. The next check accepts the message whichever
  // element it names.
  EXPECT_LE(log.count("Hidden layout targets form a cycle; \"c\" keeps its place"), 1u);
  EXPECT_TRUE(log.mentions("Hidden layout targets form a cycle"));
  a->relativeTo.reset();  // placement targets are held strongly: the test's own cycle must go
}

TEST_F(UiTest, ResizeToElements) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(), Padding(2));
  // Fixes the width at 200 and leaves the height, given as 0, to follow the children.
  group->resizeInitial(200, 0);
  Ptr a = leaf("a", {30, 10}), b = leaf("b", {30, 20}), badge = leaf("badge", {500, 500});
  badge->floating = true;
  group->addRelative(a, Alignment::TopLeft, Padding(), Alignment::Bottom);
  group->addRelative(b, Alignment::TopLeft, Padding(), Alignment::Bottom);
  group->add(badge, Alignment::TopRight);
  group->resizeToElements(false);
  // The height is 2 + 10 + 20 + 2 = 34: both stacked children and the padding above and below.
  EXPECT_EQ(group->getArea(), PixelRect(0, 0, 200, 34));  // the floating badge is left out
  // With 0 for both sides the width is free as well and becomes 2 + 30 + 2 = 34.
  group->resizeInitial(0, 0);
  group->resizeToElements(false);
  EXPECT_EQ(group->getArea().width, 34);
  a->hide();
  b->hide();
  group->resizeToElements(false);  // nothing counts: the size stays
  EXPECT_EQ(group->getArea(), PixelRect(0, 0, 34, 34));

  // Sizes from the constructor are fixed on both sides, so even a child of 300 x 300 does not
  // stretch the group.
  auto fixed = std::make_shared<ElementGroup>("fixed", PixelVector(120, 40));
  fixed->add(leaf("big", {300, 300}), Alignment::TopLeft);
  fixed->resizeToElements(false);
  EXPECT_EQ(fixed->getArea(), PixelRect(0, 0, 120, 40));
}

// Counts activations whether or not anything listens.
class Probe : public Element {
public:
  using Element::Element;
  void activate(PixelVector at) override {
    // Counted before the base class runs, so the call is recorded even if a listener then removes
    // the element.
    ++activated;
    Element::activate(at);
  }
  void secondaryActivate(PixelVector at) override {
    ++secondary;
    Element::secondaryActivate(at);
  }
  int activated = 0;
  int secondary = 0;
};

SDL_Event buttonUp(uint8_t button) {
  // The remaining fields stay zero, the event's own coordinates included; the tests pass the
  // position to handleEvent separately.
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONUP;
  event.button.state = SDL_RELEASED;
  event.button.button = button;
  return event;
}

TEST_F(UiTest, ClicksActivateUpToTheFirstListener) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100));
  group->setPosition(10, 10);
  auto a = std::make_shared<Probe>("a", PixelVector(50, 50));
  auto b = std::make_shared<Probe>("b", PixelVector(50, 50));
  auto c = std::make_shared<Probe>("c", PixelVector(50, 50));
  // All three children cover the same spot, so the order in which they are added decides who gets
  // the click first. It passes a, which has no listener, and ends at b, before c is reached.
  group->add(a, Alignment::TopLeft);
  group->add(b, Alignment::TopLeft);
  group->add(c, Alignment::TopLeft);
  int heard = 0;
  b->onActivate.listen([&](binding::Object) { ++heard; return true; });
  c->onActivate.listen([&](binding::Object) { ++heard; return true; });
  EXPECT_TRUE(group->handleEvent({20, 20}, buttonUp(SDL_BUTTON_LEFT)));
  EXPECT_EQ(a->activated, 1);
  EXPECT_EQ(b->activated, 1);
  EXPECT_EQ(c->activated, 0);
  EXPECT_EQ(heard, 1);
  // With no listener for it, a right click is reported as unhandled and secondaryActivate is not
  // even called.
  EXPECT_FALSE(group->handleEvent({20, 20}, buttonUp(SDL_BUTTON_RIGHT)));
  EXPECT_EQ(a->secondary + b->secondary, 0);
  EXPECT_FALSE(group->handleEvent({5, 5}, buttonUp(SDL_BUTTON_LEFT)));  // outside every child

  // A transparent group contains a point only where a visible child does. Once a is 10 x 10 at
  // (10, 10) and the others are hidden, 19 is the last pixel inside.
  group->setTransparency(true);
  EXPECT_TRUE(group->containsPoint({20, 20}));
  a->resize(10, 10);
  b->hide();
  c->hide();
  EXPECT_FALSE(group->containsPoint({25, 25}));  // inside the group, over no visible child
  EXPECT_TRUE(group->containsPoint({19, 19}));
}

TEST_F(UiTest, ListenerMayRemoveItsElementDuringTheClick) {
  auto group = std::make_shared<ElementGroup>("g", PixelVector(100, 100));
  auto a = std::make_shared<Probe>("a", PixelVector(50, 50));
  std::weak_ptr<Probe> watched = a;
  group->add(a, Alignment::TopLeft);
  group->add(leaf("b", {50, 50}), Alignment::TopLeft);
  // The lambda captures the group by reference. A shared_ptr copy would make the group, its child
  // and the child's listener hold each other, and nothing would be freed.
  a->onActivate.listen([&](binding::Object) {
    group->clear();
    return true;
  });
  // Leaves the group as the owner, so clear() in the listener drops that reference while the
  // element's own activate is still running, and empties the list of children in the middle of the
  // click.
  a.reset();
  EXPECT_TRUE(group->handleEvent({20, 20}, buttonUp(SDL_BUTTON_LEFT)));
  runLua(luaState(), "collectgarbage()");  // the element's Lua object went to the listeners
  EXPECT_TRUE(watched.expired());
}

TEST_F(UiTest, GroupModelUnderChildIds) {
  auto group = std::make_shared<ElementGroup>("g");
  Ptr a = leaf("a", {}), b = leaf("b", {});
  group->add(a);
  group->add(b);
  a->disable();
  b->disable();
  luaState().set("g", group);
  // A state of 5 is a visible, disabled element. The model is edited before loading: a becomes
  // enabled, and b loses its entry, so b can only stay enabled if the load skips children without
  // one.
  EXPECT_EQ(runLua(luaState(), R"(
      local m = {}
      g:saveToModel(m)
      local s = m.children.a.state .. ' ' .. m.children.b.state
      m.children.b = nil
      m.children.a.state = ElementState.Visible
      g:getElement('b'):enable()
      g:loadFromModel(m)
      g = nil
      return s)"),
            "5 5");
  EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(b->isEnabled());  // not in the model: untouched
}

TEST_F(UiTest, GroupLuaApi) {
  // addRelative returns the element it placed, which then serves as the target for the inner
  // group. Looking up an unknown id yields the group itself, not nil, so hasElement is the way to
  // test for a child. The empty element in the bottom right corner lands at x = 100 - 4 = 96.
  EXPECT_EQ(runLua(luaState(), R"(
      local g = ElementGroup.new('g', PixelVector.new(100, 100), Padding.new(4))
      local a = g:addRelative(Element.new(), Alignment.TopLeft)
      local first = Element.new()
      local e = ElementGroup.new('inner')
      g:add(e, Alignment.Right, a, Padding.new(1))
      g:layout(first, Alignment.BottomRight)
      local p = e:getPosition()
      return tostring(g:hasElement('missing')) .. ' ' .. tostring(g:getElement('missing') == g) .. ' ' ..
             tostring(g:getElement('inner') == e) .. ' ' .. first:getPosition().x .. ' ' .. g:getPadding().left)"),
            "false true true 96 4");
  // The extra parentheses keep only pcall's first result and drop the error message.
  EXPECT_EQ(runLua(luaState(), "return (pcall(function() ElementGroup.new('g'):add(5) end))"), "false");
}

TEST_F(UiTest, ElementHeldElsewhereIsNotAddedTwice) {
  CaptureLog log;
  auto one = std::make_shared<ElementGroup>("one");
  auto two = std::make_shared<ElementGroup>("two");
  Ptr e = leaf("e", {5, 5});
  one->add(e);
  one->add(e);
  EXPECT_EQ(one->getElements().size(), 1u);
  // An element has one parent at a time: this add is refused with a log message, and e has to be
  // removed from the first group before it can move.
  two->add(e);
  EXPECT_TRUE(two->getElements().empty());
  EXPECT_TRUE(log.mentions("already belongs to \"one\""));
  one->remove(e);
  two->add(e);  // removed: free to move
  EXPECT_EQ(e->getParent(), two);
}

}  // namespace
}  // namespace torvo::test
