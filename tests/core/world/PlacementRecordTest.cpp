/*
 * Feeds cut or altered axis records to PlacementAxis::deserialize() and checks that it fails as a
 * whole, without half-filling the axis. Each case starts from the same good record, overwrites its
 * first byte, the type, and limits how much of it the stream can see. The handle section in front
 * stays whole, because it must be read first.
 */
#include "../EntityFixture.h"

#include "base/stream/DataStream.h"
#include "core/world/PlacementComponent.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

// Damaged axis records from a save: each fails with a log line and leaves the axis as it was.
struct DamagedAxis {
  const char* name;
  size_t keep;    // bytes of the good record kept
  uint8_t type;   // the type byte written
  const char* log;
};

class PlacementRecords : public EntityTest, public testing::WithParamInterface<DamagedAxis> {};

TEST_P(PlacementRecords, DamagedRecordsLeaveTheAxisAsItWas) {
  PlacementAxis saved;
  saved.area = {1, 2, 3, 4};
  saved.supportTiles = {{5, 6}, {7, 8}, {9, 10}};
  WriteStream out;
  out.writeHandles();
  const uint64_t start = out.size();
  saved.serialize(out);
  std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
  bytes[start] = GetParam().type;
  ReadStream in(bytes.data(), start + GetParam().keep);
  ASSERT_TRUE(in.readHandles());

  CaptureLog log;
  PlacementAxis loaded;
  // A tile that is not in the record reveals a partial load: it must still be the only one after
  // the failure.
  loaded.supportTiles = {{1, 1}};
  EXPECT_FALSE(loaded.deserialize(in));
  EXPECT_TRUE(log.mentions(GetParam().log)) << GetParam().name;
  EXPECT_EQ(loaded.type, PlacementAxisType::None);
  EXPECT_EQ(loaded.supportTiles, (std::vector<TileVector>{{1, 1}}));
}

// The whole record is 46 bytes. Keeping 30 cuts it inside the tile list, and 43 stops three bytes
// before the end. The other two are complete but carry a bad type: 5 is the first value past the
// valid ones, 7 lies further out.
INSTANTIATE_TEST_SUITE_P(
    Axis, PlacementRecords,
    testing::Values(DamagedAxis{"TilesCut", 30, 0, "record is short"}, DamagedAxis{"EntityCut", 43, 0, "record is short"},
                    DamagedAxis{"TypeOutOfRange", 46, 7, "names the axis type 7"},
                    DamagedAxis{"TypeCount", 46, 5, "names the axis type 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, PlacementAxisRecordOfTheNoneTypeLoads) {
  PlacementAxis saved;
  WriteStream out;
  out.writeHandles();
  saved.serialize(out);
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  PlacementAxis loaded;
  loaded.type = PlacementAxisType::Floor;
  EXPECT_TRUE(loaded.deserialize(in));
  EXPECT_EQ(loaded.type, PlacementAxisType::None);
}

}  // namespace
}  // namespace torvo::test
