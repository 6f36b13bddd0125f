/*
 * Stores animation records in one process-wide registry in which a handle is simply the record's
 * index. Records are appended or replaced in place and never erased, which is what keeps handles
 * valid. Two name maps sit beside the records and the association tables, and add and associate
 * must keep each pair in step. Lookups go from a name to a handle and then to a record, with
 * resolve trying a component's association before the plain name. installHandles offers both name
 * maps to the save code through small adapters.
 */
#include "core/animation/Animations.h"

#include "base/stream/HandleTables.h"
#include "core/effect/AnimationComponent.h"

#include <deque>
#include <utility>

namespace torvo::animation {

namespace {

// Records sit in a deque: scripts hold references to them (AnimationComponent.current), and
// registering more must not move the ones already there.
struct Registry {
  // Indexed by handle, as associations is indexed by association id; erasing or reordering entries
  // would redirect handles already given out.
  std::deque<Animation> animations;
  NameMap names;
  std::vector<Association> associations;
  AssociationNameMap associationNames;
};

// The function-local static is built on the first call, so registration works even during another
// file's static initialisation.
Registry& registry() {
  static Registry instance;
  return instance;
}

// Adapts a map getter and a lookup function to the save interface, so one template serves both the
// 32-bit and the 16-bit ids. It keeps no copy of the names and therefore sees later registrations.
template <class Id, class Map, class Lookup>
class Names final : public handles::NameRegistry<Id> {
public:
  Names(const Map& (*map)(), Lookup lookup) : map_(map), lookup_(lookup) {}
  size_t count() const override { return map_().size(); }
  void forEach(const std::function<void(const HashedString&, Id)>& visit) const override {
    for (const auto& [name, id] : map_()) visit(name, id);
  }
  // An unknown name yields the lookup's own none value, None or NoAssociation.
  Id resolve(const HashedString& name) override { return lookup_(name); }

private:
  const Map& (*map_)();
  Lookup lookup_;
};

}  // namespace

// With three records stored, a new name gets handle 3 and a second add under that name replaces
// record 3 and returns 3 again.
uint32_t add(HashedString name, Animation record) {
  Registry& r = registry();
  record.name = name;
  if (auto it = r.names.find(name); it != r.names.end()) {
    // Assigning in place keeps the record's address, so held references see the new content;
    // pointers to its old frames must not be kept.
    r.animations[it->second] = std::move(record);
    return it->second;
  }
  const auto handle = static_cast<uint32_t>(r.animations.size());
  r.animations.push_back(std::move(record));
  r.names.emplace(name, handle);
  return handle;
}

uint16_t associate(HashedString association, HashedString role, uint32_t handle) {
  Registry& r = registry();
  auto it = r.associationNames.find(association);
  if (it == r.associationNames.end()) {
    const auto id = static_cast<uint16_t>(r.associations.size());
    // Growing this vector may move the maps, so a pointer from association() must not be held
    // across the making of a new association.
    r.associations.emplace_back();
    it = r.associationNames.emplace(association, id).first;
  }
  r.associations[it->second][role] = handle;
  return it->second;
}

const Animation& get(uint32_t handle) { return registry().animations[handle]; }

const Animation* tryGet(uint32_t handle) { return isHandle(handle) ? &registry().animations[handle] : nullptr; }

bool isHandle(uint32_t handle) { return handle < registry().animations.size(); }

uint32_t count() { return static_cast<uint32_t>(registry().animations.size()); }

bool isAnimation(HashedString name) { return registry().names.contains(name); }

uint32_t find(HashedString name) {
  const NameMap& names = registry().names;
  auto it = names.find(name);
  return it != names.end() ? it->second : None;
}

uint16_t getAssociation(HashedString name) {
  const AssociationNameMap& names = registry().associationNames;
  auto it = names.find(name);
  return it != names.end() ? it->second : NoAssociation;
}

const Association* association(uint16_t id) {
  const Registry& r = registry();
  return id < r.associations.size() ? &r.associations[id] : nullptr;
}

const NameMap& getAnimations() { return registry().names; }
const AssociationNameMap& getAssociations() { return registry().associationNames; }

// If the component's association maps "walk" to 7, the result is 7; without that role, or without
// an association, "walk" is looked up as a full animation name.
uint32_t resolve(const AnimationComponent& component, HashedString name) {
  if (const Association* roles = association(component.association)) {
    if (auto it = roles->find(name); it != roles->end()) return it->second;
  }
  return find(name);
}

// The adapters are static because the registries keep plain pointers to them. A registry that is
// already set is left alone, which makes repeated calls harmless.
void installHandles() {
  static Names<uint32_t, NameMap, uint32_t (*)(HashedString)> animations(&getAnimations, &find);
  static Names<uint16_t, AssociationNameMap, uint16_t (*)(HashedString)> associations(&getAssociations,
                                                                                         &getAssociation);
  handles::Registries& registries = handles::registries();
  if (registries.animations == nullptr) registries.animations = &animations;
  if (registries.associations == nullptr) registries.associations = &associations;
}

}  // namespace torvo::animation
