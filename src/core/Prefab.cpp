/*
 * Turns prefab names into prototype entities, by exact name or by partial text. Lookups that must
 * yield an entity go through placeholder() when the name is unknown: it either registers an empty
 * prototype in the entity store or keeps an entity in a second map outside it. The registry and
 * that map are function-local statics, and clear() empties both.
 */
#include "core/Prefab.h"

#include "base/stream/HandleTables.h"
#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/SystemManager.h"

#include <cstring>
#include <string>

namespace torvo {

uint32_t Prefab::currentPrefab = 0;

namespace {

// Placeholders made while ordinary entities existed: outside the store, id 0, never saved.
absl::node_hash_map<HashedString, std::unique_ptr<Entity>>& detachedPlaceholders() {
  static absl::node_hash_map<HashedString, std::unique_ptr<Entity>> placeholders;
  return placeholders;
}

class PrefabNames final : public handles::NameRegistry<uint32_t> {
public:
  size_t count() const override { return Prefab::getPrefabs().size(); }
  void forEach(const std::function<void(const HashedString&, uint32_t)>& visit) const override {
    for (const auto& [name, id] : Prefab::getPrefabs()) visit(name, id);
  }
  uint32_t resolve(const HashedString& name) override {
    const uint32_t* id = Prefab::getPrefabs().find(name);
    // An unknown name resolves to NoEntity here; unlike Prefab::getID, this path makes no
    // placeholder.
    return id != nullptr ? *id : handles::NoEntity;
  }
};

std::string_view textOf(HashedString name) {
  // A HashedString may carry no text, and building a string_view from a null pointer is undefined,
  // so null becomes an empty view.
  return name.str() != nullptr ? std::string_view(name.str()) : std::string_view();
}

}  // namespace

void PrefabRegistry::set(HashedString name, uint32_t id) {
  // index_ holds positions in entries_, so a known name gets its id overwritten in place and keeps
  // its rank: setting a=5, b=6, a=9 leaves a=9 ahead of b=6. Appending a new name may move the
  // entries, so a pointer from find() must not be kept across it.
  auto [it, inserted] = index_.try_emplace(name, entries_.size());
  if (inserted) entries_.emplace_back(name, id);
  else entries_[it->second].second = id;
}

void PrefabRegistry::clear() {
  entries_.clear();
  index_.clear();
}

PrefabRegistry& Prefab::getPrefabs() {
  static PrefabRegistry registry;
  return registry;
}

void Prefab::installHandles() {
  static PrefabNames names;
  handles::Registries& registries = handles::registries();
  if (registries.prefabs == nullptr) registries.prefabs = &names;
}

Entity* Prefab::placeholder(HashedString name) {
  auto& detached = detachedPlaceholders();
  // A detached name is found here on later calls, which is why the warning below appears once per
  // name until clear().
  if (auto it = detached.find(name); it != detached.end()) return it->second.get();

  EntityManager& manager = EntityManager::instance();
  const bool onlyPrototypes = manager.freeIndices.empty() && manager.nextIndex == manager.offset();
  if (onlyPrototypes) {
    const uint32_t id = manager.createEmpty();
    getPrefabs().set(name, id);
    return manager.get(id);
  }
  LOG_WARN << "Unknown prefab: " << textOf(name);
  auto entity = std::make_unique<Entity>(0);
  entity->isSerializable = false;
  return detached.emplace(name, std::move(entity)).first->second.get();
}

Entity* Prefab::get(HashedString name) {
  if (const uint32_t* id = getPrefabs().find(name)) {
    // A registered id whose entity the store does not return falls through to placeholder().
    if (Entity* prototype = EntityManager::instance().get(*id)) return prototype;
  }
  return placeholder(name);
}

uint32_t Prefab::getID(HashedString name) {
  if (const uint32_t* id = getPrefabs().find(name)) return *id;
  return placeholder(name)->id;
}

bool Prefab::exists(HashedString name) {
  return getPrefabs().contains(name) || detachedPlaceholders().contains(name);
}

uint32_t Prefab::findBest(std::string_view text) {
  uint32_t best = 0;
  int bestScore = 0;
  for (const auto& [name, id] : getPrefabs()) {
    const std::string_view full = textOf(name);
    const size_t dot = full.rfind('.');
    const std::string_view leaf = dot == std::string_view::npos ? full : full.substr(dot + 1);
    // With "trees.oakTall" before "trees.oak", the text "oak" first scores 2 on the former, then
    // returns the latter at once. "trees" occurs only in the full names and scores 1.
    if (leaf == text) return id;
    const int score = leaf.find(text) != std::string_view::npos   ? 2
                      : full.find(text) != std::string_view::npos ? 1
                                                                  : 0;
    // The strict comparison keeps the earliest name among equal scores.
    if (score > bestScore) {
      bestScore = score;
      best = id;
    }
  }
  return best;
}

Entity* Prefab::getCurrent() {
  return currentPrefab != 0 ? EntityManager::instance().get(currentPrefab) : nullptr;
}

void Prefab::addToSystems() {
  EntityManager& manager = EntityManager::instance();
  for (const auto& [name, id] : getPrefabs()) {
    if (Entity* prototype = manager.get(id)) SystemManager::instance().addPrefab(*prototype);
  }
}

void Prefab::releaseScripts(lua_State* L) {
  for (auto& [name, entity] : detachedPlaceholders()) releaseEntityScripts(*entity, L);
}

void Prefab::clear() {
  // Only names and detached entities go; prototypes in the store are not touched. Pointers to
  // detached placeholders dangle afterwards.
  getPrefabs().clear();
  detachedPlaceholders().clear();
  currentPrefab = 0;
}

}  // namespace torvo
