/*
 * Ties one creature to a shared behaviour tree and to the memory the tree uses while running for
 * it. setTree, clone and patch end in layOut, which sizes the state buffer from the tree and lets
 * the tree set up its node states there. Saving puts the tree's layout hash before the state and
 * loading compares it with the tree in place, so the tree must be set before deserialize for
 * anything to be restored.
 */
#include "core/creature/BehaviorComponent.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "core/Entity.h"

#include <cstring>

namespace torvo {

BehaviorComponent::BehaviorComponent(BehaviorTreePtr tree) : tree(std::move(tree)) {
  // The parameter hides the member and has been moved from, so `this->` is needed to reach the
  // stored tree.
  if (this->tree) this->tree->prepare();
}

ComponentPtr BehaviorComponent::clone(const Component& source) {
  const auto* prototype = dynamic_cast<const BehaviorComponent*>(&source);
  if (prototype == nullptr) throwWrongKind();
  auto copy = std::make_unique<BehaviorComponent>();
  copy->tree = prototype->tree;
  copy->layOut();
  return copy;
}

void BehaviorComponent::layOut() {
  data.nodeStates.clear();
  stateBuffer.reset();
  if (!tree) return;
  const uint32_t size = tree->getStateSize();
  if (size > 0) stateBuffer = std::make_unique<uint8_t[]>(size);  // zeroed
  tree->instance(data, stateBuffer.get());
}

void BehaviorComponent::setTree(BehaviorTreePtr next) {
  tree = std::move(next);
  if (tree) tree->prepare();
  layOut();
}

void BehaviorComponent::patch(const Component& oldPrototype, const Component& newPrototype) {
  const auto* before = dynamic_cast<const BehaviorComponent*>(&oldPrototype);
  const auto* after = dynamic_cast<const BehaviorComponent*>(&newPrototype);
  // An instance that was given another tree keeps it, and an unchanged tree does not restart its
  // instances.
  if (before == nullptr || after == nullptr || before->tree == after->tree || tree != before->tree) return;
  tree = after->tree;
  layOut();
}

void BehaviorComponent::create(Entity& entity) { data.owner = entity.id; }

void BehaviorComponent::releaseScripts(lua_State*) {
  // The tree may hold script functions of the closing state; the instance goes with it.
  data.nodeStates.clear();
  stateBuffer.reset();
  tree.reset();
}

void BehaviorComponent::serialize(WriteStream& out) {
  out.partition();
  // A prototype has no instance: its record says so with a state of size 0.
  const uint32_t size = tree && stateBuffer ? tree->getStateSize() : 0;
  out.append(tree ? tree->getLayoutHash() : hashWords64({}));
  out.append(static_cast<uint64_t>(size));
  if (size > 0) out.write(stateBuffer.get(), size);
  data.serialize(out);
  out.merge();
}

void BehaviorComponent::deserialize(ReadStream& in) {
  in.partition();
  const uint64_t layoutHash = in.read<uint64_t>();
  if (tree && layoutHash == tree->getLayoutHash() && !in.failed()) {
    const uint64_t size = in.read<uint64_t>();
    if (size > in.remaining()) {
      in.fail("a behavior state larger than its record");
    } else {
      // The bytes are read even when the size differs from the tree's, because the blackboard
      // follows them in the stream.
      const uint8_t* state = in.readBytes(static_cast<uint32_t>(size));
      if (state != nullptr && size == tree->getStateSize() && size > 0 && stateBuffer) {
        std::memcpy(stateBuffer.get(), state, size);
      }
      data.deserialize(in);
    }
  }
  in.merge();
}

}  // namespace torvo
