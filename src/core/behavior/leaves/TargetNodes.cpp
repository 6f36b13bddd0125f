/*
 * Chooses whom a creature attends to and turns it toward an entity. FindTargetNode gathers
 * candidates from the world's layers and from the creature's enmity list, adjusts their scores,
 * and stores the best under the target key. FindStructureNode has no weights: it compares priority
 * first and distance second. FaceEntityNode reads an entity that is already stored, so something
 * must have filled its entry before it runs. Scores live only for one update; what carries over is
 * the id on the blackboard.
 */
#include "core/behavior/leaves/TargetNodes.h"

#include "core/behavior/LeafSettings.h"
#include "core/behavior/LeafTypes.h"
#include "core/behavior/Owner.h"
#include "core/behavior/leaves/HealthTest.h"
#include "core/behavior/leaves/Realm.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/StatComponent.h"
#include "core/physics/EntityFinder.h"
#include "core/render/TransformComponent.h"
#include "system/entities/EntityLayer.h"
#include "core/behavior/BlackboardKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvo {

namespace {

using blackboard::TargetKey;
const HashedString StructureKey = HashString("structure");
const HashedString HpStat = HashString("HP");
const HashedString OwnerStat = HashString("owner");


// a / b, or 0 when b is 0: a score part never becomes infinite or NaN through its divisor.
float ratio(float a, float b) { return b != 0 ? a / b : 0.0f; }

// Fighting, not invincible, targetable, alive and not an unowned structure.
bool isTargetable(const Entity& entity) {
  const CombatComponent* combat = entity.find<CombatComponent>();
  const StatComponent* stats = entity.find<StatComponent>();
  if (combat == nullptr || stats == nullptr || combat->isInvincible || !combat->isTargetable) return false;
  const Stat* hp = stats->get(HpStat);
  // The fraction is cut off before the test, so 0.8 HP counts as dead.
  if (hp == nullptr || std::trunc(hp->getCurrent()) == 0) return false;
  const Stat* owner = stats->get(OwnerStat);
  // Only an "owner" stat that is present and 0 rules the entity out; one without the stat passes.
  return owner == nullptr || owner->get() != 0;
}

struct Layer {
  const char* field;
  bool player;  // weighted by playerWeight
};

std::vector<Layer> layersOf(uint8_t team) {
  switch (static_cast<CombatTeamTarget>(team)) {
    case CombatTeamTarget::Any: return {{"playerLayer", true}, {"itemLayer", false}, {"monsterLayer", false}};
    case CombatTeamTarget::Friendly: return {{"monsterLayer", false}};
    case CombatTeamTarget::Enemy: return {{"playerLayer", true}, {"itemLayer", false}};
    case CombatTeamTarget::Player: return {{"playerLayer", true}};
    case CombatTeamTarget::Structure: return {{"itemLayer", false}};
  }
  // An unknown team value searches no layer, which leaves the enmity list as the one source of
  // candidates.
  return {};
}

}  // namespace

FindTargetNode::FindTargetNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      team(settings.small("team")),
      health(settings.small("health")),
      healthWeight(settings.numberOr("healthWeight", 0)),
      distance(settings.numberOr("distance", 0)),
      playerWeight(settings.numberOr("playerWeight", 0)),
      distanceWeight(settings.numberOr("distanceWeight", 0)),
      enmityWeight(settings.numberOr("enmityWeight", 0)),
      stickyWeight(settings.numberOr("stickyWeight", 0)) {}

void FindTargetNode::rank(std::vector<Candidate>& candidates) {
  // NaN compares false with everything and would break the ordering std::stable_sort relies on, so
  // it ranks as minus infinity, at the end. Equal scores keep the order in which they were
  // gathered.
  auto key = [](float score) { return std::isnan(score) ? -std::numeric_limits<float>::infinity() : score; };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const Candidate& a, const Candidate& b) { return key(a.score) > key(b.score); });
}

