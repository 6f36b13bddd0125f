/*
 * Lays out a window as a vertical stack of sections inside a nine-slice border, with an optional
 * title tab to drag it by and an optional close button. initialize takes the sections from a
 * script table, resizeToElements measures them and hands the total to resize, which places them
 * and rebuilds the quads that draw submits. New background or border slices from refreshAttributes
 * therefore reach the quads at the next resize. Dragging and anchoring both end in setPosition,
 * which keeps the dialog inside the window.
 */
#include "ui/screens/Dialog.h"

#include "core/audio/Audio.h"
#include "system/render/Renderer.h"
#include "ui/Quads.h"
#include "ui/screens/TableValues.h"
#include "ui/widgets/Image.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Panel.h"

#include <SDL2/SDL_events.h>

#include <algorithm>

namespace torvo {

namespace {
// Must match the number of backgrounds listed in refreshAttributes, because resize limits its
// index with it.
constexpr size_t SectionTypeCount = 5;
}  // namespace

Dialog::Dialog(const std::string& name, const std::string& title, DialogPlacement placement)
    : View(name, placement, PixelVector()), title_(title), hasTitle_(!title.empty()), sectionBackgrounds_(SectionTypeCount) {
  // Hidden for good: show and hide toggle only Visible, so "hidden" style rules always apply.
  state_ = ElementState::Hidden;
  padding_ = Padding(6, 5, 6, 5);
  // 0xFFFF marks a material not yet resolved; draw replaces it with the renderer's sprite
  // material.
  sectionQuads_.material = borderQuads_.material = 0xFFFF;
}

HashedString Dialog::typeName() {
  static const HashedString name = HashString("dialog");
  return name;
}

// Room kept above the first section, in screen pixels: 24 at a UI scale of 1.5, and 0 without a
// title.
int32_t Dialog::titleSpace() const { return hasTitle_ ? static_cast<int32_t>(ui::uiScale() * 16.0f) : 0; }

int32_t Dialog::headerHeight() const { return hasTitle_ ? handleData.get().middleLeft.height : 0; }

// Builds the title row from left to right: a left piece, the tab holding the label, and a filler
// whose width resize sets. The tab is sized before the row is added, since the raise below is
// computed from its height.
void Dialog::buildHeader() {
  const float scale = ui::uiScale();
  header_ = std::make_shared<ElementGroup>("dialog_header", PixelVector(), Padding());
  associate(header_);
  header_->add(std::make_shared<Panel>("header_left", PixelVector(8, 15)), Alignment::TopLeft, Padding(0, 0, 0, -3));
  handle_ = std::make_shared<Panel>("handle", PixelVector(), handlePadding.get());
  handle_->layerOffset = 1;
  header_->associate(handle_);
  auto inner = std::make_shared<ElementGroup>("inner", PixelVector(), Padding());
  handle_->associate(inner);
  titleLabel_ = std::make_shared<Label>("title", title_);
  inner->add(titleLabel_, Alignment::TopLeft, Padding(0, 0, 0, 8));
  handle_->add(inner);
  handle_->resizeToElements(true);
  header_->addRelative(handle_, Alignment::Right);
  headerRight_ = std::make_shared<Panel>("header_right", PixelVector(0, 15));
  header_->addRelative(headerRight_, Alignment::Right);
  // The header sits on the top-left corner, raised by about half the tab's height.
  const auto raise = static_cast<int32_t>(static_cast<float>(2 * handle_->getArea().height) / (scale * 4.0f) + 1.0f);
  add(header_, Alignment::TopLeft, Padding(0, 0, raise, 0));
}

// Replaces the sections: the previous ones are removed first, while the header is built once and
// kept. Table entries that are not elements, or hold a null one, are skipped.
void Dialog::initialize(const binding::Object& elements, uint8_t features) {
  if (hasTitle_ && !titleLabel_) buildHeader();
  for (const ElementPtr& element : content_) remove(element);
  content_.clear();
  for (const binding::Object& value : ui::tableValues(elements)) {
    if (value.type() == LUA_TUSERDATA && value.is<ElementPtr>()) {
      if (ElementPtr element = value.as<ElementPtr>()) content_.push_back(std::move(element));
    }
  }
  for (const ElementPtr& element : content_) {
    add(element);
    // Found by its id even when another group holds it.
    elementIndex_[element->getId()] = element;
  }
  // The sections are measured here without recursing into their children.
  resizeToElements(false);
  if ((features & DialogFeatures::Closable) != 0) {
    closeButton_ = std::make_shared<Image>("closeButton");
    closeButton_->floating = true;
    const PixelVector shift = closeButtonOffset.get();
    add(closeButton_, Alignment::TopRight, Padding(shift.y, shift.x, 6, 4));
  }
  auto garnish = std::make_shared<Image>("windowCornerGarnish");
  garnish->floating = true;
  add(garnish, Alignment::BottomRight, Padding(4, 0, 0, 3));
}

// Visible sections are stacked to find the height and the greatest width; hidden ones add nothing,
// yet are widened too. The margin counts once on each side: with scale 2, a horizontal margin of 3
// and a widest section of 200, the dialog becomes 2 * 2 * 3 + 200 = 212 wide.
void Dialog::resizeToElements(bool recurse) {
  int32_t y = titleSpace();
  int32_t maxWidth = 0;
  for (const ElementPtr& element : content_) {
    if (!element->isVisible()) continue;
    element->resizeToElements(recurse);
    maxWidth = std::max(maxWidth, element->getArea().width);
    y += element->getArea().height;
  }
  // Every section as wide as the widest.
  for (const ElementPtr& element : content_) element->resize(maxWidth, element->getArea().height);
  const float scale = ui::uiScale();
  const PixelVector margin = borderData.get().backgroundOffset;
  resize(static_cast<int32_t>(2.0f * scale * static_cast<float>(margin.x) + static_cast<float>(maxWidth)),
         static_cast<int32_t>(2.0f * scale * static_cast<float>(margin.y) + static_cast<float>(y + headerHeight())));
}

// Rebuilds everything that depends on the size, so the quads are emptied first or old ones would
// be drawn as well. The height of a section is taken as it stands; only its position is set here.
void Dialog::resize(int32_t width, int32_t height) {
  ElementGroup::resize(width, height);
  sectionQuads_.quads.clear();
  borderQuads_.quads.clear();
  const float scale = ui::uiScale();
  const PixelVector margin = borderData.get().backgroundOffset;
  const auto x0 = static_cast<int32_t>(static_cast<float>(margin.x) * scale);
  int32_t y = titleSpace() + static_cast<int32_t>(static_cast<float>(margin.y) * scale);
  for (const ElementPtr& element : content_) {
    if (element->isHidden()) continue;
    element->setPosition(x0, y);
    const int32_t h = element->getArea().height;
    const auto* section = dynamic_cast<const Section*>(element.get());
    // An element that is not a Section gets the Content background, and a type beyond the table
    // uses the last entry.
    const auto type = static_cast<size_t>(section ? section->getSectionType() : SectionType::Content);
    // The background spans the width between the margins: 212 - 2 * 6 = 200 for a margin of 6
    // pixels.
    ui::appendNineSlice(sectionQuads_.quads, sectionBackgrounds_[std::min(type, SectionTypeCount - 1)],
                        PixelRect(x0, y, area_.width - 2 * x0, h), true, false);
    y += h;
  }
  // resize can run before initialize has built the header, hence the check on the handle as well
  // as the title.
  if (hasTitle_ && handle_) {
    handle_->resizeToElements(false);
    const PixelRect& label = titleLabel_->getArea();
    // Relative to the dialog, as handleEvent compares it with the mouse position minus the
    // dialog's. It has the label's size, shifted by 9 and -2 scaled units.
    dragHandle_ = PixelRect(label.x + static_cast<int32_t>(scale * 9.0f), label.y + static_cast<int32_t>(scale * -2.0f),
                            label.width, label.height);
    const PixelRect& tab = handle_->getArea();
    // Width left for the filler: up to the close button less 5 scaled units, or else up to the
    // right margin less one. Without a button, a 212 wide dialog with margin 6 and a tab ending at
    // 100 gives 200 - 100 - 2 = 98 at scale 2.
    const int32_t room = closeButton_ ? static_cast<int32_t>(static_cast<float>(closeButton_->getArea().x - (tab.x + tab.width)) - 5.0f * scale)
                                      : static_cast<int32_t>(static_cast<float>(area_.width - 2 * x0 - (tab.x + tab.width)) - scale);
    headerRight_->resize(room, 0);
    if (closeButton_) closeButton_->layoutBump = 3;
  }
  ui::appendNineSlice(borderQuads_.quads, borderData.get(), PixelRect(0, 0, area_.width, height - headerHeight()), true,
                      false);
  markChanged();
}

void Dialog::refreshAttributes() {
  ElementGroup::refreshAttributes();
  image.refresh();
  if (material.refresh()) {
    // With no renderer yet the handles stay as they are; draw covers the case where they are still
    // 0xFFFF.
    if (Renderer* renderer = Renderer::instance())
      sectionQuads_.material = borderQuads_.material = renderer->getMaterialHandle(HashString(material.get()));
  }
  sectionQuads_.atlas = borderQuads_.atlas = image.atlas;
  borderData.refresh();
  handleData.refresh();
  handlePadding.refresh();
  headerBackground.refresh();
  subheaderBackground.refresh();
  subheaderInsetBackground.refresh();
  contentBackground.refresh();
  footerBackground.refresh();
  closeButtonOffset.refresh();
  // resize indexes this list by section type, so its order must follow the SectionType values.
  sectionBackgrounds_ = {headerBackground.get(), subheaderBackground.get(), subheaderInsetBackground.get(),
                         contentBackground.get(), footerBackground.get()};
}

void Dialog::applyStyles() {
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("borderData"), borderData);
  resolveAttribute(HashString("handleData"), handleData);
  resolveAttribute(HashString("handlePadding"), handlePadding);
  resolveAttribute(HashString("headerBackground"), headerBackground);
  resolveAttribute(HashString("subheaderBackground"), subheaderBackground);
  resolveAttribute(HashString("subheaderInsetBackground"), subheaderInsetBackground);
  resolveAttribute(HashString("contentBackground"), contentBackground);
  resolveAttribute(HashString("footerBackground"), footerBackground);
  resolveAttribute(HashString("closeButtonOffset"), closeButtonOffset);
}

