#pragma once

// Prefabs: named entity templates. Each prefab is a prototype entity in the main thread's entity
// store, at the lowest indices; entities are made by cloning it. The registry maps prefab names to
// prototype ids, in the order names first reached it, for the whole program.
//
//   Entity* oak = Prefab::get(HashString("trees.oak"));
//   uint32_t logId = Prefab::getID(HashString("oak.log"));   // a forward reference is fine
//
// A name that no prefab file defines gets an empty placeholder prototype, so scripts keep running.
// While only prototypes exist (during the prefab load, or right after a scene reset), the
// placeholder takes the next prototype slot like any prefab. Once ordinary entities exist, a new
// prototype slot would fall among them and break the id ranges that saves rely on, so the
// placeholder is then kept outside the store: its id is 0, its clones are empty and never saved,
// and the name is reported once as "Unknown prefab: <name>".

#include "base/HashedString.h"

#include "binding/Binding.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvo {

class Entity;

// Name -> prototype id, kept in registration order.
class PrefabRegistry {
public:
  using Entry = std::pair<HashedString, uint32_t>;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // The prototype id of the name, or null.
  const uint32_t* find(HashedString name) const {
    auto it = index_.find(name);
    return it != index_.end() ? &entries_[it->second].second : nullptr;
  }
  bool contains(HashedString name) const { return index_.contains(name); }
  void set(HashedString name, uint32_t id);
  void clear();

private:
  std::vector<Entry> entries_;
  absl::flat_hash_map<HashedString, size_t> index_;
};

class Prefab {
public:
  static PrefabRegistry& getPrefabs();

  // The prototype of the name; a name not registered gets a placeholder (see above).
  static Entity* get(HashedString name);
  static uint32_t getID(HashedString name);
  // Registered, placeholders included.
  static bool exists(HashedString name);
  // An exact leaf name ("oak" for "trees.oak") wins at once; otherwise the first name whose leaf,
  // or else whose full name, contains the text. 0 when nothing matches.
  static uint32_t findBest(std::string_view text);
  static Entity* getCurrent();

  // Loads every "*.lua" directly in the components folder as a script component kind, then every
  // "*.lua" in the prefabs folder and its sub-folders as a prefab (virtual paths), and reports
  // names that were used but never defined as "Missing Prefab: ...".
  static void load(binding::StateView state, std::string_view componentsFolder, std::string_view prefabsFolder);
  // One component file: puts Entity's "add<Type>" into the state and registers the kind's clone.
  static void loadComponentFile(binding::StateView state, const std::string& path);
  // One prefab file: the prototype of its name, filled by running the file.
  static void loadPrefabFile(binding::StateView state, const std::string& path);

  // Offers every prototype to the systems (their addPrefab), once at start-up.
  static void addToSystems();

  // Makes the stream's handle tables see the registry (done by the first entity store).
  static void installHandles();
  // Lets go of what the placeholders outside the store hold in the Lua state L.
  static void releaseScripts(lua_State* L);
  // Forgets every name and placeholder (tests).
  static void clear();

  // The prototype whose prefab file is being loaded (0 before the first).
  static uint32_t currentPrefab;

private:
  static Entity* placeholder(HashedString name);
};

}  // namespace torvo
