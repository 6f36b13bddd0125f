/*
 * Lets scripts create a sky, attach it to a clock and a layer, and set its colour map and bands.
 */
#include "binding/Binding.h"
#include "scripting/LuaApi.h"
#include "system/sky/Skybox.h"

namespace torvo {

void lua_expose_usertypes_Skybox(binding::StateView state) {
  state.usertype<SkyboxColor>("SkyboxColor")
      .constructors<SkyboxColor(), SkyboxColor(int32_t, int32_t)>()
      .field("index", &SkyboxColor::index)
      .field("altitude", &SkyboxColor::altitude);
  // Made on the heap so its address stays fixed, as the layer callback keeps a pointer to it.
  state.usertype<Skybox>("Skybox")
      .factory([] { return std::make_unique<Skybox>(); })
      .fn("initialize", [](Skybox& sky, binding::Object clock, uint16_t layer) {
        sky.initialize(clockFrom(std::move(clock)), layer);
      })
      .fn("set", &Skybox::set);
}

}  // namespace torvo
