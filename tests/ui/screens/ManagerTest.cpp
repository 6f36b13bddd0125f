/*
 * Drives a UI manager through the three ways it is used: direct calls by key, SDL events and Lua
 * scripts. Each test registers its views first, since a call for an unregistered key has no
 * effect, then acts on them and reads back position, visibility, focus and stack order. The view
 * stack is the shared state behind most of it: its back is the uppermost view, focusing moves a
 * view there, and hiding sends it to the front. Sizes and expected positions rest on the fixture's
 * 1920 x 1080 window, whose centre is (960, 540).
 */
#include "ScreensFixture.h"

#include "ui/Hud.h"

#include <vector>

namespace torvo::test {
namespace {

// The expected left edge for one placement. Only x varies: y is the window's middle less half the
// dialog's 200 pixels, 540 - 100 = 440.
struct PlacementCase {
  DialogPlacement placement;
  int32_t x;
};

TEST_F(Screens, DialogsArePlacedByTheirPlacement) {
  // For a 300-pixel dialog these are 404, 1216 and 810. Left and Right keep their inner edge 256
  // pixels from the centre line, so Left must also subtract its own width while Right does not.
  for (const PlacementCase& c : {PlacementCase{DialogPlacement::Left, 960 - 300 - 256},
                                 PlacementCase{DialogPlacement::Right, 960 + 256},
                                 PlacementCase{DialogPlacement::Center, 960 - 150}}) {
    // The same key is created again in each pass, so show must act on the newest entry and not on
    // the dialog of the pass before.
    auto made = dialog("placed", c.placement);
    ui->show("placed");
    EXPECT_EQ(made->getPosition(), PixelVector(c.x, 540 - 100)) << static_cast<int>(c.placement);
  }
  // A view that is not a dialog stays where it is.
  auto view = ui->createView(table(), "plain", "plain", binding::Object());
  // Set before show, so that a placement wrongly applied to a plain view would overwrite it.
  view->setPosition(5, 6);
  ui->show("plain");
  EXPECT_EQ(view->getPosition(), PixelVector(5, 6));
}

// Left and Right may stand side by side, Center excludes both, a second dialog on a side excludes
// the first, and None takes no part in the exclusion.
TEST_F(Screens, ShowingAPlacedViewClosesTheOnesItExcludes) {
  auto left = dialog("left", DialogPlacement::Left);
  auto right = dialog("right", DialogPlacement::Right);
  auto free = dialog("free", DialogPlacement::None);
  ui->show("free");
  ui->show("left");
  ui->show("right");
  EXPECT_TRUE(left->isVisible() && right->isVisible() && free->isVisible());
  // The other dialog is looked up from the caller's side: asked with Left while both sides are
  // open it finds one, but Center has no opposite side and gets an invalid object even though two
  // dialogs are visible.
  EXPECT_TRUE(ui->getOtherDialog(DialogPlacement::Left).valid());
  EXPECT_FALSE(ui->getOtherDialog(DialogPlacement::Center).valid());

  // A different key with the same placement: the side counts, not the name, so "left" closes while
  // "right" stays.
  auto secondLeft = dialog("left2", DialogPlacement::Left);
  ui->show("left2");
  EXPECT_FALSE(left->isVisible());
  EXPECT_TRUE(secondLeft->isVisible() && right->isVisible());
  EXPECT_EQ(ui->getViewStack().front(), left);  // hidden ones go to the back

  auto center = dialog("center", DialogPlacement::Center);
  ui->show("center");
  EXPECT_FALSE(secondLeft->isVisible() || right->isVisible());
  EXPECT_TRUE(center->isVisible());
  EXPECT_TRUE(free->isVisible());  // None is never closed by show
  // Showing a view also focuses it; no separate focus call is made here.
  EXPECT_EQ(ui->getFocused(), center);
  EXPECT_TRUE(center->hasFocus());

  // Unlike show, hideDialogs also takes down dialogs placed with None.
  ui->hideDialogs();
  EXPECT_FALSE(center->isVisible() || free->isVisible());
  // Names nobody registered change nothing and register nothing.
  ui->show("nobody");
  ui->setVisible("nobody", true);
  ui->focus("nobody");
  // The lookup yields an empty pointer, which also proves that the three calls above did not
  // insert an entry under the unknown key.
  EXPECT_FALSE(ui->getView("nobody"));
}

TEST_F(Screens, F1FlipsTheDebugOutlinesOnEveryKeyDown) {
  const bool before = UIManager::debugOutlines();
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.state = SDL_PRESSED;
  f1.key.keysym.sym = SDLK_F1;
  EXPECT_TRUE(ui->handleEvent({}, f1));
  EXPECT_EQ(UIManager::debugOutlines(), !before);
  f1.key.repeat = 1;  // a held key's repeats flip too
  EXPECT_TRUE(ui->handleEvent({}, f1));
  EXPECT_EQ(UIManager::debugOutlines(), before);
  EXPECT_TRUE(ui->handleEvent({}, f1));
  EXPECT_EQ(UIManager::debugOutlines(), !before);
  // The fourth flip in this test. The flag is read and toggled through the class, not through one
  // manager, so an even number of flips leaves it as the test found it.
  UIManager::toggleDebug();
  EXPECT_EQ(UIManager::debugOutlines(), before);
  // A copy that differs from the handled event in its key symbol alone, so the symbol is what
  // decides whether the event is consumed.
  SDL_Event other = f1;
  other.key.keysym.sym = SDLK_a;
  EXPECT_FALSE(ui->handleEvent({}, other));
}

// Re-creating a key replaces its entry, also when the views' names differ from the key.
TEST_F(Screens, ACreatedKeyReplacesItsEntryWhateverTheViewIsCalled) {
  // The view's name and its key differ on purpose. If the stack matched old entries by name
  // instead of key, the first view would stay behind and the size below would be 2.
  auto first = ui->createView(table(), "inventory_panel", "inventory", binding::Object());
  auto second = ui->createView(table(), "inventory_panel", "inventory", binding::Object());
  ASSERT_EQ(ui->getViewStack().size(), 1u);
  EXPECT_EQ(ui->getViewStack().front(), second);
  ui->remove("inventory");
  EXPECT_TRUE(ui->getViewStack().empty());
  EXPECT_FALSE(ui->getView("inventory"));
  // Without a key a view is styled but neither registered nor stacked.
  ui->createView(table(), "loose", "", binding::Object());
  EXPECT_TRUE(ui->getViewStack().empty());
}

TEST_F(Screens, ClicksFocusTheUpperViewAndMotionStopsAtTheViewUnderTheMouse) {
  auto lower = dialog("lower", DialogPlacement::None);
  auto upper = dialog("upper", DialogPlacement::None);
  for (const auto& d : {lower, upper}) {
    d->setPosition(100, 100);
    d->show();
  }
  // Both dialogs cover the same pixels, so only stack order separates them. The second focus call
  // puts "upper" back on top.
  ui->focus("lower");  // lower on top for now
  ui->focus("upper");
  // Motion is not consumed even over a view; isCursorOver is what reports the hit. The button
  // press at the same point is consumed.
  EXPECT_FALSE(ui->handleEvent({150, 150}, mouse(SDL_MOUSEMOTION, 150, 150)));
  EXPECT_TRUE(ui->isCursorOver());
  EXPECT_EQ(ui->getCursorSprite().position, Vector(150, 150));
  EXPECT_TRUE(ui->handleEvent({150, 150}, mouse(SDL_MOUSEBUTTONDOWN, 150, 150)));
  EXPECT_TRUE(upper->hasFocus());
  EXPECT_FALSE(lower->hasFocus());

  // A disabled view no longer catches the click, which goes through to the view below it; that one
  // moves to the back of the stack and gains focus.
  upper->disable();
  ui->handleEvent({150, 150}, mouse(SDL_MOUSEBUTTONDOWN, 150, 150));
  EXPECT_EQ(ui->getViewStack().back(), lower);
  EXPECT_TRUE(lower->hasFocus());

  // The dialogs span (100, 100) to (400, 300), so this point hits neither and the flag has to be
  // cleared again.
  EXPECT_FALSE(ui->handleEvent({1500, 900}, mouse(SDL_MOUSEMOTION, 1500, 900)));
  EXPECT_FALSE(ui->isCursorOver());
}

TEST_F(Screens, FocusLeavesTheHudAndTheTooltipAlone) {
  // Focused first so that there is a focus to lose when the Hud is asked to take it.
  auto menu = dialog("menu", DialogPlacement::None);
  ui->focus("menu");
  auto hud = ui->createHud(table(), "Hud", DialogPlacement::None);
  // A copy, not a reference: comparing it afterwards detects a reordering as well as an added or
  // removed view.
  const std::vector<std::shared_ptr<View>> before = ui->getViewStack();
  ui->focus("Hud");
  EXPECT_EQ(ui->getViewStack(), before);
  EXPECT_FALSE(hud->hasFocus());
  EXPECT_TRUE(menu->hasFocus());
}

TEST_F(Screens, AWindowSizeChangeResizesTheHuds) {
  auto hud = ui->createHud(table(), "Hud", DialogPlacement::None);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  event.window.data1 = 800;
  event.window.data2 = 600;
  ui->handleEvent({}, event);
  EXPECT_EQ(hud->getSize(), PixelVector(800, 600));
}

// After clear nothing is registered or drawn; a dialog a script kept stays a valid object.
TEST_F(Screens, ClearDropsEveryScreenAndScriptsKeepTheirObjects) {
  auto made = dialog("kept", DialogPlacement::Center);
  ui->createDialogue("speech");
  luaState().set("kept", made);
  luaState().set("speech", ui->getDialogue("speech"));
  // Drops the test's own pointer, so after clear the Lua global is what the dialog's survival
  // depends on.
  made.reset();
  ui->clear();
  EXPECT_TRUE(ui->getViewStack().empty());
  EXPECT_FALSE(ui->getView("kept"));
  EXPECT_FALSE(ui->getDialogue("speech"));
  EXPECT_EQ(runLua(luaState(), "kept:setTitle('after'); kept:resizeToElements(false); speech:showText('x');"
                               "return kept:getName() .. ' ' .. speech:getName()"),
            "kept speech");
  // Overwrites the globals so that the Lua state lets go of both screens and the collection in
  // TearDown can free them.
  luaState().set("kept", binding::Object());
  luaState().set("speech", binding::Object());
}

TEST_F(Screens, TheLuaFunctionsActOnTheManager) {
  // The fields joined below are checked in order. The "false" in the middle is pcall's status:
  // asking Lua's get for a missing key raises an error, whereas the C++ getView returns an empty
  // pointer.
  EXPECT_EQ(runLua(luaState(), R"(
    local model = { name = 'options' }
    local d = UIManager.createDialog(model, 'options', 'Options', 'options', DialogPlacement.Right, {})
    UIManager.show('options')
    local shown = UIManager.get('options').name .. ' ' .. tostring(d:isVisible())
    local other = UIManager.getOtherDialog(DialogPlacement.Left)
    local ok, err = pcall(UIManager.get, 'missing')
    UIManager.setCursor(CursorType.Hold)
    return shown .. ' ' .. other.name .. ' ' .. tostring(ok) .. ' ' .. tostring(UIManager.getFocused() == d)
      .. ' ' .. UIManager.scale() .. ' ' .. tostring(UIManager.inCaptureMode()))"),
            "options true options false true 1 false");
  // 16000 microseconds, one frame of 16 ms. The cursor chosen by the script must still be the
  // current one after an update.
  ui->update(Vector(), FrameTime(16000));
  EXPECT_EQ(runLua(luaState(), "return UIManager.getCursor() == CursorType.Hold"), "true");
}

// The first factor is the UI scale, the second the text scale. Uneven values are used so that
// swapping them would be noticed.
TEST_F(Screens, ScaleChangesRescaleTheViewsAndPlaceTheDialogsAgain) {
  auto made = dialog("scaled", DialogPlacement::Center);
  ui->show("scaled");
  ui->setScale(2.0f, 1.5f);
  EXPECT_FLOAT_EQ(ui::uiScale(), 2.0f);
  EXPECT_FLOAT_EQ(ui::textScale(), 1.5f);
  // Uses the width read back after the scale change instead of 300, so the dialog must have been
  // centred again for the width it has now.
  EXPECT_EQ(made->getPosition().x, 960 - made->getArea().width / 2);
}

}  // namespace
}  // namespace torvo::test
