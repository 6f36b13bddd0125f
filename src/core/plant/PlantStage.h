#pragma once

// The growth stages of a plant. A plant component owns an ordered list of stages, one of them
// current: the stage decides how the plant looks (its atlas region), which stage comes next and
// whether the plant goes there by itself, which placement axis it fits and which harvest rules
// apply. Stages built by scripts are prototypes: every plant works on clones of its own.
//
//   PlantStage          never advances by itself
//   PlantStageTimer     advances to nextStage after a random time from growTime, scaled by the
//                       plant's growth rate
//   PlantStageAxis      a plain stage that fits one placement axis only

#include "base/math/Range.h"
#include "base/time/Time.h"
#include "core/plant/PlantTimer.h"
#include "core/transport/TransportTypes.h"
#include "core/world/PlacementAxis.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvo {

class Entity;
class ReadStream;
class WriteStream;
struct PlantComponent;

// The ways a plant can be harvested, as bits.
enum class PlantHarvestTypes : uint8_t {
  None = 0,
  Manual = 1,
  Automatic = 2,
  Sawblade = 4,
  Tapper = 8,
  Shears = 16,
  Trowel = 32,
  Max = 64
};

// One harvest rule of a stage.
struct PlantHarvest {
  PlantHarvestTypes type = PlantHarvestTypes::None;  // the harvest kinds the rule answers
  std::string loot;                                  // loot identifier dropped; empty for none
  uint32_t time = 0;                                 // for the scripts
  FluidType fluid = FluidType::None;                 // the fluid the harvest needs
  int16_t stage = -1;                                // the stage after the harvest; -1 removes the plant

  friend bool operator==(const PlantHarvest&, const PlantHarvest&) = default;
};

class PlantStage;
using PlantStagePtr = std::shared_ptr<PlantStage>;

class PlantStage {
public:
  PlantStage(std::string atlasKey, int16_t nextStage, int16_t revives, std::vector<PlantHarvest> harvests);
  virtual ~PlantStage() = default;

  virtual PlantStagePtr clone() const;
  // Shows the stage's region on the entity's render component (the lookup error without one).
  virtual void enter(Entity& entity, PlantComponent& plant);
  // Leaving a stage that counts revives spends one of the plant's.
  virtual void exit(Entity& entity, PlantComponent& plant);
  virtual bool canGrow() const { return nextStage >= 0; }
  virtual void grow() {}
  virtual void update(PlantComponent& plant, FrameTime time, float growthRate);
  virtual void simulate(PlantComponent& plant, FrameTime time, float growthRate) { update(plant, time, growthRate); }
  // The first rule whose type holds every requested bit and whose fluid is the requested one.
  virtual const PlantHarvest* getHarvest(PlantHarvestTypes type, FluidType fluid) const;
  virtual bool fitsAxis(const Entity& entity, PlacementAxisType axis) const;
  // The stage's own state in the plant's save record (nothing for a plain stage).
  virtual void serialize(WriteStream& out) const;
  virtual void deserialize(ReadStream& in);

  std::string atlasKey;
  uint16_t atlas = 0xFFFF;
  int16_t nextStage = -1;  // any negative value: no next stage
  std::vector<PlantHarvest> harvests;
  int16_t revives = 0;

  // Copies are made through clone, which keeps the kind.
  PlantStage(const PlantStage&) = default;
  PlantStage& operator=(const PlantStage&) = delete;
};

class PlantStageTimer : public PlantStage {
public:
  PlantStageTimer(std::string atlasKey, IntRange growTime, int16_t nextStage, int16_t revives,
                  std::vector<PlantHarvest> harvests);

  PlantStagePtr clone() const override;
  // As the base, then a new duration.
  void enter(Entity& entity, PlantComponent& plant) override;
  // Counts down by growth rate x frame time while the plant can grow, and moves the plant to
  // nextStage on expiry. A timer already at 0 (a duration of 0 drawn, or a saved one run out)
  // moves it on at this update. A nextStage that names no stage of the plant counts as none.
  void update(PlantComponent& plant, FrameTime time, float growthRate) override;
  // 8 bytes: total, remaining.
  void serialize(WriteStream& out) const override;
  void deserialize(ReadStream& in) override;

  // total = remaining = a whole number of milliseconds drawn from growTime.
  void startTimer();

  IntRange growTime;
  PlantTimer timer;  // a Timer in the stages' shared pool

  PlantStageTimer(const PlantStageTimer&) = default;
};

class PlantStageAxis : public PlantStage {
public:
  PlantStageAxis(std::string atlasKey, PlacementAxisType axis, int16_t nextStage, int16_t revives,
                 std::vector<PlantHarvest> harvests);

  PlantStagePtr clone() const override;
  bool fitsAxis(const Entity& entity, PlacementAxisType axis) const override;

  PlacementAxisType axis = PlacementAxisType::None;

  PlantStageAxis(const PlantStageAxis&) = default;
};

}  // namespace torvo
