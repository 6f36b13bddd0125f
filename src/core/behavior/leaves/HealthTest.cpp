/*
 * Decides whether a creature's hit points fall in a requested band. The entity overload finds the
 * stats and hands them on; the other one derives whole current and maximum points and their ratio,
 * then picks the comparison for the band. Exact bands compare the integers, the others use the
 * ratio.
 */
#include "core/behavior/leaves/HealthTest.h"

#include "base/math/Numeric.h"
#include "core/Entity.h"
#include "core/creature/StatComponent.h"

namespace torvo {

namespace {
const HashedString HpStat = HashString("HP");
constexpr float High = 0.8f;
constexpr float Medium = 0.3f;
constexpr float Low = 0.1f;
}  // namespace

bool passesHealthTest(const StatComponent& stats, uint8_t state) {
  const Stat* hp = stats.get(HpStat);
  if (hp == nullptr) return false;
  // Truncation comes first, so 0.4 points left count as 0: Dead passes and Alive fails.
  const int32_t c = numeric::truncToInt32(hp->getCurrent());
  const int32_t m = numeric::truncToInt32(hp->get());
  const float r = static_cast<float>(c) / static_cast<float>(m);
  switch (static_cast<HealthStateType>(state)) {
    case HealthStateType::Alive: return c != 0;
    case HealthStateType::Full: return c == m;
    case HealthStateType::HighOrAbove: return r >= High;
    // Full health is left out here but included in HighOrAbove: 100 of 100 passes only the latter,
    // 80 of 100 passes both.
    case HealthStateType::High: return r >= High && c != m;
    case HealthStateType::HighOrBelow: return c != m;
    case HealthStateType::MediumOrAbove: return r >= Medium;
    case HealthStateType::Medium: return r >= Medium && r < High;
    case HealthStateType::MediumOrBelow: return r < High;
    case HealthStateType::LowOrAbove: return r >= Low;
    // Lower limits are inclusive and upper ones exclusive, so 30 of 100 is Medium and not Low.
    case HealthStateType::Low: return r >= Low && r < Medium;
    case HealthStateType::LowOrBelow: return r < Medium;
    case HealthStateType::CriticalOrAbove: return c != 0;
    case HealthStateType::Critical: return r < Low && c != 0;
    case HealthStateType::CriticalOrBelow: return r < Low;
    case HealthStateType::Dead: return c == 0;
  }
  return true;
}

bool passesHealthTest(const Entity& entity, uint8_t state) {
  const StatComponent* stats = entity.find<StatComponent>();
  return stats != nullptr && passesHealthTest(*stats, state);
}

}  // namespace torvo
