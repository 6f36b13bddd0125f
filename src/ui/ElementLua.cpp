/*
 * Makes elements and their layout values usable from Lua: one usertype per C++ type, plus a global
 * table of shorthand padding builders. The one entry point outside the anonymous namespace hands
 * the same Lua state first to the element registration and then to that of the value types.
 * Elements are created behind shared pointers, while paddings and slice descriptions are built and
 * compared as plain values. Where a C++ method is overloaded or its signature does not suit a
 * script, an explicit overload choice or a lambda stands between the two.
 */
#include "binding/Binding.h"
#include "ui/Element.h"
#include "ui/Layout.h"

#include <memory>
#include <string>

namespace torvo {
namespace {

// A number is a class hash as it stands; a string is a class name, hashed.
void setClass(Element& element, const binding::Object& value) {
  // The raw Lua type decides, so the number 12 is taken as the hash itself while the string "12"
  // is hashed as a name. Nil, booleans, tables and userdata end in the error.
  if (value.type() == LUA_TNUMBER) element.setClass(binding::detail::toUnsigned(value.as<double>()));
  else if (value.type() == LUA_TSTRING) element.setClass(value.as<std::string>());
  else throw binding::Error("setClass expects a class hash (number) or a class name (string)");
}

// Two names for one overloaded method need `resolve`, because the address of an overloaded member
// is ambiguous on its own. `resize` uses lambdas instead, so that a vector can be unpacked into
// width and height.
void registerElement(binding::StateView state) {
  // The lambda around `getArea` has a deduced return type, which is never a reference, so a script
  // receives the area by value. The `on...` members are read-only: a script can reach them but not
  // assign another object in their place; `floating` and `layerOffset` can be assigned. Equality
  // goes through the C++ operator, since Lua by itself compares userdata by identity.
  state.usertype<Element>("Element")
      .factory([] { return std::make_shared<Element>(); })
      .fn("clearClass", &Element::clearClass)
      .fn("disable", &Element::disable)
      .fn("enable", &Element::enable)
      .fn("getArea", [](Element& e) { return e.getArea(); })
      .fn("getClass", &Element::getClass)
      .fn("getPosition", &Element::getPosition)
      .fn("getState", &Element::getState)
      .fn("hide", &Element::hide)
      .fn("highlight", &Element::highlight)
      .fn("isDisabled", &Element::isDisabled)
      .fn("isEnabled", &Element::isEnabled)
      .fn("isHidden", &Element::isHidden)
      .fn("isHighlighted", &Element::isHighlighted)
      .fn("isVisible", &Element::isVisible)
      .fn("loadFromModel", &Element::loadFromModel)
      .fn("move", binding::resolve<void(PixelVector)>(&Element::move),
          binding::resolve<void(int32_t, int32_t)>(&Element::move))
      .fn("parentHidden", &Element::parentHidden)
      .fn("parentShown", &Element::parentShown)
      .fn("resize", [](Element& e, PixelVector size) { e.resize(size.x, size.y); },
          [](Element& e, int32_t width, int32_t height) { e.resize(width, height); })
      .fn("resizeToElements", &Element::resizeToElements)
      .fn("saveToModel", &Element::saveToModel)
      .fn("setClass", &setClass)
      .fn("setEnable", &Element::setEnable)
      .fn("setPosition", binding::resolve<void(PixelVector)>(&Element::setPosition),
          binding::resolve<void(int32_t, int32_t)>(&Element::setPosition))
      .fn("setVisible", &Element::setVisible)
      .fn("show", &Element::show)
      .fn("unhighlight", &Element::unhighlight)
      .readonly("onShow", &Element::onShow)
      .readonly("onHide", &Element::onHide)
      .readonly("onMouseEnter", &Element::onMouseEnter)
      .readonly("onMouseLeave", &Element::onMouseLeave)
      .readonly("onActivate", &Element::onActivate)
      .readonly("onSecondaryActivate", &Element::onSecondaryActivate)
      .readonly("onConfirm", &Element::onConfirm)
      .readonly("onAction1", &Element::onAction1)
      .readonly("onAction2", &Element::onAction2)
      .readonly("onSelect", &Element::onSelect)
      .readonly("onDeselect", &Element::onDeselect)
      .readonly("onShowTooltip", &Element::onShowTooltip)
      .readonly("onHideTooltip", &Element::onHideTooltip)
      .field("floating", &Element::floating)
      .field("layerOffset", &Element::layerOffset)
      .meta(binding::Meta::Eq, [](const Element& a, const Element& b) { return a == b; });
}

void registerLayoutTypes(binding::StateView state) {
  // The argument count picks the constructor: one number sets all sides, two are vertical then
  // horizontal, four run top, right, bottom, left. So (4, 8) gives 4 at top and bottom and 8 at
  // right and left.
  state.usertype<Padding>("Padding")
      .constructors<Padding(), Padding(int32_t), Padding(int32_t, int32_t), Padding(int32_t, int32_t, int32_t, int32_t)>()
      .field("top", &Padding::top)
      .field("right", &Padding::right)
      .field("bottom", &Padding::bottom)
      .field("left", &Padding::left)
      .fn("horizontal", &Padding::horizontal)
      .fn("vertical", &Padding::vertical)
      .meta(binding::Meta::Eq, [](const Padding& a, const Padding& b) { return a == b; });

  // An aggregate without constructors of its own, so factories build it, from no arguments, three
  // rectangles or four.
  state.usertype<SpanData>("SpanData")
      .factory([] { return SpanData{}; },
               [](const PixelRect& left, const PixelRect& middle, const PixelRect& right) {
                 // With three rectangles the division stays a default one.
                 return SpanData{left, middle, right, {}};
               },
               [](const PixelRect& left, const PixelRect& middle, const PixelRect& right, const PixelRect& division) {
                 return SpanData{left, middle, right, division};
               })
      .field("left", &SpanData::left)
      .field("middle", &SpanData::middle)
      .field("right", &SpanData::right)
      .field("division", &SpanData::division)
      .meta(binding::Meta::Eq, [](const SpanData& a, const SpanData& b) { return a == b; });

  // Takes either nothing or all ten parts, row by row from the top left, with the background in
  // the centre place and its offset last.
  state.usertype<ExpandData>("ExpandData")
      .factory([] { return ExpandData{}; },
               [](const PixelRect& topLeft, const PixelRect& top, const PixelRect& topRight, const PixelRect& middleLeft,
                  const PixelRect& background, const PixelRect& middleRight, const PixelRect& bottomLeft,
                  const PixelRect& bottom, const PixelRect& bottomRight, const PixelVector& backgroundOffset) {
                 // Aggregate initialisation goes by position, so this order must follow the member
                 // order of the struct. The first nine parts share one type, and swapping two of
                 // them would still compile.
                 return ExpandData{topLeft,    top,        topRight, middleLeft,  background,
                                   middleRight, bottomLeft, bottom,   bottomRight, backgroundOffset};
               })
      .field("topLeft", &ExpandData::topLeft)
      .field("top", &ExpandData::top)
      .field("topRight", &ExpandData::topRight)
      .field("middleLeft", &ExpandData::middleLeft)
      .field("background", &ExpandData::background)
      .field("middleRight", &ExpandData::middleRight)
      .field("bottomLeft", &ExpandData::bottomLeft)
      .field("bottom", &ExpandData::bottom)
      .field("bottomRight", &ExpandData::bottomRight)
      .field("backgroundOffset", &ExpandData::backgroundOffset)
      .meta(binding::Meta::Eq, [](const ExpandData& a, const ExpandData& b) { return a == b; });

  // An existing `pad` table keeps its other entries; anything else under that name is replaced.
  lua_getglobal(state, "pad");
  // The answer is taken before the pop, because afterwards index -1 no longer refers to this
  // global. Popping outside the branch keeps the stack balanced on both paths.
  const bool isTable = lua_istable(state, -1);
  lua_pop(state, 1);
  if (!isTable) {
    lua_newtable(state);
    lua_setglobal(state, "pad");
  }
  // Each builder fills the sides it does not name with 0. The arguments follow the order in the
  // builder's name, not that of the constructor: `bottomRight(4, 8)` becomes Padding(0, 8, 4, 0),
  // with 4 at the bottom and 8 at the right.
  state.table("pad")
      .fn("top", [](int32_t v) { return Padding(v, 0, 0, 0); })
      .fn("right", [](int32_t v) { return Padding(0, v, 0, 0); })
      .fn("bottom", [](int32_t v) { return Padding(0, 0, v, 0); })
      .fn("left", [](int32_t v) { return Padding(0, 0, 0, v); })
      .fn("topRight", [](int32_t t, int32_t r) { return Padding(t, r, 0, 0); })
      .fn("topLeft", [](int32_t t, int32_t l) { return Padding(t, 0, 0, l); })
      .fn("bottomRight", [](int32_t b, int32_t r) { return Padding(0, r, b, 0); })
      .fn("bottomLeft", [](int32_t b, int32_t l) { return Padding(0, 0, b, l); });
}

}  // namespace

// Has to run before a script uses `Element`, the layout types or the `pad` builders, as it is what
// puts them into the state.
void lua_expose_usertypes_Element(binding::StateView state) {
  registerElement(state);
  registerLayoutTypes(state);
}

}  // namespace torvo