// borderOnTop decides whether the frame and section backgrounds are submitted before the children,
// on layers just above the given one, or after them on layers 10 and 11 higher. In both cases the
// sections lie one layer above the border.
void Dialog::draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) {
  for (QuadList* quads : {&sectionQuads_, &borderQuads_}) {
    if (quads->material == 0xFFFF) quads->material = renderer.spriteMaterial();
  }
  const Vector position(static_cast<float>(area_.x), static_cast<float>(area_.y));
  if (!borderOnTop) {
    renderer.drawQuads(borderQuads_, position, static_cast<uint8_t>(layer + 1));
    renderer.drawQuads(sectionQuads_, position, static_cast<uint8_t>(layer + 2));
    View::draw(renderer, queue, origin, layer);
  } else {
    View::draw(renderer, queue, origin, layer);
    renderer.drawQuads(borderQuads_, position, static_cast<uint8_t>(layer + 10));
    renderer.drawQuads(sectionQuads_, position, static_cast<uint8_t>(layer + 11));
  }
}

// Outlines the drag area, moved from dialog to screen coordinates, so a wrong handle rectangle can
// be seen.
void Dialog::debugDraw(Renderer& renderer, PixelVector origin) {
  RectangleShape outline;
  outline.area = Rect(static_cast<float>(dragHandle_.x + area_.x), static_cast<float>(dragHandle_.y + area_.y),
                      static_cast<float>(dragHandle_.width), static_cast<float>(dragHandle_.height));
  outline.color = Color(255, 0, 255, 255);
  renderer.draw(outline, 10);
  ElementGroup::debugDraw(renderer, origin);
}

