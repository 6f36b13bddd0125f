/*
 * Checks which cursor the UI manager reports after whole frames, and whether it draws one itself.
 * A request made through setCursor shows up in getCursor only once update has run, so most tests
 * go through frame(), which keeps the order of beginFrame, request and update. The last test runs
 * no frames: it sets the cursor flags, calls drawCursor directly and looks at the sprites the
 * renderer gained.
 */
#include "ScreensFixture.h"

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"

namespace torvo::test {
namespace {

// One frame of the main loop as far as the cursor goes: reset rule, requests, update.
void frame(UIManager& ui, std::optional<CursorType> request = std::nullopt) {
  ui.beginFrame();
  if (request) ui.setCursor(*request);
  ui.update(Vector(), FrameTime(16000));
}

TEST_F(Screens, ALockedCursorHoldsUntilReset) {
  // Hold locks the cursor, so the Point request that follows it in the same frame is ignored.
  ui->setCursor(CursorType::Hold);
  ui->setCursor(CursorType::Point);
  EXPECT_EQ(ui->getCursor(), CursorType::Basic);  // shown only after the update
  frame(*ui);
  EXPECT_EQ(ui->getCursor(), CursorType::Hold);
  frame(*ui, CursorType::Point);
  EXPECT_EQ(ui->getCursor(), CursorType::Hold);
  ui->resetCursor();
  frame(*ui, CursorType::Point);
  EXPECT_EQ(ui->getCursor(), CursorType::Point);
  frame(*ui);
  EXPECT_EQ(ui->getCursor(), CursorType::Point);  // a plain cursor stays without new requests
}

TEST_F(Screens, AFrameResetCursorMustBeRequestedEveryFrame) {
  frame(*ui, CursorType::Attack);
  EXPECT_EQ(ui->getCursor(), CursorType::Attack);
  frame(*ui, CursorType::Attack);
  EXPECT_EQ(ui->getCursor(), CursorType::Attack);
  // No request this time: Attack falls back to Basic, where Point would have stayed.
  frame(*ui);
  EXPECT_EQ(ui->getCursor(), CursorType::Basic);
}

TEST_F(Screens, TheAppliedCursorTakesItsHotspotAsTheSpriteOrigin) {
  frame(*ui, CursorType::TextInput);
  EXPECT_EQ(ui->getCursorSprite().origin, Vector(7.0f, 7.0f));
  frame(*ui, CursorType::Peep);
  EXPECT_EQ(ui->getCursorSprite().origin, Vector(6.0f, 4.0f));
}

TEST_F(Screens, TheSoftwareCursorIsDrawnOnlyWhenTheHardwareOneIsNotShown) {
  const uint16_t cells = loadCells();
  atlases::registerRegion(HashString("cursor_basic"), "textures/two_cells.png", atlases::getRegion(cells).textureHandle,
                          PixelRect(0, 0, 8, 8));
  {
    CaptureLog log;  // the test data has no cursor bitmaps
    ui->loadCursors();
  }
  ui->finalizeInitialization();
  ui->setMousePosition(PixelVector(30, 20));
  struct Case {
    bool hardware, forced, visible;
    uint16_t drawn;
  };
  // Forcing the virtual mouse overrides the hardware cursor, and an invisible cursor draws nothing
  // whatever the other two flags say.
  for (const Case& c : {Case{true, false, true, 0}, Case{true, true, true, 1}, Case{false, false, true, 1},
                        Case{false, false, false, 0}, Case{true, true, false, 0}}) {
    ui->setUseHardwareMouse(c.hardware);
    ui->setForceVirtualMouse(c.forced);
    ui->setCursorVisible(c.visible);
    // Sprites add up from case to case, so only the difference counts.
    const uint16_t before = renderer->spriteCount();
    ui->drawCursor(*renderer);
    ASSERT_EQ(renderer->spriteCount() - before, c.drawn) << c.hardware << c.forced << c.visible;
    if (c.drawn) {
      const SpriteInstance& sprite = renderer->sprites()[renderer->spriteCount() - 1];
      EXPECT_EQ(sprite.position[0], 30.0f);
      EXPECT_EQ(sprite.position[1], 20.0f);
    }
  }
}

}  // namespace
}  // namespace torvo::test
