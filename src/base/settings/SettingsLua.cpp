#include "base/settings/Settings.h"
#include "scripting/LuaApi.h"

#include <string>

namespace torvo {

// The global table `settings`. Keys are HashedStrings (a Lua string is hashed); getters raise
// "bad cast" for a missing key or a value of another type, so scripts ask hasEntry first.
void lua_expose_usertypes_Settings(binding::StateView state) {
  state.table("settings")
      .fn("hasEntry", &settings::hasEntry)
      .fn("addEntry", &settings::addEntry)
      .fn("setBool", &settings::setBool)
      .fn("setInt", &settings::setInt)
      .fn("setUint", &settings::setUint)
      .fn("setFloat", &settings::setFloat)
      .fn("setString", &settings::setString)
      .fn("getBool", &settings::getBool)
      .fn("getInt", &settings::getInt)
      .fn("getUint", &settings::getUint)
      .fn("getFloat", &settings::getFloat)
      .fn("getString", &settings::getString);
}

}  // namespace torvo
