#include "base/math/Vector.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

// The members every flavour shares. Operators take a vector of the same flavour first, then a
// number applied to both components.
template <class V>
binding::Usertype<V> exposeVector(binding::StateView state, const char* name) {
  using T = typename V::Component;
  return state.usertype<V>(name)
      .template constructors<V(), V(T, T)>()
      .field("x", &V::x)
      .field("y", &V::y)
      .fn("copy", &V::copy)
      .fn("set", &V::set)
      .fn("reset", &V::reset)
      .fn("move", &V::move)
      .fn("isDefault", &V::isDefault)
      .fn("dot", &V::dot)
      .fn("getDistance", &V::getDistance)
      .fn("getAngle", &V::getAngle)
      .fn("getAngleInDegrees", &V::getAngleInDegrees)
      .fn("getLocalAngle", &V::getLocalAngle)
      .fn("getLocalAngleInDegrees", &V::getLocalAngleInDegrees)
      .fn("getDirection", &V::getDirection)
      .fn("getDirectionX", &V::getDirectionX)
      .fn("getDirectionY", &V::getDirectionY)
      .fn("normalize", &V::normalize)
      .fn("orthoLeft", &V::orthoLeft)
      .fn("orthoRight", &V::orthoRight)
      .fn("getRegionId", &V::getRegionId)
      .fn("asVector", &V::asVector)
      .fn("asPixelVector", &V::asPixelVector)
      .fn("asTileVector", &V::asTileVector)
      .meta(binding::Meta::Add, [](const V& a, const V& b) { return a + b; }, [](const V& a, float f) { return a + f; })
      .meta(binding::Meta::Sub, [](const V& a, const V& b) { return a - b; }, [](const V& a, float f) { return a - f; })
      .meta(binding::Meta::Mul, [](const V& a, const V& b) { return a * b; }, [](const V& a, float f) { return a * f; })
      .meta(binding::Meta::Div, [](const V& a, const V& b) { return a / b; }, [](const V& a, float f) { return a / f; });
}

// Vector (within epsilon, both components smaller) and TileVector (exactly, by hash) compare and
// print; PixelVector does neither, so two of them compare by identity.
template <class V>
void exposeVectorComparisonAndText(binding::Usertype<V> type) {
  type.meta(binding::Meta::Eq, [](const V& a, const V& b) { return a == b; })
      .meta(binding::Meta::Lt, [](const V& a, const V& b) { return a < b; })
      .meta(binding::Meta::ToString, [](const V& v) { return toString(v); });
}

}  // namespace

void lua_expose_usertypes_Vector(binding::StateView state) {
  exposeVectorComparisonAndText(exposeVector<Vector>(state, "Vector"));
  state.usertype<PixelVector>("IntVector");  // the same usertype as PixelVector
  exposeVector<PixelVector>(state, "PixelVector");
  exposeVectorComparisonAndText(exposeVector<TileVector>(state, "TileVector"));
}

}  // namespace torvo
