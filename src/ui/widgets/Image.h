#pragma once

// One atlas region. The element sizes itself to the region's pixel size times its "scale"
// attribute times the UI scale. ImmediateImage draws in the overlay pass, above what the first pass
// drew; AnimatedImage takes its region from the frames of an animation.

#include "system/render/Shapes.h"
#include "ui/Element.h"

#include <memory>
#include <string>

namespace torvo {

class Image : public Element {
public:
  explicit Image(const std::string& name);
  Image(const std::string& name, const std::string& atlasKey);
  Image(const std::string& name, uint16_t atlas);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Shows the region from now on; stylesheets no longer change it.
  virtual void setAtlas(uint16_t atlas);
  // Where the sprite was last drawn (absolute pixels).
  virtual const Vector& getSpritePosition() const { return sprite_.position; }
  virtual const Color& getColor() const { return color.get(); }
  virtual void setColor(const Color& value);
  virtual void setOrigin(const Vector& origin) { sprite_.origin = origin; }
  virtual void setAngle(float degrees) { sprite_.angle = degrees; }
  // Copies changed attribute values into the sprite; true when one changed.
  virtual bool refreshSprite();

  void refreshAttributes() override;
  void applyStyles() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float scale) override;

  const SpriteUI& getSprite() const { return sprite_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  CustomizableElementAttribute<Color> color;
  CustomizableElementAttribute<Vector> scale;

protected:
  // Puts the region into the sprite and sizes the element (1 x 1 without a region).
  void applyAtlas(uint16_t atlas);
  void drawSprite(Renderer& renderer, PixelVector origin, uint8_t layer);

  SpriteUI sprite_;
};

class ImmediateImage : public Image {
public:
  using Image::Image;

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  void draw(Renderer&, DrawQueue&, PixelVector, uint8_t) override {}
  void drawOverlay(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) override {
    drawSprite(renderer, origin, layer);
  }
};

class AnimatedImage : public Image {
public:
  // An unknown animation (logged) leaves the image without frames: it shows nothing.
  AnimatedImage(const std::string& name, HashedString animationName);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // Plays from where it stands; a finished run starts again from the first frame.
  void play();
  void pause() { playing_ = false; }
  void stop();
  void reset();
  // Switches to another animation (ignored for an unknown name) and rewinds.
  void set(HashedString animationName);

  void update(PixelVector mouse, const FrameTime& time) override;
  void applyStyles() override;
  bool refreshSprite() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;

  bool isPlaying() const { return playing_; }
  uint32_t getFrameIndex() const { return frameIndex_; }
  float getFrameTime() const { return frameTime_; }

  ElementAttribute<bool> loop{false};
  ElementAttribute<bool> hideOnFinish{true};

private:
  size_t frameCount() const;
  uint16_t frameAtlas(uint32_t index) const;

  uint32_t animation_;
  float frameTime_ = 0;
  uint32_t frameIndex_ = 0;
  bool playing_ = true;
};

}  // namespace torvo
