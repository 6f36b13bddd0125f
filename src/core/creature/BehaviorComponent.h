#pragma once

#include "core/Component.h"
#include "core/behavior/BehaviorData.h"
#include "core/behavior/BehaviorTree.h"

#include <memory>

namespace torvo {

// One creature's running instance of a shared behaviour tree. The prototype made by the prefab
// holds only the tree; every clone is a fresh instance with a zeroed state buffer and an empty
// blackboard.
struct BehaviorComponent : ComponentKind<BehaviorComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "behavior";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&BehaviorComponent::tree, &BehaviorComponent::active}; }

  BehaviorComponent() = default;
  // A prototype running the tree, which is prepared now.
  explicit BehaviorComponent(BehaviorTreePtr tree);
  BehaviorComponent(const BehaviorComponent&) = delete;
  BehaviorComponent& operator=(const BehaviorComponent&) = delete;

  // A fresh instance of the prototype's tree.
  static ComponentPtr clone(const Component& source);

  // Runs the tree from a fresh instance (zeroed state, the blackboard kept).
  void setTree(BehaviorTreePtr next);
  // A prototype whose tree changed hands its instances the new tree when they still run the old.
  void patch(const Component& oldPrototype, const Component& newPrototype) override;
  void create(Entity& entity) override;
  void releaseScripts(lua_State* L) override;
  // Section: layout hash, state size, state bytes, blackboard.
  void serialize(WriteStream& out) override;
  // The saved state is taken only for the same layout and size; a record of another layout is
  // passed over whole.
  void deserialize(ReadStream& in) override;

  BehaviorStatus tick(FrameTime frameTime) { return tree->tick(frameTime, data); }

  BehaviorTreePtr tree;
  BehaviorData data;
  std::unique_ptr<uint8_t[]> stateBuffer;
  bool active = true;

private:
  void layOut();
};

}  // namespace torvo
