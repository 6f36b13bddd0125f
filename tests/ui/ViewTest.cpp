/*
 * Drives views and the HUD through events, updates, Lua calls and drawing, and checks who is
 * asked, who consumes and what survives. Events go in at the view, which passes them to its
 * children and to the handlers of a Lua table bound to it; the tests read the outcome from
 * counters, a string built up in Lua or the log. Ownership is shared between C++ and Lua, so tests
 * that set a Lua global clear it again before they end. The drawing tests use a recording renderer
 * and compare the sprites it collected.
 */
#include "UiFixture.h"

#include "support/CaptureLog.h"
#include "system/render/RenderFixture.h"
#include "ui/Hud.h"
#include "ui/View.h"

#include <SDL2/SDL_events.h>

#include <vector>

namespace torvo::test {
namespace {

using Ptr = std::shared_ptr<Element>;

// The pointer position is left at zero because handleEvent() receives it as a separate argument.
// Every type except button-up counts as pressed.
SDL_Event mouseEvent(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  event.button.state = type == SDL_MOUSEBUTTONUP ? SDL_RELEASED : SDL_PRESSED;
  event.button.button = SDL_BUTTON_LEFT;
  return event;
}

SDL_Event keyDown() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = SDLK_a;
  return event;
}

// Counts the events its own handling is offered.
class Listener : public Element {
public:
  using Element::Element;
  // Returning false leaves the event unconsumed, so a true result in a test must come from the
  // view and not from this child.
  bool handleEvent(PixelVector, const SDL_Event&) override {
    ++offered;
    return false;
  }
  int offered = 0;
};

TEST_F(UiTest, ViewEventRouting) {
  // The view covers 50 to 150 on both axes and the child its first 10 pixels, so (55, 55) lies in
  // both and (10, 10) in neither.
  auto view = std::make_shared<View>("menu", DialogPlacement::Center, PixelVector(100, 100));
  view->setPosition(50, 50);
  auto child = std::make_shared<Listener>("child", PixelVector(10, 10));
  view->add(child, Alignment::TopLeft);

  EXPECT_FALSE(view->handleEvent({55, 55}, mouseEvent(SDL_MOUSEMOTION)));
  EXPECT_EQ(child->offered, 0);  // motion only re-tests hover
  EXPECT_TRUE(child->isHighlighted());
  EXPECT_TRUE(view->handleEvent({55, 55}, mouseEvent(SDL_MOUSEBUTTONDOWN)));  // inside: consumed
  // A press outside is not consumed, but the child is still offered it, which brings its count to
  // 2. Children therefore have to check the position themselves.
  EXPECT_FALSE(view->handleEvent({10, 10}, mouseEvent(SDL_MOUSEBUTTONDOWN)));
  EXPECT_EQ(child->offered, 2);

  // handleKeyDown returns true and so consumes the key, while handleMouseMotion returns nothing,
  // which counts as not consumed. Each working handler appends a word, so the string proves both
  // that it ran and in which order.
  binding::CallResult model = luaState().run(R"(
      return {seen = '', handleKeyDown = function(self) self.seen = self.seen .. 'key ' return true end,
              handleMouseMotion = function(self) self.seen = self.seen .. 'motion ' end,
              update = function(self, time) self.seen = self.seen .. 'update ' end,
              updateFixed = function(self) error('broken') end})");
  ASSERT_TRUE(model.valid());
  view->setLuaTable(binding::Object(model.lua(), model.index(0)));
  CaptureLog log;
  EXPECT_TRUE(view->handleEvent({0, 0}, keyDown()));
  EXPECT_FALSE(view->handleEvent({0, 0}, mouseEvent(SDL_MOUSEMOTION)));
  view->update({0, 0}, FrameTime{});
  // The Lua error must stay inside the view: it ends up in the log and the test carries on.
  view->updateFixed(FrameTime{});
  view->handleScaleChange();  // no such method: nothing
  EXPECT_EQ(view->getLuaTable().as<binding::Table>().get<std::string>("seen"), "key motion update ");
  EXPECT_TRUE(log.mentions("Failed to update UI View: "));
  // Ends the view's hold on the Lua table before the test returns, so the collection in TearDown()
  // can reclaim it.
  view->setLuaTable(binding::Object());
}

TEST_F(UiTest, HoverRetestWaitsForKeyboardFocus) {
  auto view = std::make_shared<View>("menu", DialogPlacement::None, PixelVector(100, 100));
  Ptr child = std::make_shared<Element>("child", PixelVector(10, 10));
  view->add(child, Alignment::TopLeft);
  // Adding a child asks for a new hover test, since it may have appeared under a resting pointer.
  EXPECT_TRUE(view->needsHoverRetest());
  // The pointer is over the child, but without keyboard focus the update must not highlight it.
  // The same call after setFocus() does, and clears the request.
  view->update({5, 5}, FrameTime{});
  EXPECT_FALSE(child->isHighlighted());
  view->setFocus(FocusTypes::KeyboardFocus);
  view->update({5, 5}, FrameTime{});
  EXPECT_TRUE(child->isHighlighted());
  EXPECT_FALSE(view->needsHoverRetest());
  EXPECT_EQ(child->getView(), view);
}

// Saves (12, 34), moves to the origin and loads the position back. The second load carries a
// number where a position belongs and must leave the restored one alone.
TEST_F(UiTest, ViewModelKeepsPosition) {
  auto view = std::make_shared<View>("menu", DialogPlacement::None, PixelVector(100, 100));
  view->setPosition(12, 34);
  luaState().set("v", view);
  EXPECT_EQ(runLua(luaState(), "local m = {}; v:saveToModel(m); v:setPosition(0, 0); v:loadFromModel(m);"
                               "v:loadFromModel({position = 5}); local p = v:getPosition(); v = nil; return p.x .. ',' .. p.y"),
            "12,34");
}

// A handler that drops its own view from the list that owns it, as a script closing its screen
// from a key handler does.
TEST_F(UiTest, HandlerMayDropItsOwnView) {
  // The vector is the one lasting owner, so clearing it from the handler drops that reference
  // while handleEvent() is still running.
  std::vector<std::shared_ptr<View>> screens{std::make_shared<View>("menu", DialogPlacement::None, PixelVector(10, 10))};
  luaState().set("closeScreen", std::function<void()>([&] { screens.clear(); }));
  binding::CallResult model = luaState().run("return {handleKeyDown = function() closeScreen() return true end}");
  ASSERT_TRUE(model.valid());
  screens[0]->setLuaTable(binding::Object(model.lua(), model.index(0)));
  std::weak_ptr<View> watched = screens[0];
  // Called through a raw pointer because a shared_ptr in the test would keep the view alive and
  // hide the case. After the call the pointer dangles and must not be used.
  View* raw = screens[0].get();
  EXPECT_TRUE(raw->handleEvent({0, 0}, keyDown()));
  // Shows that whatever kept the view alive during the call let go of it afterwards.
  EXPECT_TRUE(watched.expired());
  // The callback refers to the local vector, so Lua must not keep it beyond this function.
  luaState().set("closeScreen", binding::Object());
}

TEST_F(UiTest, KeptGroupOutlivesItsScreen) {
  auto view = std::make_shared<View>("menu", DialogPlacement::None, PixelVector(100, 100));
  view->add(std::make_shared<ElementGroup>("panel"));
  luaState().set("v", view);
  // The Lua globals become further owners of the view and its group. Clearing v leaves keptView as
  // the reference that carries the view past the reset below.
  runLua(luaState(), "kept = v:getElement('panel'); keptView = v; v = nil");
  view.reset();  // the manager dropped the screen
  // Adding to the group and laying it out again must work without the C++ owner. Both globals are
  // cleared before returning, since the Lua state outlives the chunk.
  EXPECT_EQ(runLua(luaState(), R"(
      kept:add(Element.new())
      kept:relayout()
      local name = keptView:getName() .. ' ' .. tostring(keptView:hasElement('panel'))
      kept, keptView = nil, nil
      return name)"),
            "menu true");
}

// Lua sees the enums as plain numbers: Right reads as 3, GamepadFocus as 2 and Fullscreen as 4.
// Changing the order of either enum breaks the expected string.
TEST_F(UiTest, ViewLuaApi) {
  auto view = std::make_shared<View>("menu", DialogPlacement::Right, PixelVector(100, 100));
  luaState().set("v", view);
  EXPECT_EQ(runLua(luaState(), R"(
      v:setFocus(FocusTypes.GamepadFocus)
      local s = v:getName() .. ' ' .. v:getPlacement() .. ' ' .. tostring(v:hasFocus()) .. ' ' .. v:getFocus()
      v:loseFocus()
      s = s .. ' ' .. tostring(v:hasFocus()) .. ' ' .. DialogPlacement.Fullscreen
      v:add(Element.new())
      v = nil
      return s)"),
            "menu 3 true 2 false 4");
}

// Does not derive from UiTest, so it has to reset the UI scale itself.
class ViewDrawing : public RenderFixture {
protected:
  void SetUp() override {
    // Must come first, because the renderer is used a few lines below. The texture likewise
    // precedes the region, which refers to its handle.
    start(gpu::Backend::Recording);
    const ResourceHandle texture = resource::registerTexture({7, 64, 64});
    region = atlases::registerRegion(HashString("ui.dot"), "", texture, {0, 0, 1, 1});
    renderer->setCurrentLayer(std::make_shared<RenderLayer>());
  }
  void TearDown() override {
    ui::setUiScale(1.0f);
    RenderFixture::TearDown();
  }
  uint16_t region = 0;
};

// Draws one dot at its place in each pass; the overlay dot sits 1000 pixels lower.
class Dot : public Element {
public:
  Dot(const std::string& id, uint16_t region) : Element(id, PixelVector(4, 4)), region_(region) {}
  // Draws straight to the renderer and leaves the queue alone, so the recorded sprites keep the
  // order of the calls.
  void draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) override { dot(renderer, origin, 0, layer); }
  void drawOverlay(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) override {
    dot(renderer, origin, 1000, layer);
  }
  // One entry per draw call, so an element drawn in both passes collects two.
  std::vector<uint8_t> layers;

private:
  void dot(Renderer& renderer, PixelVector origin, int lower, uint8_t layer) {
    layers.push_back(layer);
    renderer.draw(Sprite(region_, Vector(static_cast<float>(origin.x + getPosition().x),
                                         static_cast<float>(origin.y + getPosition().y + lower))));
  }
  uint16_t region_;
};

