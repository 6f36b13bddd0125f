/*
 * Makes three drawable elements available to Lua, each created through factories that return
 * shared pointers, so that scripts and the element tree can own the same object.
 */
#include "binding/Binding.h"
#include "ui/quads/Bar.h"
#include "ui/quads/Primitives.h"
#include "ui/quads/UIVertices.h"

#include <memory>
#include <string>

namespace torvo {

void lua_expose_usertypes_UIVertices(binding::StateView state) {
  // Two factories, told apart by their arguments: a name alone, or a name and a size.
  state.usertype<UIVertices>("UIVertices")
      .bases<Element>()
      .factory([](const std::string& name) { return std::make_shared<UIVertices>(name); },
               [](const std::string& name, PixelVector size) { return std::make_shared<UIVertices>(name, size); })
      .fn("add", &UIVertices::add)
      .fn("clear", &UIVertices::clear);
}

void lua_expose_usertypes_Bar(binding::StateView state) {
  // A script that leaves out the percentage gets the constructor's default of 0, an empty bar.
  state.usertype<Bar>("Bar")
      .bases<Element>()
      .factory([](const std::string& name, uint32_t width) { return std::make_shared<Bar>(name, width); },
               [](const std::string& name, uint32_t width, float percentage) {
                 return std::make_shared<Bar>(name, width, percentage);
               })
      .fn("set", &Bar::set);
}

void lua_expose_usertypes_Primitives(binding::StateView state) {
  state.usertype<Primitives>("Primitives")
      .bases<Element>()
      .factory([](const std::string& name) { return std::make_shared<Primitives>(name); })
      .fn("addLine", &Primitives::addLine)
      .fn("setColor", &Primitives::setColor);
}

}  // namespace torvo
