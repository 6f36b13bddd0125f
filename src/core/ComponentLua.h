#pragma once

// What every component usertype starts with: the Component base, getType and getCid. Kinds add
// their own members to the returned usertype.

#include "binding/Binding.h"
#include "core/Component.h"

#include <string>

namespace torvo {

template <class Kind>
binding::Usertype<Kind> componentType(binding::StateView state, const char* name) {
  auto type = state.usertype<Kind>(name);
  type.template bases<Component>()
      .fn("getType", [](const Kind& component) { return std::string(component.getType()); })
      .fn("getCid", [](const Kind& component) { return component.getCid(); });
  return type;
}

}  // namespace torvo