// While a modal is showing, the dialog and its children get no events. Presses on the title and
// releases that end a drag or close the dialog are consumed; other events, including the motion of
// a drag, go on to View.
bool Dialog::handleEvent(PixelVector mouse, const SDL_Event& event) {
  if (showingModal) return false;
  if (hasTitle_) {
    const PixelVector at = mouse - getPosition();
    const bool onHandle = at.x >= dragHandle_.x && at.x < dragHandle_.x + dragHandle_.width && at.y >= dragHandle_.y &&
                          at.y < dragHandle_.y + dragHandle_.height;
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.state == SDL_PRESSED && onHandle) {
      dragging_ = true;
      lastMouse_ = PixelVector(event.button.x, event.button.y);
      dragPosition_ = getPosition();
      return true;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.state == SDL_RELEASED) {
      // Checked before the close button, so letting go of a drag over the button does not close
      // the dialog.
      if (dragging_) {
        dragging_ = false;
        return true;
      }
      if (closeButton_ && closeButton_->isHighlighted()) {
        hide();
        return true;
      }
    }
    if (event.type == SDL_MOUSEMOTION && dragging_) {
      // Sums the motion without limits, while setPosition clamps what is shown. Dragged 30 left
      // from x = 10, the sum is -20 and the dialog stops at 0; 30 back to the right returns it to
      // 10, still under the same point of the mouse.
      dragPosition_ = dragPosition_ + PixelVector(event.motion.x - lastMouse_.x, event.motion.y - lastMouse_.y);
      lastMouse_ = PixelVector(event.motion.x, event.motion.y);
      setPosition(dragPosition_);
    }
  }
  return View::handleEvent(mouse, event);
}

