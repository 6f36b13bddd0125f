#pragma once

// The animation registry: every frame-by-frame sprite animation of the process, addressed by a
// 32-bit handle that stays valid until the process ends, a name index, and named associations.
// An association maps short role names (an Aseprite tag such as "walk") to handles, one per
// sprite, so that the same role resolves to each sprite's own animation.
//
//   const uint32_t walk = animation::add(HashString("player.walk"), std::move(record));
//   animation::associate(HashString("player"), HashString("walk"), walk);
//
// The image pipeline fills it while it builds atlases; entities play animations through the
// animator (Animator.h). Main thread only.

#include "base/HashedString.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <vector>

namespace torvo {

struct AnimationComponent;

struct AnimationFrame {
  uint16_t atlas = 0xFFFF;  // region shown during the frame
  uint16_t duration = 0;    // milliseconds
  friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

struct Animation {
  HashedString name;
  std::vector<AnimationFrame> frames;
  uint32_t duration = 0;  // sum of the frame durations, set by the registering code
};

namespace animation {

inline constexpr uint32_t None = 0xFFFFFFFF;
inline constexpr uint16_t NoAssociation = 0xFFFF;

using NameMap = absl::flat_hash_map<HashedString, uint32_t>;
using AssociationNameMap = absl::flat_hash_map<HashedString, uint16_t>;
using Association = absl::flat_hash_map<HashedString, uint32_t>;

// Registers the record under the name: a new name gets the next handle, a known one keeps its
// handle and the stored record takes the new name, frames and duration.
uint32_t add(HashedString name, Animation record);
// Sets the role's entry of the named association (made when new) to the handle; returns its id.
uint16_t associate(HashedString association, HashedString role, uint32_t handle);

// The record of a handle; the handle must be valid (see isHandle).
const Animation& get(uint32_t handle);
// The record, or null for a handle nothing was registered under.
const Animation* tryGet(uint32_t handle);
bool isHandle(uint32_t handle);
uint32_t count();

bool isAnimation(HashedString name);
// The handle of a registered name, None otherwise.
uint32_t find(HashedString name);
// The id of a named association, NoAssociation otherwise.
uint16_t getAssociation(HashedString name);
// The association's map, or null.
const Association* association(uint16_t id);

const NameMap& getAnimations();
const AssociationNameMap& getAssociations();

// The name through the component's association when that has the role, else the name itself
// among the animations, else None.
uint32_t resolve(const AnimationComponent& component, HashedString name);

// Lets the save's handle tables write and map animation and association ids.
void installHandles();

}  // namespace animation
}  // namespace torvo
