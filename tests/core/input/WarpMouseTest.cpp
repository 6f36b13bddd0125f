#include "core/input/InputManager.h"
#include "system/render/RenderFixture.h"

#include <SDL2/SDL.h>

namespace torvo::test {
namespace {

// Under the offscreen driver no window ever has the mouse, as on a desktop whose pointer is
// outside the game: the warp must still land in the renderer's window.
class WarpMouse : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::OpenGL); }
};

TEST_F(WarpMouse, MovesThePointerInsideTheRenderersWindow) {
  ASSERT_EQ(SDL_GetMouseFocus(), nullptr);
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  EXPECT_EQ(runLua(luaState(), "InputManager.warpMouse(PixelVector.new(30, 20))\n"
                               "local at = InputManager.getMousePosition()\n"
                               "return at.x .. ', ' .. at.y"),
            "30, 20");
  // Scripts and the UI see the move as the motion event SDL reports for it.
  SDL_PumpEvents();
  SDL_Event event{};
  ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION), 1);
  EXPECT_EQ(event.motion.x, 30);
  EXPECT_EQ(event.motion.y, 20);

  InputManager::warpMouse(PixelVector(5, 7));
  EXPECT_EQ(InputManager::getMousePosition(), Vector(5, 7));
}

}  // namespace
}  // namespace torvo::test
