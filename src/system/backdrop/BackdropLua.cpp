/*
 * Registers the backdrop types with Lua, so scripts can build the slices their getSlices returns
 * and create and drive a Backdrop. Drawing is not bound, since it runs from the layer that
 * initialize creates.
 */
#include "binding/Binding.h"
#include "scripting/LuaApi.h"
#include "system/backdrop/Backdrop.h"

namespace torvo {

void lua_expose_usertypes_Backdrop(binding::StateView state) {
  state.usertype<BackdropSlice>("BackdropSlice")
      .constructors<BackdropSlice(), BackdropSlice(uint16_t, Vector, float, int32_t)>()
      .field("atlas", &BackdropSlice::atlas)
      .field("position", &BackdropSlice::position)
      .field("width", &BackdropSlice::width)
      .field("textureWidth", &BackdropSlice::textureWidth);
  // cachedIndex is left out: it has to change together with start, which drawSet takes care of.
  state.usertype<BackdropData>("BackdropData")
      .constructors<BackdropData()>()
      .field("scroll", &BackdropData::scroll)
      .field("slices", &BackdropData::slices)
      .field("verticalAtlas", &BackdropData::verticalAtlas)
      .field("start", &BackdropData::start)
      .field("alpha", &BackdropData::alpha)
      .field("colorAtlas", &BackdropData::colorAtlas);
  // A new Backdrop shows nothing until initialize has given it a layer.
  state.usertype<Backdrop>("Backdrop")
      .factory([](uint16_t layer) { return std::make_unique<Backdrop>(layer); })
      .fn("initialize",
          [](Backdrop& backdrop, binding::Object clock) {
            backdrop.initialize(clockFrom(std::move(clock)));
          })
      .fn("transition", &Backdrop::transition)
      .fn("hide", &Backdrop::hide)
      .fn("update", &Backdrop::update);
}

}  // namespace torvo
