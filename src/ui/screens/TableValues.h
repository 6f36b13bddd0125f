#pragma once

#include "binding/Binding.h"

#include <vector>

namespace torvo::ui {

// The values of a Lua table in the order its traversal gives (nothing for anything but a table).
std::vector<binding::Object> tableValues(const binding::Object& table);

}  // namespace torvo::ui
