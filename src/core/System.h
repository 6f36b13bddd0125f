#pragma once

// A unit of per-frame game logic. The SystemManager tells it of the entities that carry the
// component kinds associated with it and steps it in the variable update and each fixed step.

#include "base/HashedString.h"
#include "base/time/Time.h"
#include "base/time/Timer.h"
#include "binding/Binding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvo {

class Entity;
struct Component;

class System {
public:
  virtual ~System() = default;

  virtual void add(Entity& entity, Component& component);
  virtual void remove(Entity& entity, Component& component);
  // A prefab prototype holding an associated component, offered once at start-up.
  virtual void addPrefab(Entity& entity, Component& component);
  virtual void update(FrameTime frameTime);
  virtual void updateFixed(FrameTime frameTime);
  virtual void simulate(int32_t steps);
  // A scene is loaded: drop what the system knows of the old world.
  virtual void reset();

  // Start-up delay: the system is first stepped once this much frame time has passed.
  Timer timer;
};

// A system over a list of entity ids, looked up each step.
class EntitySystem : public System {
public:
  // Appends the id; an entity that brings two associated components is listed twice.
  void add(Entity& entity, Component& component) override;
  // Erases every occurrence of the id.
  void remove(Entity& entity, Component& component) override;
  void reset() override;

  std::vector<uint32_t> entities;
};

// A system written in Lua: each operation calls the table's function of the same name, when it
// has one, as a method. A Lua error is logged as "Failed to call <name>.<operation>: ..." and the
// caller carries on.
class ScriptSystem : public System {
public:
  ScriptSystem(HashedString name, binding::Table table);

  void add(Entity& entity, Component& component) override;
  void remove(Entity& entity, Component& component) override;
  void addPrefab(Entity& entity, Component& component) override;
  void update(FrameTime frameTime) override;
  void updateFixed(FrameTime frameTime) override;
  void simulate(int32_t steps) override;
  void reset() override;

  // The Lua state the table belongs to.
  lua_State* lua() const { return table.lua(); }

  HashedString name;
  binding::Table table;

private:
  enum Operation { Add, Remove, AddPrefab, Update, UpdateFixed, Simulate, Reset, OperationCount };
  template <class... A>
  void call(Operation operation, A&&... args);
  void offer(Operation operation, Entity& entity, Component& component);

  std::string contexts_[OperationCount];
};

}  // namespace torvo
