#pragma once

// What every component usertype starts with, and the text form (its `__tostring`) of kinds that
// print themselves through operator<<.

#include "binding/Binding.h"
#include "core/Component.h"

#include <sstream>
#include <string>

namespace torvo {

template <class Kind>
std::string printed(const Kind& component) {
  std::ostringstream out;
  out << component;
  return out.str();
}

template <class Kind>
binding::Usertype<Kind> componentType(binding::StateView state, const char* name) {
  auto type = state.usertype<Kind>(name);
  type.template bases<Component>()
      .fn("getType", [](const Kind& component) { return std::string(component.getType()); })
      .fn("getCid", [](const Kind& component) { return component.getCid(); });
  return type;
}

}  // namespace torvo
