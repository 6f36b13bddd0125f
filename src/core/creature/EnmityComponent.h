#pragma once

#include "core/Component.h"

#include <vector>

namespace torvo {

struct EnmityEntry {
  uint32_t entity = 0;
  int32_t amount = 0;
  friend bool operator==(const EnmityEntry&, const EnmityEntry&) = default;
};

// Enmity accumulated against each attacker, in order of first mention.
struct EnmityComponent : ComponentKind<EnmityComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "enmity";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&EnmityComponent::entries}; }

  // Adds to the attacker's entry, made at the end when there is none.
  void add(uint32_t entity, int32_t amount);
  // Removes the attacker's entry, keeping the others in order.
  void clear(uint32_t entity);

  // Section: u8 count (at most 255 entries are saved), then per entry the entity id (through the
  // stream's entity mapping) and the amount.
  void serialize(WriteStream& out) override;
  // An attacker that no longer exists in the save loads as entity 0.
  void deserialize(ReadStream& in) override;

  std::vector<EnmityEntry> entries;
};

}  // namespace torvo