BehaviorStatus FindTargetNode::update(FrameTime, BehaviorData& data) {
  Entity& owner = requireOwner(data);
  const Vector c = centerOf(owner);
  EntityManager& store = EntityManager::instance();
  std::vector<Candidate> candidates;

  // A distance of 0 or less turns the search off, which also keeps it from being the divisor in
  // the score below. With the search on, a missing world fails the whole update, enmity included.
  if (distance > 0) {
    const std::optional<binding::Object> world = realm::worldOf(owner);
    if (!world) return BehaviorStatus::Failure;
    for (const Layer& layer : layersOf(team)) {
      const binding::Object value = realm::field(*world, layer.field);
      // A layer the world lacks is passed over and the others still count.
      if (value.type() != LUA_TUSERDATA || !value.is<EntityLayer*>()) continue;
      const float weight = layer.player ? playerWeight : 0.0f;
      for (const uint32_t id : value.as<EntityLayer*>()->spatialHash.queryCulled(c, distance)) {
        const Entity* entity = store.get(id);
        if (entity == nullptr || !isTargetable(*entity)) continue;
        // The qualifier is needed because the member named distance hides the function.
        const float d = torvo::distance(centerOf(*entity), c);
        // Nearer scores higher. At d 100 with distance 400, distanceWeight 2 and playerWeight 1, a
        // player gets (1 - 0.25) * 2 + 1 = 2.5, and a monster at the same spot 1.5.
        candidates.push_back({id, (1.0f - d / distance) * distanceWeight + weight});
      }
    }
  }

  if (enmityWeight > 0) {
    if (const EnmityComponent* enmity = owner.find<EnmityComponent>()) {
      // Amounts are scaled by the largest one: 30 and 60 with enmityWeight 4 give bonuses of 2 and
      // 4. If no amount is above 0, largest stays 0 and ratio makes the bonus 0.
      int32_t largest = 0;
      for (const EnmityEntry& entry : enmity->entries) largest = std::max(largest, entry.amount);
      for (const EnmityEntry& entry : enmity->entries) {
        const float bonus = ratio(static_cast<float>(entry.amount), static_cast<float>(largest)) * enmityWeight;
        auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Candidate& candidate) { return candidate.id == entry.entity; });
        // An entity the search already found gets the bonus on top of its score. One it did not
        // find, for instance beyond the distance, enters with the bonus alone.
        if (found != candidates.end()) found->score += bonus;
        else candidates.push_back({entry.entity, bonus});
      }
    }
  }

  const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(TargetKey);
  const uint32_t current = kept != nullptr ? kept->id : 0;
  // The health filter and weight read the candidate's own "HP".
  std::erase_if(candidates, [&](Candidate& candidate) {
    const Entity* entity = store.get(candidate.id);
    const StatComponent* stats = entity != nullptr ? entity->find<StatComponent>() : nullptr;
    // Once a health band is set, a candidate without stats cannot show that it fits and is
    // dropped.
    if (health != 0 && (stats == nullptr || !passesHealthTest(*stats, health))) return true;
    const Stat* hp = stats != nullptr ? stats->get(HpStat) : nullptr;
    if (healthWeight != 0 && hp != nullptr) {
      const float f = ratio(hp->getCurrent(), hp->get());
      // At a quarter of its health, f is 0.25: a weight of 2 adds 1.5, and a weight of -2 takes
      // off 0.5.
      candidate.score += healthWeight > 0 ? healthWeight * (1.0f - f) : healthWeight * f;
    }
    // Keeps the creature from switching between near-equal targets: with stickyWeight 0.5, a
    // current target at 2.0 beats a rival at 2.4.
    if (stickyWeight > 0 && candidate.id == current) candidate.score += stickyWeight;
    return false;
  });

  // The target key is left alone here, so an earlier target outlives a search that finds nothing.
  if (candidates.empty()) return BehaviorStatus::Failure;
  rank(candidates);
  data.setAs(TargetKey, BehaviorEntity{candidates.front().id});
  return BehaviorStatus::Success;
}

FindStructureNode::FindStructureNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.has("entry") ? settings.key("entry") : StructureKey) {}

BehaviorStatus FindStructureNode::update(FrameTime, BehaviorData& data) {
  Entity& owner = requireOwner(data);
  const std::optional<binding::Object> world = realm::worldOf(owner, true);
  if (!world) return BehaviorStatus::Failure;
  const binding::Object finder = realm::field(*world, "factoryFinder");
  if (finder.type() != LUA_TUSERDATA || !finder.is<EntityFinder*>()) return BehaviorStatus::Failure;
  const Vector p = owner.get<TransformComponent>().position;
  const std::vector<uint32_t>& ids = finder.as<EntityFinder*>()->getNearest(p);
  if (ids.empty()) return BehaviorStatus::Failure;

  EntityManager& store = EntityManager::instance();
  uint32_t best = 0;
  // Starting from priority 0 and the largest float lets a structure of priority 0 still win,
  // through the distance half of the test below.
  uint8_t bestPriority = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (const uint32_t id : ids) {
    const Entity* entity = store.get(id);
    if (entity == nullptr) continue;
    const CombatComponent* combat = entity->find<CombatComponent>();
    const StatComponent* stats = entity->find<StatComponent>();
    if (combat == nullptr || stats == nullptr) continue;
    const Stat* ownerStat = stats->get(OwnerStat);
    // The same ownership rule as in isTargetable; invincibility and HP are not looked at here.
    if (ownerStat != nullptr && ownerStat->get() == 0) continue;
    const float d = torvo::distance(entity->get<TransformComponent>().position, p);
    const uint8_t priority = static_cast<uint8_t>(combat->priority);
    // Priority outranks distance: priority 2 at 300 pixels beats priority 1 at 50. Between equal
    // priorities the nearer wins, and at equal distance the one listed first stays.
    if (priority > bestPriority || (priority == bestPriority && d < bestDistance)) {
      best = id;
      bestPriority = priority;
      bestDistance = d;
    }
  }
  data.setAs(entry, BehaviorEntity{best});
  return BehaviorStatus::Success;
}

FaceEntityNode::FaceEntityNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {}

BehaviorStatus FaceEntityNode::update(FrameTime, BehaviorData& data) {
  const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(entry);
  if (kept == nullptr) return BehaviorStatus::Failure;
  Entity* target = EntityManager::instance().get(kept->id);
  if (target == nullptr) return BehaviorStatus::Failure;
  Entity& owner = requireOwner(data);
  const Vector o = centerOf(owner);
  // A target exactly above or below has the same x and makes the creature face right.
  // IsEntityWithinAreaNode reads this sign to place its area.
  owner.get<TransformComponent>().scale.x = centerOf(*target).x >= o.x ? 1.0f : -1.0f;
  return BehaviorStatus::Success;
}

}  // namespace torvo
