#pragma once

#include "binding/Binding.h"

#include <string>

namespace torvo::test {

// Runs a chunk: its first result through tostring, "" when it returns nothing, or "error: " and the
// message.
std::string runLua(binding::StateView state, const std::string& code);

}  // namespace torvo::test
