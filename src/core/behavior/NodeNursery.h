#pragma once

// Nodes that scripts make with `new` and have not attached yet. Lua only ever refers to nodes:
// a node waits here until a composite, a decorator or a tree adopts it, and what is still here
// when its Lua state closes is deleted then.

#include "binding/Binding.h"
#include "core/behavior/BehaviorNode.h"

#include <utility>

namespace torvo {

// Keeps the node for the state L and returns it.
BehaviorNode* keepNode(lua_State* L, BehaviorNodePtr node);
// Takes the node out of the nursery for its new owner; throws when it has an owner already (each
// node has exactly one parent).
BehaviorNodePtr adoptNode(BehaviorNode* node);
// Deletes the nodes kept for the state L.
void releaseNodes(lua_State* L);

// The Lua constructor of a node kind: `new(args...)`.
template <class Node, class... A>
auto nodeConstructor() {
  return [](lua_State* L, A... args) -> Node* {
    return static_cast<Node*>(keepNode(L, std::make_unique<Node>(std::move(args)...)));
  };
}

}  // namespace torvo
