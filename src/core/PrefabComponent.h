#pragma once

#include "base/HashedString.h"
#include "core/Component.h"

#include <iosfwd>

namespace torvo {

// Which prefab an entity was made from: the prefab's name and its prototype's entity id. Only the
// prefab loader sets it; clones copy it. Not saved: a loaded entity gets it from its prototype.
struct PrefabComponent : ComponentKind<PrefabComponent, Saved::No> {
  static constexpr std::string_view TypeName = "prefab";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&PrefabComponent::key, &PrefabComponent::entityID}; }

  PrefabComponent() = default;
  PrefabComponent(HashedString key, uint32_t entityID) : key(key), entityID(entityID) {}

  // A prototype's later changes never reach the entities made from it through this kind.
  void patch(const Component&, const Component&) override {}

  HashedString getKey() const { return key; }

  HashedString key;
  uint32_t entityID = 0;
};

// "Prefab<" the key's printed form ">".
std::ostream& operator<<(std::ostream& out, const PrefabComponent& component);

}  // namespace torvo