TEST_F(ViewDrawing, TreeIsDrawnBreadthFirstInTwoPasses) {
  auto view = std::make_shared<View>("menu", DialogPlacement::None, PixelVector(100, 100));
  view->setPosition(10, 20);
  auto first = std::make_shared<Dot>("first", region);
  auto group = std::make_shared<ElementGroup>("group", PixelVector(50, 50));
  auto nested = std::make_shared<Dot>("nested", region);
  auto last = std::make_shared<Dot>("last", region);
  view->add(first, Alignment::TopLeft);
  // Padding counts top first and left last. The group starts at x 10 + 30 = 40, its child at 40 +
  // 5 = 45, and the 60 given to the last dot puts it at y 20 + 60 = 80.
  view->add(group, Alignment::TopLeft, Padding(0, 0, 0, 30));
  group->add(nested, Alignment::TopLeft, Padding(0, 0, 0, 5));
  view->add(last, Alignment::TopLeft, Padding(60, 0, 0, 0));
  auto hidden = std::make_shared<Dot>("hidden", region);
  view->add(hidden, Alignment::Center);
  // Hidden after being added, so it is part of the tree but must leave no sprite in either pass.
  hidden->hide();

  RenderLayer layer;
  view->render(*renderer, layer);
  std::vector<std::pair<float, float>> drawn;
  for (uint16_t i = 0; i < renderer->spriteCount(); ++i) {
    drawn.emplace_back(renderer->sprites()[i].position[0], renderer->sprites()[i].position[1]);
  }
  // first, last (the view's children), then nested (the group's), then the same in the overlay.
  const std::vector<std::pair<float, float>> expected = {{10, 20}, {10, 80}, {45, 20}, {10, 1020}, {10, 1080}, {45, 1020}};
  EXPECT_EQ(drawn, expected);
  // The first pass hands the nested dot layer 2 and the overlay pass layer 3.
  EXPECT_EQ(nested->layers, (std::vector<uint8_t>{2, 3}));

  auto empty = std::make_shared<View>("empty", DialogPlacement::None, PixelVector());
  empty->add(std::make_shared<Dot>("orphan", region));
  // The renderer keeps the sprites of the earlier render, so the check compares counts instead of
  // expecting zero.
  const uint16_t before = renderer->spriteCount();
  empty->render(*renderer, layer);
  EXPECT_EQ(renderer->spriteCount(), before);
}

