/*
 * Registers both range flavours for scripts through one template, so they offer the same
 * operations.
 */
#include "base/math/Range.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

template <class T>
void exposeRange(binding::StateView state, const char* name) {
  using R = Range<T>;
  // The printed form starts with "Range" whatever `name` is, so IntRange{1, 2} and FloatRange{1,
  // 2} can't be told apart by that prefix.
  state.usertype<R>(name)
      .template constructors<R(), R(T), R(T, T)>()
      .field("min", &R::min)
      .field("max", &R::max)
      .fn("clamp", &R::clamp)
      .fn("contains", &R::contains)
      .fn("get", &R::get)
      .fn("overlaps", &R::overlaps)
      .meta(binding::Meta::Eq, [](const R& a, const R& b) { return a == b; })
      .meta(binding::Meta::ToString, [](const R& r) { return toString(r); });
}

}  // namespace

void lua_expose_usertypes_Range(binding::StateView state) {
  exposeRange<int32_t>(state, "IntRange");
  exposeRange<float>(state, "FloatRange");
}

}  // namespace torvo
