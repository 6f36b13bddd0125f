#include "base/math/Color.h"
#include "scripting/LuaApi.h"

namespace torvo {

// Numbers written to the channels are rounded and keep their low 8 bits, as the constructor's do.
void lua_expose_usertypes_Color(binding::StateView state) {
  state.usertype<Color>("Color")
      .constructors<Color(), Color(int32_t, int32_t, int32_t), Color(int32_t, int32_t, int32_t, int32_t)>()
      .property("uid", &Color::uid, &Color::setUid)
      .field("r", &Color::r)
      .field("g", &Color::g)
      .field("b", &Color::b)
      .field("a", &Color::a)
      .meta(binding::Meta::Eq, [](const Color& x, const Color& y) { return x == y; })
      .meta(binding::Meta::ToString, [](const Color& color) { return toString(color); });
}

}  // namespace torvo
