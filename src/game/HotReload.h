#pragma once

#include "binding/Binding.h"

#include <cstdint>
#include <string>
#include <vector>

// Script hot reload. A replacement for the Lua global `require` records which modules required
// each module; a change listener reloads a changed Lua module and re-runs the modules that
// required it, so that edits under data/scripts take effect in the running game.
namespace torvo::hotreload {

// Installs `require` as the recording require on the state (the package library's own stays
// reachable as `_require`).
void installRequire(binding::StateView state);

// The change listener: `context` is the binding::State to reload in; `path` the virtual path.
int64_t reloadChangedFile(void* context, const std::string& path);

// The modules whose code required `module`, in the order they did (a module that required it
// twice is there twice).
const std::vector<std::string>& dependentsOf(const std::string& module);

// "@data/scripts/ui/main.lua" -> "ui.main": the name of the module a chunk source belongs to.
std::string moduleOfSource(std::string_view source);

}  // namespace torvo::hotreload
