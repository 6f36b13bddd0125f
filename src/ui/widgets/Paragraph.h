#pragma once

// Multi-line localized text: broken into lines no wider than a wrap width (unscaled), one Text per
// line, sized to the widest line and the line count, each line aligned left, right or centred.
// Lines break at spaces, tabs and newlines; for languages written without spaces (the
// localization's word wrap off) between any two characters. Text is UTF-8: breaks fall between
// code points, never inside one.

#include "system/text/Text.h"
#include "ui/Element.h"
#include "ui/widgets/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace torvo {

class Paragraph : public Element {
public:
  Paragraph(const std::string& name, const std::string& text, float maxWidth, Alignment alignment = Alignment::None);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Wraps the localized key and lays the lines out.
  virtual void setText(const std::string& key);

  void refreshAttributes() override;
  void applyStyles() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onTextScaleChanged(float scale) override;
  // Aligns the lines again.
  void resizeToElements(bool recurse) override;

  const std::vector<Text>& getLines() const { return lines_; }
  void setWordWrap(bool wrap) { wordWrap_ = wrap; }

  TextStyle style;
  ElementAttribute<int32_t> lineHeight;
  ElementAttribute<Alignment> verticalAlignment{Alignment::Center};

private:
  void wrapWords(const std::string& text, const Text& line);
  void wrapCharacters(const std::string& text, const Text& line);
  void layout();

  Alignment alignment_;
  std::string key_;
  std::vector<Text> lines_;
  float width_ = 0;
  float maxWidth_;
  bool wordWrap_;
};

}  // namespace torvo
