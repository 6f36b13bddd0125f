/*
 * Answers yes-or-no questions about a creature and its surroundings, afresh on each run: the
 * leaves here keep nothing between ticks and only read the blackboard. Questions about other
 * entities resolve ids through the entity manager; those about the realm go through realm::worldOf
 * into script tables. A gone entity or a missing world ends in Failure, so Failure can mean
 * "unknown" as well as "no".
 */
#include "core/behavior/leaves/SensingNodes.h"

#include "core/ScriptCall.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/behavior/leaves/HealthTest.h"
#include "core/behavior/leaves/Realm.h"
#include "core/environment/WorldTime.h"
#include "core/render/TransformComponent.h"
#include "system/render/Renderer.h"
#include "core/behavior/BlackboardKeys.h"

#include <cmath>

namespace torvo {

namespace {

using blackboard::TargetKey;

BehaviorStatus result(bool success) { return success ? BehaviorStatus::Success : BehaviorStatus::Failure; }

// The entity under the key, or null when the key holds no entity or it is gone.
Entity* entityAt(const BehaviorData& data, HashedString key) {
  const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(key);
  return kept != nullptr ? EntityManager::instance().get(kept->id) : nullptr;
}

// A Lua number rounded half away from zero; 0 for anything else.
int64_t roundedNumber(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return 0;
  const double value = std::round(lua_tonumber(L, index));
  // The bound lies just under the int64_t maximum of about 9.22e18; converting a larger double
  // would be undefined. NaN and infinity fail isfinite.
  return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

// The Lua length of the value on top of the stack, through its __len metamethod when it has one.
int64_t luaLength(lua_State* L) {
  const int index = lua_gettop(L);
  // A raw length would miss a proxy table that reports its size through __len. The metamethod runs
  // protected, and an error in it counts as length 0. In each case the value itself stays on the
  // stack for the caller.
  if (luaL_getmetafield(L, index, "__len") != 0) {
    lua_pushvalue(L, index);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      lua_pop(L, 1);
      return 0;
    }
    const int64_t length = roundedNumber(L, -1);
    lua_pop(L, 1);
    return length;
  }
  return lua_type(L, index) == LUA_TTABLE || lua_type(L, index) == LUA_TSTRING ? static_cast<int64_t>(lua_objlen(L, index)) : 0;
}

}  // namespace

BehaviorStatus CanIdleNode::update(FrameTime, BehaviorData& data) {
  if (data.tryGet<BehaviorEntity>(TargetKey) != nullptr) return BehaviorStatus::Failure;
  Entity& owner = requireOwner(data);
  const Vector p = owner.get<TransformComponent>().position;
  // Without a renderer there is no camera to be seen by, and the test is skipped. The rectangle is
  // half open: with x 0 and width 800, a position at 800 is already outside.
  if (Renderer* renderer = Renderer::instance()) {
    const Rect camera = renderer->getViewport(RenderPassTypes::Main);
    if (camera.x <= p.x && p.x < camera.x + camera.width && camera.y <= p.y && p.y < camera.y + camera.height) {
      return BehaviorStatus::Failure;
    }
  }
  // The script call comes last, after the native tests have had their chance to end the update.
  const std::optional<binding::Object> world = realm::worldOf(owner, true);
  if (!world) return BehaviorStatus::Failure;
  const std::optional<binding::Object> nearby =
      callScriptMethod("world:isPlayerWithinRange", *world, "isPlayerWithinRange", p, IdleRange);
  if (!nearby) return BehaviorStatus::Failure;
  // Nil and false both mean that no player is near. Any other value, a number for example, fails.
  return result(!nearby->valid() || (nearby->type() == LUA_TBOOLEAN && !nearby->as<bool>()));
}

HealthStateNode::HealthStateNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), state(settings.small("state")) {}

BehaviorStatus HealthStateNode::update(FrameTime, BehaviorData& data) {
  return result(passesHealthTest(requireOwner(data), state));
}

BehaviorStatus IsDaytimeNode::update(FrameTime, BehaviorData& data) {
  const std::optional<binding::Object> world = realm::worldOf(requireOwner(data), true);
  if (!world) return BehaviorStatus::Failure;
  const binding::Object time = realm::field(*world, "time");
  if (time.type() != LUA_TUSERDATA || !time.is<WorldTime*>()) return BehaviorStatus::Failure;
  return result(time.as<WorldTime*>()->isDaytime());
}

IsEntityWithinAreaNode::IsEntityWithinAreaNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")), area(settings.object<Rect>("area")) {}

BehaviorStatus IsEntityWithinAreaNode::update(FrameTime, BehaviorData& data) {
  // A stale id names nothing to be near: the same answer as no entry.
  Entity* other = entityAt(data, entry);
  if (other == nullptr) return BehaviorStatus::Failure;
  Entity& owner = requireOwner(data);
  const Vector c = centerOf(owner);
  const float facing = owner.get<TransformComponent>().scale.x;
  // The left edge moves by the width when the creature faces left. With area.x 0, width 100 and
  // scale.x -1, the area runs from c.x - 100 up to c.x instead of from c.x to c.x + 100.
  float left = c.x + area.x;
  if (facing < 0) left += facing * area.width;
  const float top = c.y + area.y;
  const Vector t = centerOf(*other);
  return result(left <= t.x && t.x < left + area.width && top <= t.y && t.y < top + area.height);
}

IsEntityWithinRangeNode::IsEntityWithinRangeNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")), range(settings.number("range")) {}

BehaviorStatus IsEntityWithinRangeNode::update(FrameTime, BehaviorData& data) {
  Entity* other = entityAt(data, entry);
  if (other == nullptr) return BehaviorStatus::Failure;
  // The limit is inclusive: a distance equal to the range succeeds.
  return result(distance(centerOf(requireOwner(data)), centerOf(*other)) <= range);
}

IsPlayerWithinRangeNode::IsPlayerWithinRangeNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), range(settings.number("range")) {}

BehaviorStatus IsPlayerWithinRangeNode::update(FrameTime, BehaviorData& data) {
  Entity& owner = requireOwner(data);
  const Vector c = centerOf(owner);
  const std::optional<binding::Object> world = realm::worldOf(owner);
  if (!world) return BehaviorStatus::Failure;
  const binding::Object players = realm::field(*world, "players");
  if (!players.valid()) return BehaviorStatus::Failure;
  lua_State* L = players.lua();
  // The stack height is kept so that lua_settop can drop the table again once the ids are copied
  // out. The entity lookups then run without touching Lua.
  const int top = lua_gettop(L);
  players.push(L);
  const uint16_t count = static_cast<uint16_t>(luaLength(L));
  std::vector<uint32_t> ids;
  ids.reserve(count);
  // Lua arrays start at 1. The test for 0 ends the loop at a count of 65535, where ++i wraps to 0
  // and i <= count would hold forever.
  for (uint16_t i = 1; i <= count && i != 0; ++i) {
    lua_pushinteger(L, i);
    // lua_gettable honours __index, matching the __len support in luaLength, so a proxy table can
    // be walked too.
    lua_gettable(L, -2);
    ids.push_back(static_cast<uint32_t>(roundedNumber(L, -1)));
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  EntityManager& store = EntityManager::instance();
  for (const uint32_t id : ids) {
    Entity* player = store.get(id);
    // One player in range settles it; ids that no longer resolve are passed over.
    if (player != nullptr && distance(centerOf(*player), c) <= range) return BehaviorStatus::Success;
  }
  return BehaviorStatus::Failure;
}

}  // namespace torvo
