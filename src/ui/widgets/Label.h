#pragma once

// One run of localized text. The text's look comes from the text-style attributes; the label sizes
// itself to the measured text, or to a fixed size (unscaled) inside which two alignment attributes
// place the text.

#include "system/text/Text.h"
#include "ui/Element.h"
#include "ui/widgets/TextStyle.h"

#include <memory>
#include <string>

namespace torvo {

class Label : public Element {
public:
  Label(const std::string& name, const std::string& text, PixelVector fixedSize = {});
  static std::shared_ptr<Label> create(const std::string& name, const std::string& text, PixelVector fixedSize = {});

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // The displayed (localized) text, and the key it came from.
  virtual const std::string& getText() const { return text_.value; }
  const std::string& getKey() const { return key_; }
  // Localizes the key, lays the text out and marks the label changed.
  virtual void setText(const std::string& key);
  // Re-evaluates the style; true when the look or an alignment changed.
  virtual bool applyTextStyle();
  // Places the text and sizes the label.
  virtual void layoutText();

  void refreshAttributes() override;
  void applyStyles() override;
  // The model keeps the key, so a reloaded label follows the language of the day.
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onTextScaleChanged(float scale) override;

  const Text& getTextRecord() const { return text_; }

  TextStyle style;
  ElementAttribute<Alignment> horizontalAlignment{Alignment::Left};
  ElementAttribute<Alignment> verticalAlignment{Alignment::Center};

protected:
  Text text_;
  std::string key_;
  PixelVector fixedSize_;
};

}  // namespace torvo
