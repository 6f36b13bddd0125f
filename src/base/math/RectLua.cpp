/*
 * Registers the three rectangle flavours for scripts. One template binds the constructors, fields
 * and methods they share and returns the registration; a second takes that and adds equality and
 * text for the flavours that have them. A method bound in the first therefore reaches all three.
 */
#include "base/math/Rect.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

template <class R>
binding::Usertype<R> exposeRect(binding::StateView state, const char* name) {
  using T = decltype(R::x);
  // T follows the field x, so the four-number constructor takes floats for Rect and 32-bit
  // integers for the others.
  return state.usertype<R>(name)
      .template constructors<R(), R(T, T, T, T)>()
      .fn("fromCenter", &R::fromCenter)
      .fn("area", &R::area)
      .field("x", &R::x)
      .field("y", &R::y)
      .field("width", &R::width)
      .field("height", &R::height)
      .fn("right", &R::right)
      .fn("bottom", &R::bottom)
      .fn("getPosition", &R::getPosition)
      .fn("topLeft", &R::topLeft)
      .fn("topRight", &R::topRight)
      .fn("bottomLeft", &R::bottomLeft)
      .fn("bottomRight", &R::bottomRight)
      .fn("getSize", &R::getSize)
      .fn("center", &R::center)
      .fn("contains", &R::contains)
      .fn("containsPosition", &R::containsPosition)
      .fn("containsRect", &R::containsRect)
      .fn("intersects", &R::intersects)
      .fn("intersectsResult", &R::intersectsResult)  // nil when they do not intersect
      .fn("difference", &R::difference)              // a sequence indexed from 1
      .fn("isEmpty", &R::isEmpty)
      .fn("set", &R::set)
      .fn("setPosition", &R::setPosition)
      .fn("setSize", &R::setSize)
      .fn("move", &R::move)
      .fn("movePosition", &R::movePosition)
      .fn("adjust", &R::adjust)
      .fn("reset", &R::reset)
      .fn("asRect", &R::asRect)
      .fn("asPixelRect", &R::asPixelRect)
      .fn("asTileRect", &R::asTileRect);
}

// Rect and TileRect compare field by field and print; PixelRect does neither, so two of them
// compare by identity.
template <class R>
void exposeRectComparisonAndText(binding::Usertype<R> type) {
  // Exact, unlike Vector's epsilon test: x values of 0 and 0.00000001 make two Rects unequal but
  // two Vectors equal.
  type.meta(binding::Meta::Eq, [](const R& a, const R& b) { return a == b; })
      .meta(binding::Meta::ToString, [](const R& r) { return toString(r); });
}

}  // namespace

void lua_expose_usertypes_Rectangle(binding::StateView state) {
  exposeRectComparisonAndText(exposeRect<Rect>(state, "Rect"));
  // The returned registration is dropped on purpose: passing it on would replace identity with
  // value equality in scripts.
  exposeRect<PixelRect>(state, "PixelRect");
  exposeRectComparisonAndText(exposeRect<TileRect>(state, "TileRect"));
}

}  // namespace torvo
