#include "core/behavior/NodeNursery.h"

#include <absl/container/flat_hash_map.h>

#include <mutex>
#include <vector>
#include <stdexcept>

namespace torvo {

namespace {

struct Kept {
  lua_State* state;
  BehaviorNodePtr node;
};

// One for the process, not per thread: a state closes while its thread's objects are destroyed,
// and the nursery must still be there then.
std::mutex nurseryMutex;
absl::flat_hash_map<BehaviorNode*, Kept>& nursery() {
  static absl::flat_hash_map<BehaviorNode*, Kept> nodes;
  return nodes;
}

}  // namespace

BehaviorNode* keepNode(lua_State* L, BehaviorNodePtr node) {
  const std::lock_guard lock(nurseryMutex);
  BehaviorNode* raw = node.get();
  nursery().emplace(raw, Kept{binding::detail::mainState(L), std::move(node)});
  return raw;
}

BehaviorNodePtr adoptNode(BehaviorNode* node) {
  const std::lock_guard lock(nurseryMutex);
  auto it = nursery().find(node);
  if (it == nursery().end()) throw std::runtime_error("the behavior node is attached already");
  BehaviorNodePtr owned = std::move(it->second.node);
  nursery().erase(it);
  return owned;
}

void releaseNodes(lua_State* L) {
  lua_State* main = binding::detail::mainState(L);
  std::vector<BehaviorNodePtr> released;  // deleted outside the lock: their Lua references go too
  {
    const std::lock_guard lock(nurseryMutex);
    for (auto it = nursery().begin(); it != nursery().end();) {
      if (it->second.state == main) {
        released.push_back(std::move(it->second.node));
        nursery().erase(it++);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace torvo
