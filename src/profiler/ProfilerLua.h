#pragma once

namespace torvo::binding {
class StateView;
}

namespace torvo::profiler {

// Pushes a new table of the Lua profiler interface: ZoneBegin, ZoneBeginN, ZoneBeginS,
// ZoneBeginNS, ZoneEnd, ZoneText, ZoneName and Message.
void pushLuaTable(binding::StateView state);

}  // namespace torvo::profiler
