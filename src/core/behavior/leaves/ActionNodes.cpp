/*
 * Fires projectiles and carries out tile requests for a creature's behaviour tree. A shot is
 * created, armed step by step and kept only if every step succeeded. The tile leaves share one
 * update: it reads a position from the blackboard, waits out a retry timer, looks at the map and
 * then asks the realm's ground script, with the subclasses supplying the map test and the script
 * call. Success removes the request from the blackboard, whereas failure leaves it there.
 */
#include "core/behavior/leaves/ActionNodes.h"

#include "base/log/Log.h"
#include "base/math/Random.h"
#include "base/time/DelayedCalls.h"
#include "core/LuaComponent.h"
#include "core/Prefab.h"
#include "core/ScriptCall.h"
#include "core/animation/Animator.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/behavior/leaves/Realm.h"
#include "core/behavior/leaves/StateBlock.h"
#include "core/creature/StatComponent.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"
#include "core/behavior/BlackboardKeys.h"

#include <cmath>

namespace torvo {

namespace {

using blackboard::TargetKey;
const HashedString AttackStat = HashString("ATK");
const HashedString IntroAnimation = HashString("intro");
const HashedString LoopAnimation = HashString("loop");
using blackboard::CreateKey;
using blackboard::DestroyKey;
constexpr float DegreesPerRadian = 57.29578f;

// The projectile made by a tick, destroyed again unless the tick armed it.
class Launch {
public:
  explicit Launch(uint32_t id) : id_(id) {}
  ~Launch() {
    if (id_ != 0) EntityManager::instance().destroy(id_);
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  // Zero marks that there is nothing left to destroy, so the destructor then leaves the entity
  // alone.
  void keep() { id_ = 0; }

private:
  uint32_t id_;
};

// A ground method's answer: Lua truth of its first result; nothing for a failed call or nil.
std::optional<bool> answer(const std::optional<binding::Object>& result) {
  if (!result || !result->valid()) return std::nullopt;
  // Anything but a boolean counts as true here, as in Lua itself: a returned 0 means done, and
  // only false asks for a retry.
  return result->type() != LUA_TBOOLEAN || result->as<bool>();
}

}  // namespace

FireProjectileNode::FireProjectileNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      prefab(settings.text("prefab")),
      speed(settings.number("speed")),
      lifetime(static_cast<uint32_t>(settings.whole("lifetime"))),
      offset(settings.vectorOr("offset")),
      accuracyVariance(settings.numberOr("accuracyVariance", 0)),
      rotateToDestination(settings.flagOr("rotateToDestination", true)) {}

BehaviorStatus FireProjectileNode::update(FrameTime, BehaviorData& data) {
  const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(TargetKey);
  EntityManager& store = EntityManager::instance();
  // The blackboard holds an id rather than a pointer, so the target is looked up on each tick and
  // one that no longer exists ends in Failure.
  Entity* target = kept != nullptr ? store.get(kept->id) : nullptr;
  if (target == nullptr) return BehaviorStatus::Failure;
  Entity& owner = requireOwner(data);

  Vector origin = centerOf(owner);
  // The offset is written for a creature with positive scale and mirrored otherwise: from a centre
  // of (100, 50), an offset of (10, -4) gives (110, 46) or (90, 46).
  origin.x += owner.get<TransformComponent>().scale.x > 0 ? offset.x : -offset.x;
  origin.y += offset.y;
  Entity* projectile = store.create(HashString(prefab), origin);
  if (projectile == nullptr) return BehaviorStatus::Failure;
  // From here on, any early return or exception destroys the projectile through this guard, until
  // keep is called.
  Launch launch(projectile->id);
  if (!arm(owner, *target, *projectile, origin)) return BehaviorStatus::Failure;
  launch.keep();
  return BehaviorStatus::Success;
}

bool FireProjectileNode::arm(Entity& owner, Entity& target, Entity& projectile, const Vector& origin) const {
  // Moves the projectile to the owner's realm through the world script.
  callScriptMethod("World:move", realm::worldTable(), "move", &projectile, realm::realmNumber(realm::realmOf(owner)));
  if (rotateToDestination) {
    const Vector t = centerOf(target);
    // The deviation is drawn once and goes into the angle, so the sprite's rotation and the
    // velocity below agree. With rotateToDestination off, neither is touched here.
    const float angle = std::atan2(t.y - origin.y, t.x - origin.x) +
                        Generator::instance().get(-accuracyVariance, accuracyVariance);
    // The transform takes degrees while cos and sin take radians: an angle of 1.5708 is stored as
    // about 90.
    projectile.get<TransformComponent>().angle = angle * DegreesPerRadian;
    projectile.get<PhysicsComponent>().velocity = Vector(std::cos(angle) * speed, std::sin(angle) * speed);
  }
  const StatComponent* ownerStats = owner.find<StatComponent>();
  StatComponent* projectileStats = projectile.find<StatComponent>();
  const Stat* attack = ownerStats != nullptr ? ownerStats->get(AttackStat) : nullptr;
  Stat* carried = projectileStats != nullptr ? projectileStats->get(AttackStat) : nullptr;
  // Both sides need the stat, the owner to supply the value and the projectile to carry it;
  // otherwise the shot is given up and the guard removes it.
  if (attack == nullptr || carried == nullptr) return false;
  // The value is read at the moment of firing, so a later change to the owner's stat does not
  // alter a shot in flight.
  carried->set(attack->get());
  if (!projectile.contains(ProjectileCid)) return false;
  animator::play(projectile, IntroAnimation, false, true);
  animator::queue(projectile, LoopAnimation, true);
  projectile.getScript(ProjectileCid).as<binding::Table>().set("owner", owner.id);
  // The delayed call captures the id and not the reference, because the entity may be gone before
  // the lifetime runs out.
  const uint32_t id = projectile.id;
  scheduleDelayedCall(static_cast<float>(lifetime), [id] { EntityManager::instance().destroy(id); });
  return true;
}

BlockNode::BlockNode(HashedString name, const LeafSettings& settings, HashedString key)
    : BehaviorNode(name), key(key), frequency(settings.number("frequency")), amount(settings.whole("amount")) {}

void BlockNode::initialize(BehaviorData& data) {
  StateBlock<State> state(*this, data);
  // Drops any wait left from an earlier run, so that an old retry delay does not carry over into
  // this one.
  state->retry = Timer();
}

BehaviorStatus BlockNode::update(FrameTime frameTime, BehaviorData& data) {
  // Looked up before the timer is consulted, so a request withdrawn during the wait fails on the
  // next tick.
  const TileVector* request = data.tryGet<TileVector>(key);
  if (request == nullptr) return BehaviorStatus::Failure;
  // A copy, because the pointer would not outlive the erase below or a change that a script makes
  // to the blackboard.
  const TileVector position = *request;
  StateBlock<State> state(*this, data);
  state->retry.update(frameTime);
  if (state->retry.remaining() > 0) return BehaviorStatus::Running;

  Entity& owner = requireOwner(data);
  const std::optional<binding::Object> world = realm::worldOf(owner);
  if (!world) return BehaviorStatus::Failure;
  const binding::Object ground = realm::groundOf(*world);
  const TileMap* map = realm::mapOf(*world);
  if (map == nullptr) return BehaviorStatus::Failure;
  // The map is checked before the ground is asked, so a request already met, by whatever means,
  // succeeds without another script call.
  if (isDone(*map, position)) {
    data.erase(key);
    return BehaviorStatus::Success;
  }
  const std::optional<bool> done = ask(ground, position, owner.id);
  // No answer is a failure, unlike an answer of false, which only postpones the request.
  if (!done) return BehaviorStatus::Failure;
  if (*done) {
    data.erase(key);
    return BehaviorStatus::Success;
  }
  // With a frequency of 500 and ticks of 16 ms, the next 31 ticks return Running and the 32nd asks
  // again.
  state->retry = Timer(frequency);
  return BehaviorStatus::Running;
}

CreateBlockNode::CreateBlockNode(HashedString name, const LeafSettings& settings)
    : BlockNode(name, settings, CreateKey), tile(settings.name("tile")) {}

// Any tile at the position counts as done, even one of another kind than `tile`.
bool CreateBlockNode::isDone(const TileMap& map, const TileVector& position) const { return !map.isEmpty(position); }

std::optional<bool> CreateBlockNode::ask(const binding::Object& ground, const TileVector& position, uint32_t owner) const {
  // A prefab that is gone (renamed, not loaded) has no tile to place: the lookup error.
  const Entity* prototype = Prefab::get(tile);
  if (prototype == nullptr) throwMissingComponent();
  const uint8_t id = prototype->get<TileComponent>().id;
  return answer(callScriptMethod("ground:create", ground, "create", id, position, amount, owner));
}

DestroyBlockNode::DestroyBlockNode(HashedString name, const LeafSettings& settings)
    : BlockNode(name, settings, DestroyKey) {}

// Damage may take several rounds: as long as the ground answers false and the tile remains, update
// comes back after each retry delay and damages it again.
bool DestroyBlockNode::isDone(const TileMap& map, const TileVector& position) const { return map.isEmpty(position); }

std::optional<bool> DestroyBlockNode::ask(const binding::Object& ground, const TileVector& position, uint32_t owner) const {
  LOG_INFO << "damage tile: " << position.x << ", " << position.y;
  return answer(callScriptMethod("ground:damage", ground, "damage", position, amount, owner));
}

}  // namespace torvo
