#pragma once

// What every Lua usertype of a component kind starts with, for the areas that register their kinds.

#include "binding/Binding.h"
#include "core/Component.h"

#include <sstream>
#include <string>

namespace torvo {

// The kind as a usertype deriving from Component, with getType and getCid.
template <class Kind>
binding::Usertype<Kind> componentType(binding::StateView state, const char* name) {
  auto type = state.usertype<Kind>(name);
  type.template bases<Component>()
      .fn("getType", [](const Kind& component) { return std::string(component.getType()); })
      .fn("getCid", [](const Kind& component) { return component.getCid(); });
  return type;
}

// The component's printed form (its operator<<), for __tostring.
template <class Kind>
std::string printed(const Kind& component) {
  std::ostringstream out;
  out << component;
  return out.str();
}

}  // namespace torvo
