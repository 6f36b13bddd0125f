#pragma once

// One line of localized text centred on a nine-slice background; a completed click fires
// onActivate. The button sizes itself to its text plus padding (at least the styled "size") and
// keeps its background quads until that size changes.
//
// A click is a press inside followed by the group's left-release activation over the button;
// leaving the button in between (hoverLeave) or hiding its parent cancels the press.

#include "system/render/Shapes.h"
#include "system/text/Text.h"
#include "ui/Element.h"
#include "ui/widgets/TextStyle.h"

#include <memory>
#include <string>

namespace torvo {

class Button : public Element {
public:
  Button(const std::string& name, const std::string& text);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // The displayed (localized) text.
  virtual const std::string& getText() const { return text_.value; }
  // Localizes the key; a text equal to the shown one changes nothing.
  virtual void setText(const std::string& key);
  // Measures the text, sizes the button, centres the text and rebuilds a resized background.
  virtual void applyTextStyle();

  bool handleEvent(PixelVector mouse, const SDL_Event& event) override;
  void refreshAttributes() override;
  void applyStyles() override;
  // The model keeps the key, so a reloaded button follows the language of the day.
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  void parentHidden() override;
  void unhighlight() override;
  void highlight() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float scale) override;
  void onTextScaleChanged(float scale) override;
  void hoverLeave(PixelVector mouse) override;
  void activate(PixelVector position) override;

  bool isPressed() const { return (state_ & ElementState::Pressed) != 0; }
  const Text& getTextRecord() const { return text_; }
  const QuadList& getBackground() const { return background_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<PixelVector> size;  // minimum size in screen pixels; 0 on an axis fits the text
  ElementAttribute<Padding> padding;   // around the text, unscaled
  ElementAttribute<ExpandData> imageData;
  TextStyle style;
  ElementAttribute<PixelVector> textOffset;

private:
  struct Fit {
    PixelVector size;
    PixelVector text;  // measured width and height
  };
  // The size that fits the text at the current styles.
  Fit fit();
  // Stores the size; true when it changed. The parent hears of a change.
  bool store(PixelVector newSize);
  void placeText(const Fit& fitted);
  void rebuildBackground();
  void release();

  Text text_;
  std::string key_;
  QuadList background_;
};

}  // namespace torvo
