/*
 * Registers the engine's basic vocabulary in one Lua state: two usertypes, then enumerations, free
 * functions and constants. Everything goes through the state passed in, and the code keeps nothing
 * of its own between calls. Enumerations and constants are plain numbers written out here, so a
 * change to a native value has to be repeated by hand.
 */
#include "base/HashedString.h"
#include "base/ResourceHandle.h"
#include "base/time/Time.h"
#include "scripting/LuaApi.h"

#include <SDL.h>

#include <algorithm>

namespace torvo {

void lua_expose_usertypes_Core(binding::StateView state) {
  state.usertype<FrameTime>("FrameTime")
      .fn("new", [](uint32_t microseconds) { return FrameTime(microseconds); })
      .readonly("microseconds", &FrameTime::microseconds)
      .readonly("milliseconds", &FrameTime::milliseconds)
      .readonly("seconds", &FrameTime::seconds)
      .fn("ms", &FrameTime::ms)
      .fn("s", &FrameTime::s)
      .fn("us", &FrameTime::ms);  // the same conversion as ms, as scripts have always had it
  state.usertype<ResourceHandle>("ResourceHandle").field("uid", &ResourceHandle::uid);

  // Each single direction is its own bit, so sets combine with OR: Horizontal is 2 | 8 = 10, and
  // All, 255, covers all eight bits.
  state.enumeration("Direction", {{"NoDirection", 0}, {"Top", 1}, {"Right", 2}, {"Bottom", 4}, {"Left", 8},
                                  {"TopRight", 16}, {"BottomRight", 32}, {"BottomLeft", 64}, {"TopLeft", 128},
                                  {"Horizontal", 2 | 8}, {"Vertical", 1 | 4}, {"Corners", 16 | 32 | 64 | 128},
                                  {"All", 255}});
  // Values here are consecutive indices, not bits: Right is 1 here but 2 in Direction, so the two
  // can't be interchanged.
  state.enumeration("TileDirection", {{"Up", 0}, {"Right", 1}, {"Down", 2}, {"Left", 3}, {"Count", 4}});
  state.enumeration("FacingDirection",
                    {{"Up", 0}, {"Right", 1}, {"Down", 2}, {"Left", 3}, {"RightFlipped", 4}, {"Count", 5}});
  state.enumeration("PhysicsBody", {{"Static", 0}, {"Kinematic", 1}, {"Dynamic", 2}});
  state.enumeration("PhysicsFlags",
                    {{"NONE", 0}, {"AWAKE", 1}, {"ALLOW_SLEEP", 2}, {"ENABLED", 4}, {"BULLET", 8}, {"USE_FRICTION", 16}});
  state.enumeration("FluidType", {{"None", 0}, {"Water", 1}, {"Lava", 2}, {"Miasma", 3}, {"Aether", 4}, {"Count", 5}});

  // In clamp the lower bound wins when the bounds cross: clamp(5, 10, 3) takes min(5, 3) = 3, then
  // max(10, 3) = 10. OpenURL returns SDL's code, where 0 means success; Lua counts 0 as true, so
  // scripts must compare it.
  state.fn("seconds", &seconds)
      .fn("minutes", &minutes)
      .fn("hours", &hours)
      .fn("GetTicks", &GetTicks)
      .fn("SetGameTicks", &SetGameTicks)
      .fn("GetGameTicks", &GetGameTicks)
      // Three numbers always take the integer form; the float form stays for other callers.
      .fn("clamp", [](int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); },
          [](float value, float low, float high) { return std::max(low, std::min(value, high)); })
      .fn("OpenURL", [](const char* url) { return SDL_OpenURL(url); })
      .fn("HashString", [](std::string_view text) { return HashString(text); });

  // The unsigned suffix keeps 4294967295 positive instead of -1. TIMESTEP_IN_SECONDS is widened
  // from a float, so it differs slightly from a Lua literal 0.016.
  state.set("INVALID_ENTITYID", 0)
      .set("INVALID_TILE_ID", 0)
      .set("PRESERVE_TILE_ID", 255)
      .set("INVALID_FOLIAGE_ID", 0)
      .set("INVALID_TRANSPORT_ID", 0)
      .set("INVALID_ATLAS_HANDLE", 65535)
      .set("INVALID_ASSOCIATION_HANDLE", 65535)
      .set("INVALID_ANIMATION_HANDLE", 4294967295u)
      .set("INVALID_MATERIAL_HANDLE", 65535)
      .set("TIMESTEP_IN_SECONDS", static_cast<double>(0.016f))
      .set("TIMESTEP", 16)
      .set("TIMESTEP_SI", 16000)
      .set("MAX_TIMESTEP_SI", 320000)
      .set("INVALID_POIS_WORLD_ID", 4294967295u)
      .set("UNRENDERED_LAYER", 255)
      .set("SERIALIZATION_OFF", 255)
      .set("SERIALIZATION_SCRIPT", 254);
}

}  // namespace torvo
