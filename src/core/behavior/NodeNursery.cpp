#include "core/behavior/NodeNursery.h"

#include <absl/container/flat_hash_map.h>

#include <stdexcept>

namespace torvo {

namespace {

struct Kept {
  lua_State* state;
  BehaviorNodePtr node;
};

absl::flat_hash_map<BehaviorNode*, Kept>& nursery() {
  thread_local absl::flat_hash_map<BehaviorNode*, Kept> nodes;
  return nodes;
}

}  // namespace

BehaviorNode* keepNode(lua_State* L, BehaviorNodePtr node) {
  BehaviorNode* raw = node.get();
  nursery().emplace(raw, Kept{binding::detail::mainState(L), std::move(node)});
  return raw;
}

BehaviorNodePtr adoptNode(BehaviorNode* node) {
  auto it = nursery().find(node);
  if (it == nursery().end()) throw std::runtime_error("the behavior node is attached already");
  BehaviorNodePtr owned = std::move(it->second.node);
  nursery().erase(it);
  return owned;
}

void releaseNodes(lua_State* L) {
  lua_State* main = binding::detail::mainState(L);
  absl::erase_if(nursery(), [main](const auto& entry) { return entry.second.state == main; });
}

}  // namespace torvo
