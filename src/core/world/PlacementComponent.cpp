/*
 * Compares placement values, finds an axis by its type, and saves or loads the stored part of the
 * component. The axis record comes first and is handled by PlacementAxis; drop, direction and
 * features follow, in an order that both sides must share.
 */
#include "core/world/PlacementComponent.h"

#include "base/stream/DataStream.h"

namespace torvo {

bool operator==(const LuaReference& a, const LuaReference& b) {
  if (!a.value.valid() || !b.value.valid()) return a.value.valid() == b.value.valid();
  lua_State* L = a.value.lua();
  a.value.push(L);
  b.value.push(L);
  // Raw equality runs no __eq metamethod, so two tables are equal only when they are the same
  // table.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

bool operator==(const PlacementDirection& a, const PlacementDirection& b) {
  return a.direction == b.direction && a.size == b.size && a.atlasKey == b.atlasKey;
}

bool operator==(const PlacementAxis& a, const PlacementAxis& b) {
  return a.type == b.type && a.area == b.area && a.directions == b.directions && a.supportTiles == b.supportTiles &&
         a.supportEntity == b.supportEntity && a.offset == b.offset;
}

const PlacementAxis* PlacementComponent::getAxis(PlacementAxisType type) const {
  for (const PlacementAxis& candidate : axes) {
    if (candidate.type == type) return &candidate;
  }
  return nullptr;
}

void PlacementComponent::serialize(WriteStream& out) {
  axis.serialize(out);
  out.writeEntity(drop);
  out.append(direction);
  out.append(features);
}

void PlacementComponent::deserialize(ReadStream& in) {
  if (!axis.deserialize(in)) return;
  const uint32_t failures = in.failureCount();
  const uint32_t readDrop = in.readEntity();
  const auto readDirection = in.read<uint8_t>();
  const auto readFeatures = in.read<uint16_t>();
  // The three values wait in locals, so a short tail changes none of them.
  if (in.failureCount() != failures) return;
  drop = readDrop;
  direction = readDirection;
  features = readFeatures;
}

}  // namespace torvo
