#pragma once

#include "base/time/Timer.h"
#include "core/Component.h"

#include <string>
#include <vector>

namespace torvo {

// A monster spawn point and the monsters it has spawned that are alive.
struct SpawnerComponent : ComponentKind<SpawnerComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "spawner";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  // The timer is the spawner system's running state, not part of the kind's values.
  static constexpr auto fields() {
    return std::tuple{&SpawnerComponent::total, &SpawnerComponent::frequency, &SpawnerComponent::monster,
                      &SpawnerComponent::sfx, &SpawnerComponent::monsters};
  }

  // Section: u16 count (at most 65535 are saved), then the monsters' ids through the entity mapping.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint8_t total = 0;
  uint32_t frequency = 0;
  Timer timer;
  std::string monster;
  std::string sfx;
  std::vector<uint32_t> monsters;
};

}  // namespace torvo
