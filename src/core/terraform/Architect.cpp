/*
 * Calls two placement functions of the Lua table "architect" and reads entities out of their
 * results. The constructor looks the functions up once, and both calls pass the table itself as
 * first argument. Failure travels as an empty object, which placedId turns into 0 and placedEntity
 * into null.
 */
#include "core/terraform/Architect.h"

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/PrefabComponent.h"
#include "scripting/Sol.h"

#include <cmath>
#include <string>

namespace torvo::terraform {
namespace {

// A missing field or one of another type gives an empty function.
binding::ProtectedFunction functionOf(const binding::Object& table, const char* name) {
  binding::Object field = detail::fieldOf(table, name);
  return field.type() == LUA_TFUNCTION ? binding::ProtectedFunction(field) : binding::ProtectedFunction();
}

}  // namespace

Architect::Architect(const binding::Table& world) {
  if (world.lua() == nullptr) return;
  table_ = binding::StateView(world.lua()).get("architect");
  calculate_ = functionOf(table_, "calculateCreatePlacement");
  force_ = functionOf(table_, "forcePlacement");
}

binding::Object Architect::calculateCreatePlacement(std::string_view context, int32_t worldId, Entity& prototype,
                                                    const TileVector& cell) const {
  // Converts cells to pixels, 16 to a cell: (3, 2) becomes (48, 32). forcePlacement passes the
  // cell unconverted.
  const Vector position(static_cast<float>(cell.x * 16), static_cast<float>(cell.y * 16));
  return callLuaResult<binding::Object>(context, calculate_, table_, worldId, &prototype, position, 1).value_or(binding::Object());
}

binding::Object Architect::forcePlacement(std::string_view context, const binding::Table& world, Entity& prototype,
                                          const TileVector& cell) const {
  return callLuaResult<binding::Object>(context, force_, table_, world, &prototype, cell, 1).value_or(binding::Object());
}

uint32_t placedId(const binding::Object& result) {
  if (!result.valid()) return 0;
  const binding::Object id = detail::fieldOf(result, "id");
  if (id.type() != LUA_TNUMBER) return 0;
  const double value = id.as<double>();
  // Converting an out-of-range double would be undefined, so the range is tested first. NaN fails
  // the comparisons and gives 0; 7.9 becomes 7.
  return value >= 0 && value <= 4294967295.0 ? static_cast<uint32_t>(value) : 0;
}

Entity* placedEntity(const binding::Object& result) {
  const uint32_t id = placedId(result);
  return id == 0 ? nullptr : EntityManager::instance().get(id);
}

// Falls back to the numeric id when there is no prefab or its key carries no text.
std::string prototypeName(const Entity& prototype) {
  if (const PrefabComponent* prefab = prototype.find<PrefabComponent>(); prefab && prefab->key.str()) return prefab->key.str();
  return std::to_string(prototype.id);
}

}  // namespace torvo::terraform
