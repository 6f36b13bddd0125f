/*
 * Writes a placement axis to a byte stream and reads it back in the same field order, so the two
 * methods must change together. Reading gathers the record in locals, checks that it is complete
 * and that its type is known, and assigns the members last, so a refused record changes nothing.
 */
#include "core/world/PlacementAxis.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"

#include <algorithm>
#include <cstring>

namespace torvo {

void PlacementAxis::serialize(WriteStream& out) const {
  out.append(static_cast<uint8_t>(type));
  for (int32_t value : {area.x, area.y, area.width, area.height}) out.append(value);
  // The loop and the stored byte share this capped count: 300 tiles store 255 and 255 pairs, where
  // the bare size would wrap to 44.
  const size_t count = std::min(supportTiles.size(), MaxSupportTiles);
  if (count < supportTiles.size()) {
    LOG_WARN << "A placement axis has " << supportTiles.size() << " support tiles; the first " << MaxSupportTiles
             << " are saved";
  }
  out.append(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.append(supportTiles[i].x);
    out.append(supportTiles[i].y);
  }
  out.writeEntity(supportEntity);
}

bool PlacementAxis::deserialize(ReadStream& in) {
  const uint32_t failures = in.failureCount();
  const auto readType = in.read<uint8_t>();
  TileRect readArea;
  readArea.x = in.read<int32_t>();
  readArea.y = in.read<int32_t>();
  readArea.width = in.read<int32_t>();
  readArea.height = in.read<int32_t>();
  const uint8_t count = in.read<uint8_t>();
  // Each tile is two 4-byte coordinates, so 3 tiles take 24 bytes; after an earlier failure the
  // count is not used.
  const uint8_t* tiles = in.failureCount() == failures ? in.readBytes(8u * count) : nullptr;
  const uint32_t entity = in.readEntity();
  if (tiles == nullptr || in.failureCount() != failures) {
    LOG_FAIL << "A placement axis record is short (" << static_cast<int>(count) << " support tiles named); the axis is left as it was";
    return false;
  }
  if (readType >= static_cast<uint8_t>(PlacementAxisType::Count) && readType != static_cast<uint8_t>(PlacementAxisType::None)) {
    LOG_FAIL << "A placement axis record names the axis type " << static_cast<int>(readType) << "; the axis is left as it was";
    // Failing the stream lets a caller that compares failure counts notice the bad type.
    in.fail("placement axis");
    return false;
  }
  type = static_cast<PlacementAxisType>(readType);
  area = readArea;
  supportTiles.resize(count);
  for (uint8_t i = 0; i < count; ++i) {
    std::memcpy(&supportTiles[i].x, tiles + 8 * i, 4);
    std::memcpy(&supportTiles[i].y, tiles + 8 * i + 4, 4);
  }
  supportEntity = entity;
  return true;
}

}  // namespace torvo
