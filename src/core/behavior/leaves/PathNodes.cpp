/*
 * Works out where a creature should head and leaves the answer on the blackboard. The three
 * updates share two helpers: pointOf turns an entry into a point, and signs reduces two points to
 * the sign of the way between them on each axis. Nothing is kept between ticks. A Failure returns
 * before the first write, so an earlier destination and direction then stay as they were.
 */
#include "base/math/Numeric.h"
#include "base/math/Random.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/behavior/leaves/MovementNodes.h"
#include "core/behavior/BlackboardKeys.h"

#include <cmath>

namespace torvo {

namespace {

using blackboard::DestinationKey;
using blackboard::DirectionKey;

using numeric::sign;

// Where the entry points: an entity's centre or a Vector; nothing for an entity that is gone. Any
// other type raises the blackboard's bad cast.
std::optional<Vector> pointOf(const BehaviorData& data, HashedString entry) {
  if (const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(entry)) {
    const Entity* entity = EntityManager::instance().get(kept->id);
    if (entity == nullptr) return std::nullopt;
    return centerOf(*entity);
  }
  return data.getAs<Vector>(entry);
}

PixelVector signs(const Vector& from, const Vector& to) { return {sign(to.x - from.x), sign(to.y - from.y)}; }

}  // namespace

PathToNode::PathToNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {}

// An entity is handed on as the entity itself, so that MoveTo keeps following it.
BehaviorStatus PathToNode::update(FrameTime, BehaviorData& data) {
  // Absence is ruled out first because pointOf takes whatever is not an entity for a Vector.
  if (!data.contains(entry)) return BehaviorStatus::Failure;
  const std::optional<Vector> p = pointOf(data, entry);
  if (!p) return BehaviorStatus::Failure;
  const Vector o = centerOf(requireOwner(data));
  data.set(DestinationKey, data.tryGet<BehaviorEntity>(entry) != nullptr ? data.get(entry) : BehaviorValue(*p));
  data.setAs(DirectionKey, signs(o, *p));
  return BehaviorStatus::Success;
}

PathAwayNode::PathAwayNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {}

BehaviorStatus PathAwayNode::update(FrameTime, BehaviorData& data) {
  if (!data.contains(entry)) return BehaviorStatus::Failure;
  const std::optional<Vector> p = pointOf(data, entry);
  if (!p) return BehaviorStatus::Failure;
  const PixelVector toward = signs(centerOf(requireOwner(data)), *p);
  // A point with a larger x than the creature gives a positive sign, and negating it leads toward
  // smaller x.
  data.setAs(DirectionKey, PixelVector(-toward.x, -toward.y));
  // A destination left over from an earlier leaf would contradict the new direction, so it goes.
  data.erase(DestinationKey);
  return BehaviorStatus::Success;
}

PathRoamNode::PathRoamNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      movement(static_cast<MovementType>(settings.small("movement"))),
      entry(settings.key("entry")),
      distance(settings.object<FloatRange>("distance")) {}

BehaviorStatus PathRoamNode::update(FrameTime, BehaviorData& data) {
  Vector origin = centerOf(requireOwner(data));
  // Without the entry the creature's own centre is the origin. An entry whose entity is gone fails
  // instead of falling back to that centre.
  if (data.contains(entry)) {
    const std::optional<Vector> p = pointOf(data, entry);
    if (!p) return BehaviorStatus::Failure;
    origin = *p;
  }
  Generator& random = Generator::instance();
  // In radians. Flyers draw from the full circle; the others first toss for a side, then draw
  // within it. From -45 to 45 degrees the cosine is positive and x grows; from 135 to 225 degrees
  // it is negative and x shrinks.
  float angle;
  if (movement == MovementType::Fly) angle = random.get(6.2831855f);
  else if (random.getBool()) angle = random.get(-0.7853982f, 0.7853982f);
  else angle = random.get(2.3561945f, 3.9269907f);
  const float d = distance.max > 0 ? random.get(distance.min, distance.max) : DefaultDistance;
  // With origin (500, 200), angle 0 and d 100 the destination is (600, 200).
  const Vector destination(origin.x + d * std::cos(angle), origin.y + d * std::sin(angle));
  data.setAs(DestinationKey, destination);
  data.setAs(DirectionKey, signs(origin, destination));
  return BehaviorStatus::Success;
}

}  // namespace torvo
