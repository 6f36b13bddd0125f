#pragma once

// The framed window of the game's screens: a view whose content is a column of sections drawn over
// per-section backgrounds inside a nine-slice border, topped (when it has a title) by a header tab
// that serves as a drag handle, with an optional close button. It starts hidden, plays the window
// sounds on show and hide, stays inside the window while dragged and sizes itself to its sections.
// Made by UIManager::createDialog, filled by `initialize`.

#include "system/render/Shapes.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace torvo {

class Image;
class Label;
class Panel;

class Dialog : public View {
public:
  Dialog(const std::string& name, const std::string& title, DialogPlacement placement);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Centres the dialog on a point (offset by half a 800x450 screen).
  virtual void setAnchor(int32_t x, int32_t y);
  virtual void moveToAnchor();
  // Replaces the content with the element values of the table (sections, top to bottom), builds the
  // header once, adds the close button when `features` has Closable, and fits the dialog.
  virtual void initialize(const binding::Object& elements, uint8_t features);
  virtual void setTitle(const std::string& title);

  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void refreshAttributes() override;
  void applyStyles() override;
  void show() override;
  void hide() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void debugDraw(Renderer& renderer, PixelVector origin) override;
  // Clamped to the window.
  void setPosition(int32_t x, int32_t y) override;
  using Element::setPosition;
  void resize(int32_t width, int32_t height) override;
  using Element::resize;
  void resizeToElements(bool recurse) override;
  // Children changing size do not refit a dialog: scripts call resizeToElements.
  void onChildResized(const ElementPtr&) override {}
  // Empties and removes the content sections; header, close button and garnish stay.
  void clear() override;

  const std::vector<ElementPtr>& getContent() const { return content_; }
  const std::string& getTitle() const { return title_; }
  const PixelRect& getDragHandle() const { return dragHandle_; }
  bool isDragging() const { return dragging_; }
  const QuadList& getSectionQuads() const { return sectionQuads_; }
  const QuadList& getBorderQuads() const { return borderQuads_; }
  const std::shared_ptr<Image>& getCloseButton() const { return closeButton_; }

  bool borderOnTop = false;
  bool playAudio = true;
  bool showingModal = false;  // takes no input at all while true

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<ExpandData> borderData;  // its backgroundOffset is also the inner margin
  ElementAttribute<ExpandData> handleData;  // only the height of middleLeft is used (the header)
  ElementAttribute<Padding> handlePadding;
  ElementAttribute<ExpandData> headerBackground;
  ElementAttribute<ExpandData> subheaderBackground;
  ElementAttribute<ExpandData> subheaderInsetBackground;
  ElementAttribute<ExpandData> contentBackground;
  ElementAttribute<ExpandData> footerBackground;
  ElementAttribute<PixelVector> closeButtonOffset;

private:
  void buildHeader();
  int32_t headerHeight() const;
  int32_t titleSpace() const;

  std::vector<ElementPtr> content_;
  std::string title_;
  bool hasTitle_;
  std::shared_ptr<ElementGroup> header_;
  std::shared_ptr<Panel> headerRight_;
  std::shared_ptr<Panel> handle_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Image> closeButton_;
  std::vector<ExpandData> sectionBackgrounds_;
  PixelRect dragHandle_;
  bool dragging_ = false;
  PixelVector lastMouse_;
  PixelVector dragPosition_;
  PixelVector anchor_;
  QuadList sectionQuads_;
  QuadList borderQuads_;
};

}  // namespace torvo
