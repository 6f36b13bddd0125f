/*
 * Builds dialogs from Lua tables of sections and checks their layout, repeated initialization,
 * dragging and closing. The fixture's filled() does the set-up: it creates a dialog, fills a table
 * with sections of given sizes and hands it to initialize, which lays them out. Tests then read
 * positions and quads back, or feed mouse events to handleEvent and look at the resulting state. A
 * dialog starts hidden, so the drag and close tests call show first.
 */
#include "ScreensFixture.h"

#include "ui/widgets/FixedGlyphs.h"
#include "ui/widgets/Image.h"
#include "ui/widgets/Panel.h"

#include <algorithm>

namespace torvo::test {
namespace {

// The lowest bottom edge of a quad list.
int32_t bottomOf(const QuadList& list) {
  // Starting from 0 means an empty list gives 0.
  int32_t bottom = 0;
  for (const UIQuad& quad : list.quads) bottom = std::max(bottom, quad.position.y + quad.size.y);
  return bottom;
}

class Dialogs : public Screens {
protected:
  // Sections of fixed sizes, handed to initialize in this order.
  std::shared_ptr<Dialog> filled(const std::string& title, std::vector<PixelVector> sizes, uint8_t features = 0) {
    auto made = ui->createDialog(table(), "dialog", title, "dialog", DialogPlacement::Center, binding::Object());
    lua_State* L = luaState().lua();
    lua_newtable(L);
    int index = 1;
    for (PixelVector size : sizes) {
      auto section = std::make_shared<Section>(SectionType::Content, "section" + std::to_string(index), size);
      binding::detail::pushArgument<std::shared_ptr<Element>>(L, section);
      lua_rawseti(L, -2, index++);
    }
    // After the loop the index is one past the last section, so the sections keep their places 1
    // to n.
    lua_pushinteger(L, 7);  // not an element: skipped
    lua_rawseti(L, -2, index);
    // The object is made while the table is still on top of the stack; the pop then leaves the
    // stack as it was found.
    binding::Object elements(L, -1);
    lua_pop(L, 1);
    made->initialize(elements, features);
    return made;
  }

  FixedGlyphs glyphs;
};

TEST_F(Dialogs, ANewDialogIsHiddenForGood) {
  auto made = dialog("fresh", DialogPlacement::Center);
  EXPECT_TRUE(made->isHidden());
  EXPECT_EQ(made->getState(), 16);
  made->show();
  EXPECT_TRUE(made->isVisible());
  EXPECT_EQ(made->getState(), 17);
}

TEST_F(Dialogs, SectionsShareTheWidestWidthInsideTheBorder) {
  auto made = filled("", {{100, 20}, {140, 30}});
  ASSERT_EQ(made->getContent().size(), 2u);
  for (const auto& section : made->getContent()) EXPECT_EQ(section->getSize().x, 140);
  // The 8-pixel border counts on both sides: 16 + 140 = 156 wide and 16 + 20 + 30 = 66 high.
  EXPECT_EQ(made->getSize(), PixelVector(2 * 8 + 140, 2 * 8 + 50));
  // Without a title: no header, content from the border's inner margin, border as tall as the dialog.
  EXPECT_EQ(made->getContent()[0]->getPosition(), PixelVector(8, 8));
  // Sections stack without a gap: 8 for the border plus 20 for the first section.
  EXPECT_EQ(made->getContent()[1]->getPosition(), PixelVector(8, 28));
  EXPECT_FALSE(made->hasElement("dialog_header"));
  EXPECT_EQ(bottomOf(made->getBorderQuads()), made->getSize().y);
  EXPECT_EQ(bottomOf(made->getSectionQuads()), 8 + 50);
}

TEST_F(Dialogs, InitializeAgainReplacesTheContentAndAddsAGarnish) {
  auto made = filled("Title", {{100, 20}});
  lua_State* L = luaState().lua();
  lua_newtable(L);
  auto other = std::make_shared<Section>(SectionType::Footer, "other", PixelVector(60, 10));
  binding::detail::pushArgument<std::shared_ptr<Element>>(L, other);
  lua_rawseti(L, -2, 1);
  binding::Object elements(L, -1);
  lua_pop(L, 1);
  made->initialize(elements, 0);
  ASSERT_EQ(made->getContent().size(), 1u);
  EXPECT_EQ(made->getContent()[0], other);
  EXPECT_FALSE(made->hasElement("section1"));
  const auto& children = made->getElements();
  // Unlike the sections, the garnish of the first initialize is kept, so two calls leave two.
  EXPECT_EQ(std::count_if(children.begin(), children.end(),
                          [](const auto& e) { return e->getId() == HashString("windowCornerGarnish"); }),
            2);
  EXPECT_EQ(std::count_if(children.begin(), children.end(),
                          [](const auto& e) { return e->getId() == HashString("dialog_header"); }),
            1);  // the header is built once
}

TEST_F(Dialogs, DraggingTheTitleTabStaysInsideTheWindow) {
  auto made = filled("Tab", {{200, 100}});
  made->setPosition(500, 400);
  made->show();
  const PixelRect handle = made->getDragHandle();
  ASSERT_GT(handle.width, 0);
  // The handle is relative to the dialog, so the position is added; one pixel further in lies
  // inside the handle.
  const PixelVector grab = made->getPosition() + PixelVector(handle.x + 1, handle.y + 1);
  EXPECT_TRUE(made->handleEvent(grab, mouse(SDL_MOUSEBUTTONDOWN, grab.x, grab.y)));
  EXPECT_TRUE(made->isDragging());
  // The first argument stays at the grab point, so the movement comes from the event's own
  // coordinates. Across, the dialog stops where its right edge meets the screen's; down, it
  // follows freely from 400 to 410.
  made->handleEvent(grab, mouse(SDL_MOUSEMOTION, grab.x + 5000, grab.y + 10));
  EXPECT_EQ(made->getPosition(), PixelVector(ScreenWidth - made->getSize().x, 410));
  made->handleEvent(grab, mouse(SDL_MOUSEMOTION, grab.x - 9000, grab.y - 9000));
  EXPECT_EQ(made->getPosition(), PixelVector(0, 0));
  EXPECT_TRUE(made->handleEvent(grab, mouse(SDL_MOUSEBUTTONUP, 0, 0)));
  EXPECT_FALSE(made->isDragging());
}

TEST_F(Dialogs, TheCloseButtonHidesAndAModalDialogTakesNothing) {
  auto made = filled("Closable", {{200, 100}}, DialogFeatures::Closable);
  made->show();
  ASSERT_TRUE(made->getCloseButton());
  made->showingModal = true;
  // The release carries no useful position: the highlight is what marks the button as the target.
  // It is set again before the second release, so that the modal flag alone decides between the
  // two outcomes.
  made->getCloseButton()->highlight();
  EXPECT_FALSE(made->handleEvent({}, mouse(SDL_MOUSEBUTTONUP, 0, 0)));
  EXPECT_TRUE(made->isVisible());
  made->showingModal = false;
  made->getCloseButton()->highlight();
  EXPECT_TRUE(made->handleEvent({}, mouse(SDL_MOUSEBUTTONUP, 0, 0)));
  EXPECT_TRUE(made->isHidden());
}

}  // namespace
}  // namespace torvo::test
