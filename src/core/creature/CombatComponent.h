#pragma once

#include "base/math/Vector.h"
#include "core/Component.h"

#include <string>
#include <vector>

namespace torvo {

enum class CombatTeam : uint8_t { Player = 0, Structure = 1, Monster = 2 };
enum class CombatPriority : uint8_t { None = 0, Minimal = 1, Low = 2, Medium = 3, High = 4, Maximum = 5 };

// A combatant: its side, targeting priority, attack state, death handling, sounds and the script
// callbacks of its fights. Only `isInvincible` is saved.
struct CombatComponent : ComponentKind<CombatComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "combat";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  // The script callbacks are references; equality and patching go by the plain fields.
  static constexpr auto fields() {
    return std::tuple{&CombatComponent::owner,         &CombatComponent::team,          &CombatComponent::loot,
                      &CombatComponent::lastAction,    &CombatComponent::isTargetable,  &CombatComponent::isAttacking,
                      &CombatComponent::isInvincible,  &CombatComponent::destroyOnDeath, &CombatComponent::attack,
                      &CombatComponent::attackDuration, &CombatComponent::priority,     &CombatComponent::fx,
                      &CombatComponent::takeHitSfx,    &CombatComponent::deathSfx,      &CombatComponent::healthbarOffset};
  }

  // Marks a combat action now (game clock).
  void acted();
  uint64_t timeSinceCombat() const;
  void setOwner(uint32_t id) { owner = id; }
  void startAttack() {
    ++attack;
    isAttacking = true;
  }
  void stopAttack() { isAttacking = false; }

  // Calls `initialize` with the entity, then derives the health bar's place from the sprite when
  // none was given.
  void create(Entity& entity) override;
  void releaseScripts(lua_State* L) override;
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t owner = 0;
  CombatTeam team = CombatTeam::Player;
  std::string loot;
  uint64_t lastAction = 0;
  bool isTargetable = true;
  bool isAttacking = false;
  bool isInvincible = false;
  bool destroyOnDeath = true;
  uint32_t attack = 0;
  uint16_t attackDuration = 500;
  CombatPriority priority = CombatPriority::Medium;
  std::vector<HashedString> fx;
  std::string takeHitSfx;
  std::string deathSfx;
  Vector healthbarOffset;
  binding::ProtectedFunction onAttack;
  binding::ProtectedFunction onDefend;
  binding::ProtectedFunction initialize;
  binding::ProtectedFunction onUpdate;
  binding::ProtectedFunction onDeath;
};

}  // namespace torvo
