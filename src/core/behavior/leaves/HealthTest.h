#pragma once

// Whether an entity's "HP" stat lies in a band of its maximum (HealthStateNode, FindTargetNode).

#include "core/behavior/LeafTypes.h"

namespace torvo {

class Entity;
struct StatComponent;

// The band test on whole hit points: c = current (never below 0) and m = maximum, both truncated to
// integers, r = c / m in floats (infinite or NaN for a maximum of 0, and every comparison with NaN
// fails). False without a stats component or an "HP" stat; bands from 15 on always pass.
bool passesHealthTest(const StatComponent& stats, uint8_t state);
bool passesHealthTest(const Entity& entity, uint8_t state);

}  // namespace torvo