// The upper limit is applied before the lower one, so a dialog larger than the window is pinned at
// 0: width 1000 in a window of 800 gives min(x, -200), then 0. Without a renderer the position is
// taken as given.
void Dialog::setPosition(int32_t x, int32_t y) {
  if (const Renderer* renderer = Renderer::instance()) {
    const PixelVector window = renderer->getSize();
    x = std::max(0, std::min(x, window.x - area_.width));
    y = std::max(0, std::min(y, window.y - area_.height));
  }
  Element::setPosition(x, y);
}

void Dialog::show() {
  if (playAudio) audio::start("event:/UI/UI_WINDOW_OPEN");
  View::show();
}

void Dialog::hide() {
  if (playAudio) audio::start("event:/UI/UI_WINDOW_CLOSE");
  View::hide();
}

// Drops only the sections, emptying those that are groups first; header, close button and corner
// image stay. The size does not change until the next layout.
void Dialog::clear() {
  for (const ElementPtr& element : content_) {
    if (auto* group = dynamic_cast<ElementGroup*>(element.get())) group->clear();
    remove(element);
  }
  content_.clear();
}

// Before the header exists the text is just stored, and buildHeader picks it up. Afterwards a
// resize to the same size refits the tab, drag area and filler to the new text.
void Dialog::setTitle(const std::string& title) {
  title_ = title;
  if (!titleLabel_) return;
  titleLabel_->setText(title);
  resize(area_.width, area_.height);
}

// The anchor is kept, so moveToAnchor can place the dialog again after its size has changed.
void Dialog::setAnchor(int32_t x, int32_t y) {
  anchor_ = PixelVector(x, y);
  moveToAnchor();
}

// Centres the dialog on the anchor shifted by (400, 225): for anchor (0, 0) and size 200 by 100
// the corner goes to (300, 175), before setPosition clamps it.
void Dialog::moveToAnchor() { setPosition(anchor_.x - area_.width / 2 + 400, anchor_.y - area_.height / 2 + 225); }

}  // namespace torvo
