/*
 * Exposes the image widgets to Lua. Image and ImmediateImage share their constructors through
 * imageMembers, and the sprite methods are registered on Image, which the other two name as a
 * base.
 */
#include "binding/Binding.h"
#include "ui/widgets/Image.h"

#include <memory>
#include <string>

namespace torvo {
namespace {

// (name), (name, atlas key) or (name, atlas id).
template <class T>
std::shared_ptr<T> make(const std::string& name, const binding::Object& atlas) {
  // The Lua type alone picks the constructor: the string "12" is a region key, the number 12 a
  // region id. Nil gives an image without a region, and a table or boolean raises an error.
  switch (atlas.type()) {
    case LUA_TNONE:
    case LUA_TNIL: return std::make_shared<T>(name);
    case LUA_TSTRING: return std::make_shared<T>(name, atlas.as<std::string>());
    case LUA_TNUMBER: return std::make_shared<T>(name, static_cast<uint16_t>(binding::detail::toInteger(atlas.as<double>())));
    default: throw binding::Error("an image's atlas is a region key (string) or a region id (number)");
  }
}

// T stays the concrete class, so a script that builds an ImmediateImage gets one that draws in the
// overlay pass.
template <class T>
void imageMembers(binding::Usertype<T> type) {
  type.factory([](const std::string& name) { return std::make_shared<T>(name); },
               [](const std::string& name, const binding::Object& atlas) { return make<T>(name, atlas); });
}

}  // namespace

void lua_expose_usertypes_Image(binding::StateView state) {
  auto image = state.usertype<Image>("Image").bases<Element>();
  imageMembers(image);
  image.fn("getColor", [](const Image& i) { return i.getColor(); })
      .fn("getSpritePosition", [](const Image& i) { return i.getSpritePosition(); })
      .fn("setAngle", &Image::setAngle)
      .fn("setAtlas", &Image::setAtlas)
      .fn("setColor", &Image::setColor)
      .fn("setOrigin", &Image::setOrigin);
  imageMembers(state.usertype<ImmediateImage>("ImmediateImage").bases<Image, Element>());
  // Has its own factory because the second argument names an animation, not an atlas region.
  state.usertype<AnimatedImage>("AnimatedImage")
      .bases<Image, Element>()
      .factory([](const std::string& name, HashedString animation) { return std::make_shared<AnimatedImage>(name, animation); })
      .fn("pause", &AnimatedImage::pause)
      .fn("play", &AnimatedImage::play)
      .fn("reset", &AnimatedImage::reset)
      .fn("set", &AnimatedImage::set)
      .fn("stop", &AnimatedImage::stop);
}

}  // namespace torvo
