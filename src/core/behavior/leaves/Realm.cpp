/*
 * Leads from an entity to its realm's world table and on to the native objects in it. The steps
 * chain: realmOf reads the script component, worldOf asks the scripts for the table, and
 * physicsOf, groundOf and mapOf read its fields. A missing link gives an empty object or null,
 * which the next step accepts.
 */
#include "core/behavior/leaves/Realm.h"

#include "base/LuaState.h"
#include "base/math/Numeric.h"
#include "core/Entity.h"
#include "core/ScriptCall.h"
#include "core/physics/PhysicsWorld.h"
#include "core/world/TileMap.h"

#include <cmath>

namespace torvo::realm {

namespace {

template <class T>
T* usertypeField(const binding::Object& table, const char* name) {
  binding::Object value = field(table, name);
  // The type is checked before the cast, so a nil or a plain table gives null.
  if (!value.valid() || value.type() != LUA_TUSERDATA || !value.is<T*>()) return nullptr;
  return value.as<T*>();
}

}  // namespace

binding::Object field(const binding::Object& table, const char* name) {
  // Lets mapOf pass on a missing ground unchecked.
  if (!table.valid()) return {};
  return detail::fieldOf(table, name);
}

binding::Object worldTable() { return luaState().get<binding::Object>("World"); }

binding::Object realmOf(const Entity& entity) { return field(entity.getScript(LocationCid), "realm"); }

int32_t realmNumber(const binding::Object& realm) {
  if (realm.type() != LUA_TNUMBER) return 0;
  // Halves round away from zero: 2.5 becomes 3. NaN and infinity become 0.
  const double value = std::round(realm.as<double>());
  return std::isfinite(value) ? numeric::truncToInt32(value) : 0;
}

std::optional<binding::Object> worldOf(const Entity& entity, bool asInteger) {
  const binding::Object realm = realmOf(entity);
  const binding::Object world = worldTable();
  std::optional<binding::Object> result = asInteger ? callScriptMethod("World:get", world, "get", realmNumber(realm))
                                                    : callScriptMethod("World:get", world, "get", realm);
  // A nil result is folded into nullopt, leaving callers one test.
  if (!result || !result->valid()) return std::nullopt;
  return result;
}

PhysicsWorld* physicsOf(const binding::Object& world) { return usertypeField<PhysicsWorld>(world, "physics"); }

binding::Object groundOf(const binding::Object& world) { return field(world, "ground"); }

TileMap* mapOf(const binding::Object& world) { return usertypeField<TileMap>(groundOf(world), "map"); }

}  // namespace torvo::realm
