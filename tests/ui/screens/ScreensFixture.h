/*
 * Gives each screen test a fresh manager and cleans up the state that outlives it. Setup order
 * matters: the window size and the style file have to exist before the manager is constructed.
 * Teardown destroys the manager first, then restores the scales and collects Lua garbage while the
 * base fixture is still up. The helpers build Lua tables, sized dialogs and mouse events for the
 * tests.
 */
#pragma once

#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "system/render/RenderFixture.h"
#include "ui/UIEnums.h"
#include "ui/View.h"
#include "ui/screens/Dialog.h"
#include "ui/screens/Dialogue.h"
#include "ui/screens/UIManager.h"

#include <SDL2/SDL_events.h>

#include <optional>
#include <string>

namespace torvo::test {

// A UI manager of its own over a recording renderer whose window is 1920 x 1080, with a core style
// that gives dialogs an 8-pixel border.
class Screens : public RenderFixture {
protected:
  static constexpr int ScreenWidth = 1920;
  static constexpr int ScreenHeight = 1080;

  void SetUp() override {
    start(gpu::Backend::Recording);
    renderer->resize(PixelVector(ScreenWidth, ScreenHeight));
    std::filesystem::create_directories(dir / "data/scripts/ui");
    dir.write("data/scripts/ui/corestyle.lua", R"(
local cell = PixelRect.new(0, 0, 8, 8)
local border = ExpandData.new(cell, cell, cell, cell, cell, cell, cell, cell, cell, PixelVector.new(8, 8))
return { corestyle = { borderData = { dialog = border }, handleData = { dialog = border },
                      dialogue = { dialogue = border }, dialogueOpen = { dialogue = border },
                      fontSize = { label = 14 } } })");
    // Lua's require returns a cached module when there is one; clearing the entry makes the next
    // require read the file just written.
    runLua(luaState(), "package.loaded['ui.corestyle'] = nil");
    ui.emplace();
  }

  void TearDown() override {
    ui.reset();
    // The scales are set through free functions, not on the manager, so a test that changes them
    // would otherwise affect the next one.
    ui::setUiScale(1.0f);
    ui::setTextScale(1.0f);
    runLua(luaState(), "collectgarbage()");
    RenderFixture::TearDown();
  }

  // Runs the chunk and returns its first result. A failing chunk is reported as a test failure
  // with the Lua error, without stopping the test.
  binding::Object table(const std::string& chunk = "return {}") {
    binding::CallResult result = luaState().run(chunk);
    EXPECT_TRUE(result.valid()) << result.error();
    return binding::Object(result.lua(), result.index(0));
  }

  // A registered dialog of that size (key = name).
  std::shared_ptr<Dialog> dialog(const std::string& name, DialogPlacement placement, int32_t width = 300,
                                 int32_t height = 200) {
    // The size is set after creation, so a test has to call show afterwards to get a position that
    // matches it.
    auto made = ui->createDialog(table(), name, "", name, placement, binding::Object());
    made->resize(width, height);
    return made;
  }

  static SDL_Event mouse(uint32_t type, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union: motion and button data overlap, so only the member that belongs to the
    // type may be filled in.
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.x = x;
      event.button.y = y;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONUP ? SDL_RELEASED : SDL_PRESSED;
    }
    return event;
  }

  std::optional<UIManager> ui;
};

}  // namespace torvo::test
