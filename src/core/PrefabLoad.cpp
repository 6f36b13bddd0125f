// Loading component files (script component kinds) and prefab files (prototypes) at start-up.

#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/LuaComponent.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"
#include "file/FileQueries.h"
#include "file/VirtualFileSystem.h"
#include "scripting/Sol.h"

#include <cctype>
#include <string>
#include <vector>

namespace torvo {

namespace {

// The paths are gathered before any script runs, so loading a file cannot disturb the walk over
// the folder. Without a file system the result is empty and a warning is logged.
std::vector<std::string> luaFiles(std::string_view folder, bool recursive) {
  std::vector<std::string> paths;
  if (!file::virtualFileSystem) {
    LOG_WARN << "No file system to load scripts from " << folder;
    return paths;
  }
  file::enumerate(
      *file::virtualFileSystem, folder,
      [&](const std::string& path, const file::FileInfo&, uint64_t) {
        paths.push_back(path);
        return int64_t{0};
      },
      0, "*.lua", recursive ? file::Recursive : 0);
  return paths;
}

bool hasFields(const binding::Object& value) {
  return value.type() == LUA_TTABLE || value.type() == LUA_TUSERDATA;
}

// A new instance of a script kind: an empty table with the class's prototype as its metatable.
binding::Table newInstance(lua_State* L, const binding::Object& prototype) {
  // The stack ends as it began: lua_setmetatable consumes the pushed prototype, and the new table
  // is popped once the instance refers to it. Field lookups reach the prototype only through its
  // own __index, as with any Lua metatable.
  lua_newtable(L);
  if (prototype.type() == LUA_TTABLE) {
    prototype.push(L);
    lua_setmetatable(L, -2);
  }
  binding::Table instance(L, -1);
  lua_pop(L, 1);
  return instance;
}

}  // namespace

void Prefab::loadComponentFile(binding::StateView state, const std::string& path) {
  const std::string module = moduleName(file::stripRoot(path));
  binding::Object value = requireModule(state, module);
  // A module whose value is not a table, or that has no usable "component" field, is passed over
  // silently.
  if (value.type() != LUA_TTABLE) return;
  binding::Object kind = detail::fieldOf(value, "component");
  if (!hasFields(kind)) return;

  binding::Object type = detail::fieldOf(kind, "type");
  binding::Object cid = detail::fieldOf(kind, "cid");
  binding::Object serialization = detail::fieldOf(kind, "serialization");
  binding::Object prototype = detail::fieldOf(kind, "prototype");
  // Type, cid and prototype are required; serialization is optional and falls back to NotSaved
  // below.
  if (type.type() != LUA_TSTRING || cid.type() != LUA_TNUMBER || !prototype.valid()) {
    LOG_WARN << "Failed to load component " << module << " missing basic information (type, cid)";
    return;
  }
  std::string typeName = type.as<std::string>();
  // Only the first letter is raised, so type "chest" gives "addChest". The cast matters because
  // toupper is undefined for negative char values.
  if (!typeName.empty()) typeName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(typeName[0])));
  const uint32_t id = cid.as<uint32_t>();
  const uint8_t byte = serialization.type() == LUA_TNUMBER ? serialization.as<uint8_t>() : LuaComponent::NotSaved;

  // The captures are copies because the function is stored in the usertype and runs long after
  // this call has returned.
  auto add = [typeName, id, byte, prototype](Entity& entity, const binding::Object& data) -> binding::Object {
    binding::Table instance = newInstance(prototype.lua(), prototype);
    auto component = std::make_unique<LuaComponent>(typeName, id, byte, std::move(instance), data);
    return static_cast<LuaComponent&>(entity.setComponent(std::move(component))).instance;
  };
  state.usertype<Entity>().fn(
      ("add" + typeName).c_str(), [add](Entity& entity) { return add(entity, binding::Object()); },
      [add](Entity& entity, const binding::Object& data) {
        // Data must be a table or userdata; anything else becomes a Lua error instead of a
        // component with unusable data.
        if (!hasFields(data)) throw binding::Error("sol: no matching function call takes this number of arguments and the specified types");
        return add(entity, data);
      });
  EntityManager::instance().setCloneFunction(id, &LuaComponent::clone);
}

void Prefab::loadPrefabFile(binding::StateView state, const std::string& path) {
  LOG_INFO << "Loading prefab: " << path;
  const std::string module = moduleName(file::stripRoot(path));
  // Drops the first eight characters, the length of "prefabs.", so module "prefabs.trees.oak"
  // registers as "trees.oak". A module name of eight characters or fewer gives the empty name.
  const HashedString name = HashString(module.size() > 8 ? std::string_view(module).substr(8) : std::string_view());

  EntityManager& manager = EntityManager::instance();
  const uint32_t* known = getPrefabs().find(name);
  // A name already used by a forward reference has an id, and its file fills that same prototype,
  // so ids handed out earlier stay right.
  Entity* prototype = manager.getOrCreate(known != nullptr ? *known : 0);
  currentPrefab = prototype->id;
  prototype->set(std::make_unique<PrefabComponent>(name, prototype->id));
  // Registered before the module runs, so a prefab script that asks for its own name gets this
  // prototype and not a placeholder. For the same reason currentPrefab is already set:
  // getCurrent() works while the script runs.
  getPrefabs().set(name, prototype->id);

  requireModule(state, module);
  LOG_INFO << "Prefab " << module << " : " << name << " => " << prototype->id;
}

void Prefab::load(binding::StateView state, std::string_view componentsFolder, std::string_view prefabsFolder) {
  // Component files come first because prefab scripts rely on the add functions these put on
  // Entity.
  for (const std::string& path : luaFiles(componentsFolder, false)) loadComponentFile(state, path);
  for (const std::string& path : luaFiles(prefabsFolder, true)) loadPrefabFile(state, path);

  EntityManager& manager = EntityManager::instance();
  for (const auto& [name, id] : getPrefabs()) {
    const Entity* prototype = manager.get(id);
    // A loaded prefab received its PrefabComponent before its script ran, while a placeholder
    // starts with no components, so an empty list marks a name that was used but not defined.
    // Detached placeholders are not in this registry and were reported when made.
    if (prototype == nullptr || prototype->components.empty()) {
      LOG_WARN << "Missing Prefab: " << name << " => " << id;
    }
  }
}

}  // namespace torvo
