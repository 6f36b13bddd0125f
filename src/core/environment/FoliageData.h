#pragma once

// Foliage definitions. Every kind of foliage is a prefab whose foliage component carries a table of
// growth rules; the component reader hands the prototype and that table to registerDefinition,
// which fills one entry of the process-wide definition table and answers its id (1 to 254). The
// growth simulation (FoliageHandler) reads only this table.
//
//   uint8_t id = FoliageData::registerDefinition(prototype, table);   // from Entity:addFoliage
//   const FoliageData& moss = FoliageData::get(id);
//   const FoliageData& there = FoliageData::ofTile(tile.foliage);      // the empty entry 0 if none
//
// Entry 0 is the empty definition. A save carries the numbering (serializeNumbering), so a game
// whose prefabs register in another order reads its saved ids back as the prototypes they named.

#include "base/math/Range.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace torvo {

class Entity;
class ReadStream;
class WriteStream;

enum class FoliageType : int32_t { Tile = 0, Overlay = 1 };
enum class FoliagePriority : int32_t { VeryLow = 0, Low = 8, Medium = 16, High = 24, VeryHigh = 32 };
enum class GrowthType : int32_t { Grass = 0, Vine = 1, Plant = 2, Dissipate = 3 };

// Direction bits as the foliage rules use them (y grows downward).
namespace FoliageDirection {
enum : uint8_t {
  Top = 1,
  Right = 2,
  Bottom = 4,
  Left = 8,
  TopRight = 16,
  BottomRight = 32,
  BottomLeft = 64,
  TopLeft = 128,
  All = 255,
};
}  // namespace FoliageDirection

struct FoliageNeighbor {
  uint8_t direction;
  int32_t dx;
  int32_t dy;
};

// The eight neighbours in the fixed order every foliage rule walks them.
inline constexpr std::array<FoliageNeighbor, 8> FoliageNeighbors{{
    {FoliageDirection::TopLeft, -1, -1},
    {FoliageDirection::Top, 0, -1},
    {FoliageDirection::TopRight, 1, -1},
    {FoliageDirection::Left, -1, 0},
    {FoliageDirection::Right, 1, 0},
    {FoliageDirection::BottomLeft, -1, 1},
    {FoliageDirection::Bottom, 0, 1},
    {FoliageDirection::BottomRight, 1, 1},
}};

// The side facing `direction` (All stays All). Throws for a byte that is not one side or All.
uint8_t oppositeDirection(uint8_t direction);

// A companion foliage that may appear next to a grown cell.
struct FoliageCohabitant {
  uint32_t entityID = 0;  // prototype of the companion
  uint8_t id = 0;         // its foliage id, filled in at registration
  IntRange timeRange;     // ms before it grows
  uint8_t chance = 0;     // percent
  uint8_t direction = 0;  // sides of the host cell where it may appear

  FoliageCohabitant() = default;
  FoliageCohabitant(uint32_t entityID, IntRange timeRange, uint8_t chance, uint8_t direction)
      : entityID(entityID), timeRange(timeRange), chance(chance), direction(direction) {}
};

struct FoliageData {
  static constexpr uint32_t Slots = 255;  // ids 1 to 254; 0 is the empty definition
  using Table = std::array<FoliageData, Slots>;

  uint8_t id = 0;
  uint32_t entityID = 0;
  uint8_t tileID = 0;  // the prototype's tile type: the value written into tiles and foliage bytes
  FoliageType type = FoliageType::Tile;
  FoliagePriority priority = FoliagePriority::VeryLow;
  IntRange timeRange;  // ms between a cell's growth and its own growth step
  GrowthType growthType = GrowthType::Grass;
  uint8_t growChance = 0;
  bool canGrowAfterChanceFail = false;
  IntRange growthAltitude;  // rows, relative to the handler's base altitude
  uint8_t growthDirection = 0;
  uint8_t supportDirection = 0;
  std::vector<uint8_t> compatibilities;  // tile types; empty: any
  std::vector<FoliageCohabitant> cohabitants;
  bool requiresEmptyNeighbor = false;
  bool reactivateOnNeighborChange = false;
  uint8_t spreadChance = 0;
  TileVector spreadRange;
  IntRange spreadTimeRange;
  // Every cell of the spread area, reordered by each spread.
  std::vector<TileVector> spreadOffsets;
  // Frames to pick from when a cell grows from a side (direction byte -> frames).
  std::map<uint8_t, std::vector<uint8_t>> directionalFrames;

  bool isCompatible(uint8_t tile) const;

  // Finds or creates the prototype's entry and fills it from the table; answers its id. Answers 0
  // (logged) when every id is taken or the table lacks "timeRange" or "growthAltitude"; a failed
  // registration changes nothing.
  static uint8_t registerDefinition(Entity& prototype, const binding::Object& table);

  static const FoliageData& get(uint8_t id) { return table()[id < Slots ? id : 0]; }
  // The definition whose tile type is `tile` (the empty one when none is).
  static const FoliageData& ofTile(uint8_t tile);
  static Table& table();
  // The id the next new definition gets.
  static uint8_t next();
  // Empties the table (a fresh start, and the tests).
  static void reset();

  // One section: the next id, then the prototype of every id below it.
  static void serializeNumbering(WriteStream& out);
  // Renumbers the definitions to a saved order: saved ids go back to the prototypes they named,
  // definitions the save does not know follow them, and every foliage component learns its new id.
  // False (logged, the table unchanged) for a damaged section.
  static bool deserializeNumbering(ReadStream& in);
};

}  // namespace torvo
