/*
 * Plays a frame animation by swapping the sprite's atlas region as update() accumulates time. The
 * widget keeps a handle and fetches the animation record at each use, so every path copes with a
 * missing record. The frame index runs from 0 up to the frame count, and standing at the count
 * means the run has finished, which play() takes as a sign to start over. Saving and loading carry
 * the position and the playing flag through the Lua model.
 */
#include "base/log/Log.h"
#include "core/animation/Animations.h"
#include "core/image/Atlases.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/widgets/Image.h"

#include <cmath>

namespace torvo {
namespace {

// An unknown name is logged, not thrown, and the resulting handle is kept; the methods below then
// find no frames.
uint32_t lookUp(HashedString name) {
  const uint32_t handle = animation::find(name);
  if (handle == animation::None) {
    LOG_WARN << "AnimatedImage: no animation named \"" << (name.text ? name.text : "") << "\"; nothing is shown";
  }
  return handle;
}

}  // namespace

AnimatedImage::AnimatedImage(const std::string& name, HashedString animationName)
    : Image(name), animation_(lookUp(animationName)) {
  reset();
}

HashedString AnimatedImage::typeName() {
  static const HashedString name = HashString("animatedImage");
  return name;
}

// Zero without a record, which makes any index count as past the end.
size_t AnimatedImage::frameCount() const {
  const Animation* record = animation::tryGet(animation_);
  return record != nullptr ? record->frames.size() : 0;
}

uint16_t AnimatedImage::frameAtlas(uint32_t index) const {
  const Animation* record = animation::tryGet(animation_);
  return record != nullptr && index < record->frames.size() ? record->frames[index].atlas : atlases::None;
}

void AnimatedImage::play() {
  // Restarts a finished run but resumes an interrupted one: with four frames, index 4 goes back to
  // 0 while index 2 carries on from there.
  if (frameIndex_ >= frameCount()) reset();
  playing_ = true;
  show();
}

void AnimatedImage::stop() {
  playing_ = false;
  // Rewinds, so a later play() begins at the first frame.
  reset();
  hide();
}

void AnimatedImage::reset() {
  frameTime_ = 0;
  frameIndex_ = 0;
  sprite_.atlas = frameAtlas(0);
  const float s = ui::uiScale();
  sprite_.scale = Vector(s * scale.get().x, s * scale.get().y);
  const AtlasRegion* region = sprite_.atlas == atlases::None ? nullptr : atlases::find(sprite_.atlas);
  // Without a region the element keeps its previous size.
  if (region == nullptr) return;
  // Size is region times UI scale times own scale: a 64x32 region at UI scale 2 and own scale
  // (1.5, 1) gives 192x64. update() does not resize, so the first frame sets the size for the
  // whole run.
  Element::resize(static_cast<int32_t>(static_cast<float>(region->textureRect.width) * sprite_.scale.x),
                  static_cast<int32_t>(static_cast<float>(region->textureRect.height) * sprite_.scale.y));
}

void AnimatedImage::set(HashedString animationName) {
  // An unknown name leaves the current animation in place. The playing flag is untouched, so a
  // running widget goes straight on with the new animation from its first frame.
  if (!animation::isAnimation(animationName)) return;
  animation_ = animation::find(animationName);
  reset();
}

// One frame step at most per update; time beyond the frame's duration counts towards the next.
void AnimatedImage::update(PixelVector, const FrameTime& time) {
  if (!playing_) return;
  const Animation* record = animation::tryGet(animation_);
  if (record == nullptr || frameIndex_ >= record->frames.size()) {
    playing_ = false;  // nothing left to show: a finished run or a model from another animation
    return;
  }
  frameTime_ += time.milliseconds;
  const float duration = static_cast<float>(record->frames[frameIndex_].duration);
  if (frameTime_ < duration) return;
  // With a duration of 100 and 220 accumulated, one frame passes and 120 remains, enough to step
  // again at the next update if that frame is no longer than 120.
  frameTime_ -= duration;
  ++frameIndex_;
  if (frameIndex_ < record->frames.size()) {
    sprite_.atlas = record->frames[frameIndex_].atlas;
  } else if (loop.get()) {
    // Wrapping round discards the surplus time, so each loop starts with a full first frame.
    frameTime_ = 0;
    frameIndex_ = 0;
    sprite_.atlas = record->frames[0].atlas;
  } else {
    // The index stays at the frame count and the sprite keeps its last region, so the final frame
    // remains visible unless hideOnFinish is set.
    playing_ = false;
    if (hideOnFinish.get()) hide();
  }
}

void AnimatedImage::applyStyles() {
  Image::applyStyles();
  resolveAttribute(HashString("loop"), loop);
  resolveAttribute(HashString("hideOnFinish"), hideOnFinish);
}

// The region always comes from the animation, so the image attribute is not consulted.
bool AnimatedImage::refreshSprite() {
  const bool scaleChanged = scale.refresh();
  if (scaleChanged) {
    const float s = ui::uiScale();
    sprite_.scale = Vector(s * scale.get().x, s * scale.get().y);
  }
  const bool materialChanged = material.refresh();
  if (materialChanged) {
    // Without a renderer the sprite keeps the material it has.
    if (Renderer* renderer = Renderer::instance()) sprite_.material = renderer->getMaterialHandle(HashString(material.get()));
  }
  const bool colorChanged = color.refresh();
  if (colorChanged) sprite_.color = color.get();
  const bool loopChanged = loop.refresh();
  const bool hideChanged = hideOnFinish.refresh();
  // Each refresh() ran on its own line above; called inside this expression, the || would skip
  // those after the first change.
  return scaleChanged || materialChanged || colorChanged || loopChanged || hideChanged;
}

void AnimatedImage::saveToModel(const binding::Object& model) {
  Image::saveToModel(model);
  ui::setModelField(model, "frameTime", static_cast<double>(frameTime_));
  ui::setModelField(model, "frameIndex", static_cast<double>(frameIndex_));
  ui::setModelField(model, "playing", playing_);
}

void AnimatedImage::loadFromModel(const binding::Object& model) {
  Image::loadFromModel(model);
  auto number = [&](const char* key) {
    const binding::Object field = ui::modelField(model, key);
    // A missing or non-numeric field reads as 0, so a model without saved state starts at the
    // first frame.
    return field.type() == LUA_TNUMBER ? field.as<double>() : 0.0;
  };
  // Comes back as whole milliseconds; a saved fraction is lost.
  frameTime_ = static_cast<float>(static_cast<uint32_t>(binding::detail::toUnsigned(number("frameTime"))));
  const uint64_t index = binding::detail::toUnsigned(number("frameIndex"));
  // A finished run stands at the frame count; anything beyond it names no frame.
  if (index > frameCount()) {
    LOG_WARN << "AnimatedImage: frame " << index << " of the model is past the animation's " << frameCount()
             << " frames; starting from the first";
    frameIndex_ = 0;
  } else {
    frameIndex_ = static_cast<uint32_t>(index);
  }
  const binding::Object playing = ui::modelField(model, "playing");
  // Follows Lua's truth rule: only nil and false mean not playing, so 0 or an empty string counts
  // as playing.
  playing_ = playing.type() != LUA_TNIL && playing.type() != LUA_TNONE &&
             !(playing.type() == LUA_TBOOLEAN && !playing.as<bool>());
}

}  // namespace torvo
