/*
 * Saves and loads an entity's stats through a stream section, and passes the Lua state to both
 * change listeners of each stat for release. Every partition is closed by a merge, also when a
 * read fails halfway.
 */
#include "core/creature/StatComponent.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"

namespace torvo {

void StatComponent::releaseScripts(lua_State* L) {
  for (auto& entry : stats) {
    entry.second.onChange.releaseLua(L);
    entry.second.onChangeCurrent.releaseLua(L);
  }
}

void StatComponent::serialize(WriteStream& out) {
  out.partition();
  size_t count = stats.size();
  if (count > 255) {
    LOG_WARN << "Saving " << count << " stats of one entity: the first 255 are kept";
    count = 255;
  }
  out.append(static_cast<uint8_t>(count));
  for (const auto& [name, stat] : stats) {
    if (count-- == 0) break;
    out.hashedString(name);
    stat.serialize(out);
  }
  out.merge();
}

void StatComponent::deserialize(ReadStream& in) {
  in.partition();
  const uint8_t count = in.read<uint8_t>();
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const HashedString name = in.hashedString();
    Stat saved;
    saved.deserialize(in);
    // A stat whose read failed is dropped before the map is touched; the ones read before it stay
    // applied.
    if (in.failed()) break;
    Stat& stat = stats[name];
    stat.base = saved.base;
    stat.maximum = saved.maximum;
    stat.limit = saved.limit;
    stat.current = saved.current;
  }
  in.merge();
}

}  // namespace torvo
