/*
 * Exercises one Element through its C++ methods and its Lua binding: the events it fires, its
 * geometry and layers, its saved model and its release once dropped. The event tests run the
 * Listen script, which records event names in the Lua global fired, then change the element and
 * compare the joined names with the expected order. The scale and the settings are reached through
 * free functions and outlive an element, so a test that needs particular values sets them before
 * it measures.
 */
#include "UiFixture.h"

#include "base/settings/Settings.h"

namespace torvo::test {
namespace {

// Lua listeners on every event of `e` append the event's name to the global list `fired`.
const char* const Listen = R"(
  fired = {}
  local el = e
  for _, name in ipairs({'onShow', 'onHide', 'onMouseEnter', 'onMouseLeave', 'onActivate', 'onConfirm',
                         'onSelect', 'onDeselect', 'onShowTooltip', 'onHideTooltip'}) do
    if name ~= 'onConfirm' or withConfirm then
      e[name]:listen(function(self) assert(self == el); fired[#fired + 1] = name:sub(3); return true end)
    end
  end
)";

struct EventCase {
  const char* name;
  // Runs before any listener exists, so the events it causes stay out of fired; it only prepares
  // the starting state.
  const char* setup;    // Lua, before listening
  const char* actions;  // Lua, after listening
  const char* fired;    // the events, in order
};

class ElementEvents : public UiTest, public testing::WithParamInterface<EventCase> {};

TEST_P(ElementEvents, FireAsTheStateChanges) {
  auto e = std::make_shared<Element>("e");
  const EventCase& c = GetParam();
  // The order within this one chunk matters: Listen reads withConfirm, and a setup placed after
  // Listen would have its own events recorded.
  const std::string code = std::string("withConfirm = false\n") + c.setup + Listen + c.actions +
                           "\nreturn table.concat(fired, ' ')";
  EXPECT_EQ(withElement(e, code), c.fired);
}

// Calls that leave the state as it is, such as a second show or highlight, add no event. Hiding a
// highlighted element ends the highlight first, so MouseLeave comes before Hide.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementEvents,
    testing::Values(EventCase{"ShowWhenVisible", "", "e:show()", ""},
                    EventCase{"HideWhenHidden", "e:hide()", "e:hide()", ""},
                    EventCase{"HideHighlighted", "", "e:highlight(); e:hide()", "MouseEnter MouseLeave Hide"},
                    EventCase{"ShowAgain", "e:hide()", "e:show(); e:show()", "Show"},
                    EventCase{"HighlightTwice", "", "e:highlight(); e:highlight()", "MouseEnter"},
                    EventCase{"UnhighlightThenHighlight", "e:highlight()", "e:unhighlight(); e:highlight()", "MouseLeave MouseEnter"},
                    EventCase{"SetVisibleFalse", "", "e:setVisible(false); e:setVisible(true)", "Hide Show"}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, NativeEntryPointsFireTheirEvents) {
  auto e = std::make_shared<Element>("e");
  withElement(e, std::string("withConfirm = false\n") + Listen);
  e->highlight();
  e->select({0, 0});  // already highlighted: no MouseEnter
  e->confirm({0, 0});  // no onConfirm listener: onActivate
  // Also ends the highlight made above, so this one call yields MouseLeave, Deselect and
  // HideTooltip, in that order.
  e->deselect({0, 0});
  e->updateHover({5, 5});  // outside the empty area: nothing
  // Gives the element an area from 0 to 9 on both axes, so the point (5, 5) that did nothing
  // before now fires MouseEnter and ShowTooltip.
  e->resize(10, 10);
  e->updateHover({5, 5});
  e->updateHover({10, 5});  // the right edge is outside
  EXPECT_EQ(runLua(luaState(), "return table.concat(fired, ' ')"),
            "MouseEnter Select ShowTooltip Activate MouseLeave Deselect HideTooltip MouseEnter ShowTooltip MouseLeave HideTooltip");
  // Listen starts a new fired list and adds listeners again, now with onConfirm among them. Both
  // onConfirm and onActivate then have one, and the lone Confirm shows that onActivate is only the
  // fallback.
  withElement(e, "withConfirm = true; e.onActivate:clear();" + std::string(Listen));
  e->confirm({0, 0});
  EXPECT_EQ(runLua(luaState(), "return table.concat(fired, ' ')"), "Confirm");
  runLua(luaState(), "fired = nil");
}

TEST_F(UiTest, GeometryAndLayers) {
  ui::setUiScale(1.5f);
  auto e = std::make_shared<Element>("e", PixelVector(100, 0));
  // The unscaled width 100 times 1.5 gives 150.
  EXPECT_EQ(e->getArea(), PixelRect(0, 0, 150, 0));
  // A 0 keeps that side as it is, so the width stays 150.
  e->resize(0, 40);
  EXPECT_EQ(e->getArea(), PixelRect(0, 0, 150, 40));
  e->onScaleChanged(2.0f);
  EXPECT_EQ(e->getArea(), PixelRect(0, 0, 200, 40));  // a side without an unscaled size keeps its size

  e->resize(21, 21);
  EXPECT_EQ(e->getCursorPoint({}), PixelVector(4, 10));
  EXPECT_EQ(e->getGrabbedPoint(), PixelVector(10, -6));
  e->layerOffset = 2;
  e->setLayer(10);
  // The layer is a sum: 10 from setLayer, 2 from layerOffset and 1 from this bump give 13.
  e->layoutBump = 1;
  EXPECT_EQ(e->getLayer(), 13);

  // With sides of 21 the element covers 5 to 25, so 5 is inside and 26 is not.
  e->setPosition(5, 5);
  EXPECT_TRUE(e->containsPoint({5, 5}));
  EXPECT_FALSE(e->containsPoint({26, 10}));
  e->hide();
  EXPECT_FALSE(e->containsPoint({6, 6}));
}

// A parent that counts resize notifications, as containers relayout on them.
class Counting : public Element {
public:
  using Element::Element;
  void onChildResized(const std::shared_ptr<Element>&) override { ++resized; }
  int resized = 0;
};

TEST_F(UiTest, ResizeTellsTheParentOnlyOfChanges) {
  auto parent = std::make_shared<Counting>("p");
  auto child = element("c", parent);
  child->resize(0, 0);
  EXPECT_EQ(parent->resized, 0);
  // The first call is a change, the repeat is not, and the third keeps the width at 10 but takes
  // the height from 20 to 40: two notifications.
  child->resize(10, 20);
  child->resize(10, 20);
  child->resize(0, 40);
  EXPECT_EQ(parent->resized, 2);
  EXPECT_EQ(child->getArea(), PixelRect(0, 0, 10, 40));
  child->setPosition(3, 4);
  parent->setPosition(10, 10);
  EXPECT_EQ(child->getAbsolutePosition(), PixelVector(13, 14));
  parent.reset();  // a destroyed parent is no parent
  EXPECT_EQ(child->getAbsolutePosition(), PixelVector(3, 4));
  // There is no parent left to notify, and the resize must still run through.
  child->resize(1, 1);
}

TEST_F(UiTest, ModelKeepsStateAndExactClass) {
  auto e = std::make_shared<Element>("e");
  e->setClass(std::string("warning"));
  e->disable();
  EXPECT_EQ(withElement(e, R"(
      local model = {}
      e:saveToModel(model)
      local copy = Element.new()
      copy:loadFromModel(model)
      return tostring(copy:getState() == e:getState() and copy:getClass() == e:getClass()) .. ' ' .. type(model.class))"),
            "true string");
  // Old models carry the class as a number; a whole number within 2^53 is exact either way.
  EXPECT_EQ(withElement(e, "e:loadFromModel({class = 5, state = 2.5}); return e:getClass() .. ' ' .. e:getState()"), "5 0");
  // Text that is no number leaves the class 5 from the load above in place, while an unusable
  // state gives 0, as 2.5 did.
  EXPECT_EQ(withElement(e, "e:loadFromModel({class = 'junk', state = 'x'}); return e:getClass() .. ' ' .. e:getState()"), "5 0");
  // 257 is 256 + 1 and comes back as 1, its low eight bits.
  EXPECT_EQ(withElement(e, "e:loadFromModel({state = 257}); return e:getState()"), "1");
}

TEST_F(UiTest, ModelClassKeepsStyleAfterLoad) {
  auto sheet = style("return {cursorOffset = {['x:warning'] = PixelVector.new(7, 7)}}");
  auto saved = element("x", nullptr, sheet);
  saved->setClass(std::string("warning"));
  auto loaded = element("x", nullptr, sheet);
  // Styles are applied while the class is still unset, so the 'x:warning' entry can only match
  // after the load has brought the class in and the attributes are refreshed.
  loaded->applyStyles();
  luaState().set("saved", saved);
  luaState().set("loaded", loaded);
  // Both globals end as nil so that they do not keep the elements alive in the Lua state.
  EXPECT_EQ(runLua(luaState(), "local m = {}; saved:saveToModel(m); loaded:loadFromModel(m); saved, loaded = nil, nil"), "");
  loaded->refreshAttributes();
  EXPECT_EQ(loaded->getClassHash(), hash_str("warning"));
  EXPECT_EQ(loaded->cursorOffset.get(), PixelVector(7, 7));
}

TEST_F(UiTest, LuaMembers) {
  auto e = std::make_shared<Element>("e");
  // The number 5 is the class itself, whereas the string '5' is hashed, with the result expected
  // in 32 bits. The position (3, 4) moved by (1, 1) gives the 4,5.
  EXPECT_EQ(withElement(e, R"(
      e:setClass(5); local a = e:getClass()
      e:setClass('5'); local b = e:getClass()
      e:setPosition(PixelVector.new(3, 4)); e:move(1, 1); e:resize(10, 12)
      e.layerOffset = 3; e.floating = true
      local area = e:getArea()
      return a .. ' ' .. b .. ' ' .. area.x .. ',' .. area.y .. ',' .. area.width .. ',' .. area.height .. ' ' ..
             e.layerOffset .. ' ' .. tostring(e.floating) .. ' ' .. tostring(e:isEnabled()))"),
            "5 " + std::to_string(static_cast<uint32_t>(hash_str("5"))) + " 4,5,10,12 3 true true");
  // Equality does not mean identity: two separate new elements compare equal.
  EXPECT_EQ(runLua(luaState(), "local a, b = Element.new(), Element.new(); return tostring(a == b)"), "true");
  EXPECT_EQ(withElement(e, "return tostring(e == Element.new())"), "false");
  EXPECT_EQ(withElement(e, "local ok = pcall(e.setClass, e, {}); return tostring(ok)"), "false");
}

TEST_F(UiTest, DroppedElementsAreFreed) {
  auto sheet = style("return {cursorOffset = {x = PixelVector.new(1, 1), element = {root = PixelVector.new(2, 2)}}}");
  auto root = element("root", nullptr, sheet);
  std::weak_ptr<Element> watched;
  {
    auto e = element("x", root);
    e->applyStyles();
    withElement(e, "e.onShow:listen(function() end)");
    watched = e;
  }
  // Lua objects that refer to the element hold it until they are collected, so a full collection
  // has to come before the check.
  runLua(luaState(), "collectgarbage()");
  EXPECT_TRUE(watched.expired());
}

TEST_F(UiTest, ScaleSettings) {
  settings::clear();
  ui::applyScaleSettings();
  EXPECT_EQ(ui::uiScale(), 1.0f);
  // The settings are percentages: 150 becomes 1.5 and 80 becomes 0.8.
  settings::setInt(HashString("UIScale"), 150);
  settings::setInt(HashString("TextScale"), 80);
  ui::applyScaleSettings();
  EXPECT_EQ(ui::uiScale(), 1.5f);
  EXPECT_EQ(ui::textScale(), 0.8f);
  settings::clear();
}

}  // namespace
}  // namespace torvo::test
