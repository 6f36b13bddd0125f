// The Lua face of behaviour trees: the tree, the composite and decorator nodes, the instance data
// and the status enums.

#include "base/stream/DataStream.h"
#include "core/behavior/BehaviorData.h"
#include "core/behavior/BehaviorTree.h"
#include "core/behavior/NodeNursery.h"
#include "scripting/LuaApi.h"

namespace torvo {

namespace {

// Registers a composite kind whose constructor takes only its name. nodeConstructor puts each new
// node in the nursery, so Lua gets a bare pointer and C++ owns the node from the start.
template <class Node>
void composite(binding::StateView state, const char* name) {
  state.usertype<Node>(name).template bases<CompositeNode, BehaviorNode>().factory(nodeConstructor<Node, HashedString>());
}

// The same for decorators that take only a name; RepeatNode and RetryNode need a second argument
// and are registered by hand below.
template <class Node>
void decorator(binding::StateView state, const char* name) {
  state.usertype<Node>(name).template bases<DecoratorNode, BehaviorNode>().factory(nodeConstructor<Node, HashedString>());
}

// Adds a setter and getter pair for one blackboard type. The method name fixes the type: a bare
// Lua number would not tell setInt's int32_t from setFloat's float.
template <class T>
void typedEntry(binding::Usertype<BehaviorData>& type, const char* setter, const char* getter) {
  type.fn(setter, [](BehaviorData& data, HashedString key, T value) { data.setAs<T>(key, value); })
      .fn(getter, [](const BehaviorData& data, HashedString key) { return data.getAs<T>(key); });
}

void exposeData(binding::StateView state) {
  auto type = state.usertype<BehaviorData>("BehaviorData");
  typedEntry<bool>(type, "setBool", "getBool");
  typedEntry<int32_t>(type, "setInt", "getInt");
  typedEntry<float>(type, "setFloat", "getFloat");
  typedEntry<Vector>(type, "setVector", "getVector");
  typedEntry<PixelVector>(type, "setPixelVector", "getPixelVector");
  typedEntry<TileVector>(type, "setTileVector", "getTileVector");
  typedEntry<HashedString>(type, "setString", "getString");
  typedEntry<GameTimer>(type, "setTimer", "getTimer");
  // Scripts pass entity ids as plain numbers. Wrapping them in BehaviorEntity keeps them apart
  // from setInt values, and ValidateTargetNode looks its entry up by that type.
  type.fn("setEntity", [](BehaviorData& data, HashedString key, uint32_t id) { data.setAs(key, BehaviorEntity{id}); })
      .fn("getEntityEntry", [](const BehaviorData& data, HashedString key) { return data.getAs<BehaviorEntity>(key).id; })
      .fn("contains", &BehaviorData::contains)
      .fn("erase", &BehaviorData::erase)
      .fn("clear", &BehaviorData::clear)
      .fn("serialize", &BehaviorData::serialize)
      .fn("deserialize", &BehaviorData::deserialize)
      .fn("dump", [](const BehaviorData&) {});
}

}  // namespace

void lua_expose_usertypes_BehaviorTree(binding::StateView state) {
  state.enumeration("BehaviorStatus", {{"Idle", BehaviorStatus::Idle},
                                       {"Failure", BehaviorStatus::Failure},
                                       {"Running", BehaviorStatus::Running},
                                       {"Success", BehaviorStatus::Success}});
  state.enumeration("ParallelPolicy",
                    {{"RequireOne", ParallelPolicy::RequireOne}, {"RequireAll", ParallelPolicy::RequireAll}});

  state.usertype<BehaviorNode>("BehaviorNode");
  // Trees must come from make: shared_from_this below throws std::bad_weak_ptr on a tree that no
  // shared_ptr holds.
  state.usertype<BehaviorTree>("BehaviorTree")
      .factory([](HashedString name) { return BehaviorTree::make(name); })
      .fn("root", [](BehaviorTree& tree, BehaviorNode* node) {
        // adoptNode throws for a node that already has an owner, and does so before root runs, so
        // the tree keeps its old root.
        tree.root(adoptNode(node));
        // Hands Lua a share of the tree rather than the reference that root returns, so a chained
        // result keeps the tree alive.
        return tree.shared_from_this();
      });
  exposeData(state);

  // No factory, so this registration only carries add for the concrete kinds. Adding the same
  // child twice throws on the second call, since the first took it out of the nursery.
  state.usertype<CompositeNode>("CompositeNode")
      .bases<BehaviorNode>()
      .fn("add", [](CompositeNode& composite, BehaviorNode* child) -> CompositeNode& {
        return composite.add(adoptNode(child));
      });
  composite<SequenceNode>(state, "SequenceNode");
  composite<ReactiveSequenceNode>(state, "ReactiveSequenceNode");
  // Spelled out because composite would leave SequenceNode out of the bases; FilterNode is the
  // same case.
  state.usertype<SequenceStarNode>("SequenceStarNode")
      .bases<SequenceNode, CompositeNode, BehaviorNode>()
      .factory(nodeConstructor<SequenceStarNode, HashedString>());
  state.usertype<FilterNode>("FilterNode")
      .bases<SequenceNode, CompositeNode, BehaviorNode>()
      .factory(nodeConstructor<FilterNode, HashedString>());
  composite<SelectorNode>(state, "SelectorNode");
  composite<ReactiveSelectorNode>(state, "ReactiveSelectorNode");
  // Takes two policies after the name, which composite's name-only constructor cannot pass.
  state.usertype<ParallelNode>("ParallelNode")
      .bases<CompositeNode, BehaviorNode>()
      .factory(nodeConstructor<ParallelNode, HashedString, ParallelPolicy, ParallelPolicy>());

  state.usertype<DecoratorNode>("DecoratorNode")
      .bases<BehaviorNode>()
      .fn("set", [](DecoratorNode& decorator, BehaviorNode* child) -> DecoratorNode& {
        return decorator.set(adoptNode(child));
      });
  // The second argument is a uint8_t, so a node can hold at most 255 there.
  state.usertype<RepeatNode>("RepeatNode")
      .bases<DecoratorNode, BehaviorNode>()
      .factory(nodeConstructor<RepeatNode, HashedString, uint8_t>());
  state.usertype<RetryNode>("RetryNode")
      .bases<DecoratorNode, BehaviorNode>()
      .factory(nodeConstructor<RetryNode, HashedString, uint8_t>());
  decorator<InvertNode>(state, "InvertNode");
  decorator<ForceSuccessNode>(state, "ForceSuccessNode");

  // Nodes are filed under the main state, even those made inside a coroutine, so the close hook
  // captures that state and not the one passed in.
  lua_State* L = binding::detail::mainState(state.lua());
  // Deletes only nodes that were never attached; adopted ones have left the nursery and belong to
  // their parent or tree.
  state.onClose([L] { releaseNodes(L); });
}

}  // namespace torvo
