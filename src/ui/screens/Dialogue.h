#pragma once

// The speech box: a view anchored at a point of the game world that opens with a short frame
// animation, grows a nine-slice box sized to its text, then reveals the text glyph by glyph, each
// glyph fading in. Inline markup in the text:
//
//   [b] [/b] bold       [i] [/i] italic        [#RRGGBB] [/#] colour     [$n] [/$] size n
//   [&n] [/&] n ms before each glyph           [.n] n ms once, before the next glyph
//   [!] [/!] shaking letters                   [[ a literal '['
//
// Made and kept by name by UIManager::createDialogue; updated every frame and drawn into the UI
// pass whatever its element state, while it stays registered.

#include "base/time/Timer.h"
#include "system/render/Shapes.h"
#include "system/text/Text.h"
#include "ui/View.h"

#include <string>
#include <vector>

namespace torvo {

class Dialogue : public View {
public:
  static constexpr uint8_t OpenStage = 5;
  static constexpr int32_t FadeMilliseconds = 120;

  // One visible character of the laid-out text.
  struct Glyph {
    Text text;
    PixelVector base;  // where the glyph rests
    Color markupColor;
    bool shake = false;
    int32_t shakeElapsed = 0;
    int32_t shakePhase = 0;
    int32_t delay = 0;        // ms to wait, once the previous glyph is shown
    int32_t fadeElapsed = 0;  // ms since the glyph appeared; 0: not yet shown
  };

  explicit Dialogue(const std::string& name);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Lays out the localized text of `key` and replays the box's growth (from stage 2 at most). A
  // size, delay or pause tag whose number does not parse throws std::invalid_argument ("invalid stoi
  // argument"), one out of range std::out_of_range ("stoi argument out of range"); the glyphs before
  // the tag stay laid out.
  void showText(const std::string& key);
  // Restarts the opening animation.
  void open();

  void update(PixelVector mouse, const FrameTime& time) override;
  void refreshAttributes() override;
  void applyStyles() override;
  // Stores the world anchor; the element position is not used.
  void setPosition(int32_t x, int32_t y) override;
  using Element::setPosition;
  void render(Renderer& renderer, RenderLayer& layer) override;

  // The box's top-left corner on screen: the anchor through the Main camera into the UI camera,
  // minus half the box.
  PixelVector screenPosition(Renderer& renderer) const;

  uint8_t getStage() const { return stage_; }
  const std::vector<Glyph>& getGlyphs() const { return glyphs_; }
  const std::string& getText() const { return text_; }
  Vector getBoxSize() const { return boxSize_; }
  Vector getAnchor() const { return anchor_; }
  const QuadList& getBoxQuads() const { return boxQuads_; }
  const SpriteUI& getFrameSprite() const { return frameSprite_; }
  int32_t getFadedCount() const { return fadedCount_; }
  int32_t getRevealedCount() const { return revealedCount_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<ExpandData> dialogueOpen;
  ElementAttribute<ExpandData> dialogue;
  FontElementAttribute font;
  FontElementAttribute bold;
  FontElementAttribute italic;
  FontElementAttribute italicBold;
  ElementAttribute<unsigned int> fontSize;
  ElementAttribute<Color> fontColor;
  ElementAttribute<int> lineHeight;
  ElementAttribute<int> revealSpeed;

private:
  void advanceStage();
  void layOut();
  void fadeIn(float ms);
  void reveal(float ms);
  void shakeGlyphs(float ms);

  Vector anchor_;
  Vector boxOffset_;
  uint8_t stage_ = 0;
  Timer stageTimer_;
  SpriteUI frameSprite_;
  QuadList boxQuads_;
  std::string text_;
  std::vector<Glyph> glyphs_;
  int32_t fadedCount_ = 0;
  int32_t revealedCount_ = 0;
  Vector boxSize_{128.0f, 40.0f};
};

}  // namespace torvo
