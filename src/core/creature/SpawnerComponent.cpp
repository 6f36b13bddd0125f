/*
 * Saves and restores the list of spawned monsters; the spawner's settings and timer are not in the
 * record.
 */
#include "core/creature/SpawnerComponent.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"

namespace torvo {

void SpawnerComponent::serialize(WriteStream& out) {
  out.partition();
  size_t count = monsters.size();
  // The cap keeps the written count equal to the ids that follow: 70000 cast to sixteen bits would
  // read 4464.
  if (count > 0xFFFF) {
    LOG_WARN << "Saving " << count << " spawned monsters of one spawner: the first 65535 are kept";
    count = 0xFFFF;
  }
  out.append(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) out.writeEntity(monsters[i]);
  out.merge();
}

void SpawnerComponent::deserialize(ReadStream& in) {
  in.partition();
  const uint16_t count = in.read<uint16_t>();
  monsters.assign(count, 0);
  for (uint32_t& id : monsters) id = in.readEntity();
  in.merge();
}

}  // namespace torvo