// The HUD follows the window in screen pixels: at scale 2 it still measures Width by Height, and a
// change to scale 3 leaves the resized 200 by 100 as it is.
TEST_F(ViewDrawing, HudCoversTheWindow) {
  ui::setUiScale(2.0f);
  auto hud = std::make_shared<Hud>("hud", DialogPlacement::None);
  EXPECT_EQ(hud->getArea(), PixelRect(0, 0, Width, Height));
  // Shares the type name of a view, so selectors written for "view" apply to it too.
  EXPECT_EQ(hud->getTypeName(), HashString("view"));
  renderer->resize(PixelVector(200, 100));
  hud->resize(renderer->getSize());  // what the manager does on a window size change
  EXPECT_EQ(hud->getArea(), PixelRect(0, 0, 200, 100));
  hud->onScaleChanged(3.0f);
  EXPECT_EQ(hud->getArea(), PixelRect(0, 0, 200, 100));
}

TEST_F(UiTest, HudRoutesEventsToVisibleWidgets) {
  auto hud = std::make_shared<Hud>("hud", DialogPlacement::None);
  // No renderer is started in this test, so the size is given by hand.
  hud->resize(800, 600);
  auto own = std::make_shared<Listener>("own", PixelVector(800, 600));
  hud->add(own, Alignment::TopLeft);
  auto bar = std::make_shared<View>("bar", DialogPlacement::None, PixelVector(10, 10));
  auto hiddenBar = std::make_shared<View>("hiddenBar", DialogPlacement::None, PixelVector(10, 10));
  auto parented = std::make_shared<View>("parented", DialogPlacement::None, PixelVector(10, 10));
  auto holder = std::make_shared<ElementGroup>("holder");
  // Gives the widget a parent before the HUD sees it.
  holder->add(parented);
  auto barChild = std::make_shared<Listener>("barChild", PixelVector(10, 10));
  bar->add(barChild, Alignment::TopLeft);
  auto hiddenChild = std::make_shared<Listener>("hiddenChild", PixelVector(10, 10));
  hiddenBar->add(hiddenChild, Alignment::TopLeft);
  hiddenBar->hide();

  luaState().set("hud", hud);
  luaState().set("bar", bar);
  luaState().set("hiddenBar", hiddenBar);
  luaState().set("parented", parented);
  // The table passed first becomes the widget's Lua table, which is how name = 'p' can be read
  // back below. An unknown widget name yields nil.
  EXPECT_EQ(runLua(luaState(), R"(
      hud:addWidget({}, bar); hud:addWidget({}, hiddenBar); hud:addWidget({name = 'p'}, parented)
      local s = tostring(hud:hasWidget('bar')) .. ' ' .. tostring(hud:getWidget('missing')) .. ' ' ..
                tostring(hud:getWidget('bar') == bar) .. ' ' .. tostring(hud:hasElement('bar'))
      hud, bar, hiddenBar, parented = nil, nil, nil, nil
      return s)"),
            "true nil true true");
  EXPECT_EQ(bar->getParent(), hud);
  // A widget without a parent is adopted by the HUD and placed on layer 1.
  EXPECT_EQ(bar->getLayer(), 1);
  EXPECT_EQ(parented->getParent(), holder);  // a widget with a parent keeps it
  EXPECT_EQ(parented->getLuaTable().as<binding::Table>().get<std::string>("name"), "p");

  EXPECT_FALSE(hud->handleEvent({5, 5}, mouseEvent(SDL_MOUSEBUTTONUP)));
  EXPECT_EQ(barChild->offered, 1);
  EXPECT_EQ(hiddenChild->offered, 0);
  EXPECT_EQ(own->offered, 0);  // the HUD's own children are not asked

  // Clearing empties the widgets but does not unregister them: "bar" is still known and has lost
  // its child.
  hud->clear();
  EXPECT_TRUE(hud->hasWidget("bar"));
  EXPECT_TRUE(bar->getElements().empty());
  EXPECT_EQ(hud->getElements().size(), 1u);
  hud->removeWidget("bar");
  // Removing a name that was not registered is allowed and does nothing.
  hud->removeWidget("nothing");
  EXPECT_FALSE(hud->hasWidget("bar"));
  EXPECT_FALSE(hud->hasElement("bar"));
  // The local pointers still hold the views, including the removed one, so each gives up the table
  // it got from addWidget().
  bar->setLuaTable(binding::Object());
  hiddenBar->setLuaTable(binding::Object());
  parented->setLuaTable(binding::Object());
}

}  // namespace
}  // namespace torvo::test
