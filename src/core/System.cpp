/*
 * Gives systems their default behaviour, which is to ignore each operation, and builds two kinds
 * on it. One keeps a list of entity ids in step with what it is told; the other forwards
 * operations to a Lua table through call(), and component operations pass through offer() first to
 * get the component's Lua form.
 */
#include "core/System.h"

#include "core/Component.h"
#include "core/Entity.h"
#include "core/ScriptCall.h"

#include <algorithm>

namespace torvo {

void System::add(Entity&, Component&) {}
void System::remove(Entity&, Component&) {}
void System::addPrefab(Entity&, Component&) {}
void System::update(FrameTime) {}
void System::updateFixed(FrameTime) {}
void System::simulate(int32_t) {}
void System::reset() {}

void EntitySystem::add(Entity& entity, Component&) {
  entities.push_back(entity.id);
}

void EntitySystem::remove(Entity& entity, Component&) {
  std::erase(entities, entity.id);
}

void EntitySystem::reset() {
  entities.clear();
}

ScriptSystem::ScriptSystem(HashedString name, binding::Table table) : name(name), table(std::move(table)) {
  // Indexed by Operation, so the order here and in call() must follow the enum.
  static constexpr const char* Names[OperationCount] = {".add",    ".remove",   ".addPrefab", ".update",
                                                        ".updateFixed", ".simulate", ".reset"};
  const std::string base = std::string("Failed to call ") + (name.str() != nullptr ? name.str() : "");
  // Built once so that stepping builds no strings; a system named "fire" gets "Failed to call
  // fire.update" for Update.
  for (int i = 0; i < OperationCount; ++i) contexts_[i] = base + Names[i];
}

template <class... A>
void ScriptSystem::call(Operation operation, A&&... args) {
  static constexpr const char* Functions[OperationCount] = {"add",         "remove",   "addPrefab", "update",
                                                            "updateFixed", "simulate", "reset"};
  if (!table.valid()) return;
  callScriptMethod(contexts_[operation], table, Functions[operation], std::forward<A>(args)...);
}

void ScriptSystem::offer(Operation operation, Entity& entity, Component& component) {
  // Checked before the component is converted, since the conversion needs the table's Lua state.
  if (!table.valid()) return;
  binding::Object object = component.toLua(table.lua());
  call(operation, &entity, object);
}

void ScriptSystem::add(Entity& entity, Component& component) { offer(Add, entity, component); }
void ScriptSystem::remove(Entity& entity, Component& component) { offer(Remove, entity, component); }
void ScriptSystem::addPrefab(Entity& entity, Component& component) { offer(AddPrefab, entity, component); }
void ScriptSystem::update(FrameTime frameTime) { call(Update, frameTime); }
void ScriptSystem::updateFixed(FrameTime frameTime) { call(UpdateFixed, frameTime); }
void ScriptSystem::simulate(int32_t steps) { call(Simulate, steps); }
void ScriptSystem::reset() { call(Reset); }

}  // namespace torvo
