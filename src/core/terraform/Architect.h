#pragma once

// The game scripts' side of placing entities during generation: the global table `architect` with
// its `calculateCreatePlacement` (a cell in pixels, the world by id) and `forcePlacement` (a cell
// in tiles, the world table). Both are protected calls: a failure is logged with the caller's
// context text and counts as nothing placed.

#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <cstdint>
#include <string_view>

namespace torvo {
class Entity;
}

namespace torvo::terraform {

class Architect {
public:
  // Looks `architect` up in the state of the world table (the thread that runs the rules).
  explicit Architect(const binding::Table& world);

  // What the scripts answered (nil when the call failed or there is no such function).
  binding::Object calculateCreatePlacement(std::string_view context, int32_t worldId, Entity& prototype, const TileVector& cell) const;
  binding::Object forcePlacement(std::string_view context, const binding::Table& world, Entity& prototype, const TileVector& cell) const;

private:
  binding::Object table_;
  binding::ProtectedFunction calculate_;
  binding::ProtectedFunction force_;
};

// The id of what a placement call answered: an entity, or any value with a numeric field `id`;
// 0 for nil and anything else.
uint32_t placedId(const binding::Object& result);
// The live entity of that id in the calling thread's store, or null.
Entity* placedEntity(const binding::Object& result);

// A prototype as log lines name it: its prefab name, or its id.
std::string prototypeName(const Entity& prototype);

}  // namespace torvo::terraform
