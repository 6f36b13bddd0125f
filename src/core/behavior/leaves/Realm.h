#pragma once

// How leaves reach the world of the realm their creature is in. The game scripts own the realms:
// the creature's location script component names its realm, the global table `World` turns a realm
// into its world table, and that table carries the realm's physics, ground, clock, players and
// entity layers. Every call into those scripts is protected; a failure is logged once by the call
// helper and the leaf sees no world.

#include "binding/Binding.h"

#include <cstdint>
#include <optional>

namespace torvo {

class Entity;
class PhysicsWorld;
class TileMap;

namespace realm {

// The location script component of creatures and spawners.
inline constexpr uint32_t LocationCid = 0x0bf5a9a6;

// The field "realm" of the entity's location component; the lookup error without the component.
binding::Object realmOf(const Entity& entity);
// The realm as a whole number (a Lua number rounded to the nearest integer; 0 for anything else).
int32_t realmNumber(const binding::Object& realm);

// World:get(realm) for the entity's realm, the realm passed as stored or, with `asInteger`, as a
// whole number. Nothing when `World` has no `get`, the call failed or returned nil.
std::optional<binding::Object> worldOf(const Entity& entity, bool asInteger = false);

// The field of a world table, or an empty object.
binding::Object field(const binding::Object& table, const char* name);
// The world's "physics", or null.
PhysicsWorld* physicsOf(const binding::Object& world);
// The world's "ground"; the ground's "map", or null.
binding::Object groundOf(const binding::Object& world);
TileMap* mapOf(const binding::Object& world);

// The global table `World`.
binding::Object worldTable();

}  // namespace realm
}  // namespace torvo
