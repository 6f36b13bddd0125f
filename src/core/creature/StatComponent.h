#pragma once

#include "core/Component.h"
#include "core/creature/Stat.h"

#include <absl/container/node_hash_map.h>

namespace torvo {

// The entity's stats by name. Stats keep their address while others are added (scripts hold
// references to them).
struct StatComponent : ComponentKind<StatComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "stats";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&StatComponent::stats}; }

  Stat* get(HashedString name) {
    auto it = stats.find(name);
    return it != stats.end() ? &it->second : nullptr;
  }
  const Stat* get(HashedString name) const { return const_cast<StatComponent*>(this)->get(name); }
  bool has(HashedString name) const { return stats.contains(name); }

  void releaseScripts(lua_State* L) override;
  // Section: u8 count (at most 255 stats are saved), then per stat its name and four values.
  void serialize(WriteStream& out) override;
  // Saved values overwrite a stat of the same name (its modifiers and listeners stay); an unknown
  // name becomes a new stat.
  void deserialize(ReadStream& in) override;

  absl::node_hash_map<HashedString, Stat> stats;
};

}  // namespace torvo
