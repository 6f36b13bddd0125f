/*
 * Builds small behavior trees in C++, ticks them with a fixed time step and compares both the
 * returned statuses and the order in which the leaves were called. A tree holds the nodes and the
 * layout of their state, while the state itself lies in the byte buffer of a TreeInstance. For
 * that reason the root has to be set before the instance is made: its constructor prepares the
 * tree and sizes the buffer from the result. Most of the node rules sit in one table of cases that
 * a single test runs, and the tests around it cover the layout, the final status of a tick and
 * instances that cannot be ticked.
 */
#include "TreeFixture.h"

#include "core/behavior/BlackboardNodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace torvo::test {
namespace {

using S = BehaviorStatus;

// A leaf of the given state size that never runs (for layouts).
class SizedLeaf : public BehaviorNode {
public:
  explicit SizedLeaf(uint32_t size) : BehaviorNode(HashString("sized")), size(size) {}
  // prepare places the next block by this size: the leaf of 12 at offset 4 in the nested tree
  // below puts its sibling at 16.
  uint32_t dataSize() const override { return size; }
  BehaviorStatus update(FrameTime, BehaviorData&) override { return S::Success; }
  uint32_t size;
};

TEST(BehaviorTree, LayoutOffsetsSizeAndHash) {
  // A sequence over a one-byte leaf and a wait: the worked example.
  auto sequence = std::make_unique<SequenceNode>(HashString("root"));
  // The sequence takes 2 bytes of state, this leaf 1 and the wait 12, which gives offsets 0, 2 and
  // 3 and a total of 15. Blocks are packed without padding, so a wait's float can lie at an odd
  // address and has to be copied in and out bytewise.
  sequence->add(std::make_unique<SizedLeaf>(1));
  sequence->add(std::make_unique<WaitNode>(HashString("wait"), 100));
  auto tree = BehaviorTree::make(HashString("example"));
  tree->root(std::move(sequence));
  tree->prepare();
  EXPECT_EQ(tree->getStateOffsets(), (std::vector<uint64_t>{0, 2, 3}));
  EXPECT_EQ(tree->getStateSize(), 15u);
  // The hash is pinned as a literal, so a change to how it is computed fails here even when
  // offsets and size stay the same.
  EXPECT_EQ(tree->getLayoutHash(), 0xd94643186c09644cull);

  auto single = BehaviorTree::make(HashString("single"));
  single->root(std::make_unique<SizedLeaf>(1));
  single->prepare();
  EXPECT_EQ(single->getStateOffsets(), (std::vector<uint64_t>{0}));
  EXPECT_EQ(single->getStateSize(), 1u);
  EXPECT_EQ(single->getLayoutHash(), 0xaf63bd4c8601b7dfull);

  // Preorder: decorators' children and nested composites come before later siblings.
  auto outer = std::make_unique<SelectorNode>(HashString("outer"));
  auto repeat = std::make_unique<RepeatNode>(HashString("repeat"), 2);
  repeat->set(std::make_unique<SizedLeaf>(12));
  // Taken before the parent is moved into the tree. Moving a unique pointer leaves the node where
  // it is, so this pointer and the one to the last child stay valid as long as the tree does.
  BehaviorNode* repeated = repeat->child.get();
  outer->add(std::move(repeat));
  outer->add(std::make_unique<SizedLeaf>(56));
  BehaviorNode* last = outer->children.back().get();
  auto nested = BehaviorTree::make(HashString("nested"));
  nested->root(std::move(outer));
  nested->prepare();
  // Outer and repeat take 2 bytes each, then come 12 and 56: 0, 2, 4, 16, and 16 + 56 = 72. The
  // repeated leaf gets index 2, ahead of its parent's sibling at 3.
  EXPECT_EQ(nested->getStateOffsets(), (std::vector<uint64_t>{0, 2, 4, 16}));
  EXPECT_EQ(nested->getStateSize(), 72u);
  EXPECT_EQ(repeated->index, 2);
  EXPECT_EQ(last->index, 3);
}

// One case: a tree built over scripted leaves, ticked a number of times; the results of each
// tick and the journal of the leaves.
struct Case {
  const char* name;
  // Takes the journal of the running test because the scripted leaves keep a reference to it; the
  // journal must therefore outlive the ticking of the tree.
  std::function<BehaviorNodePtr(std::vector<std::string>&)> build;
  int ticks;
  std::vector<S> results;
  std::vector<std::string> journal;
};

// Adds the children in the order given, which is the order the composites visit them in. Further
// arguments go to the node's constructor after its name, as with the two policies of a parallel.
template <class Node, class... A>
BehaviorNodePtr composite(std::vector<BehaviorNodePtr> children, A... args) {
  auto node = std::make_unique<Node>(HashString("composite"), args...);
  for (auto& child : children) node->add(std::move(child));
  return node;
}

template <class Node, class... A>
BehaviorNodePtr decorator(BehaviorNodePtr child, A... args) {
  auto node = std::make_unique<Node>(HashString("decorator"), args...);
  node->set(std::move(child));
  return node;
}

// The leaves share one journal, so calls to different leaves appear in their true order. A
// decorator case takes its one child out of the returned vector with std::move and [0].
std::vector<BehaviorNodePtr> leaves(std::vector<std::string>& j, std::vector<std::pair<const char*, std::vector<S>>> specs) {
  std::vector<BehaviorNodePtr> nodes;
  for (auto& [label, results] : specs) nodes.push_back(std::make_unique<ScriptedLeaf>(label, results, j));
  return nodes;
}

// In a journal, "+" shows a new run and a bare label an update, so a label without "+" continues a
// running child. The reactive sequence shows this: a fails in tick 2, b is skipped but not
// aborted, and tick 3 updates b without "b+". With no children, RequireAll counts as met and
// RequireOne does not; success is tested before failure, so two RequireAll give Success. Repeat
// and retry loop within one tick and leave the loop early when the child is Running, keeping their
// count for the next tick.
const std::vector<Case> Cases = {
    {"empty sequence succeeds", [](auto&) { return composite<SequenceNode>({}); }, 1, {S::Success}, {}},
    {"empty filter succeeds", [](auto&) { return composite<FilterNode>({}); }, 1, {S::Success}, {}},
    {"empty selector fails", [](auto&) { return composite<SelectorNode>({}); }, 1, {S::Failure}, {}},
    {"empty reactive sequence succeeds", [](auto&) { return composite<ReactiveSequenceNode>({}); }, 1, {S::Success}, {}},
    {"empty reactive selector fails", [](auto&) { return composite<ReactiveSelectorNode>({}); }, 1, {S::Failure}, {}},
    {"empty parallel, success needs all",
     [](auto&) { return composite<ParallelNode>({}, ParallelPolicy::RequireAll, ParallelPolicy::RequireAll); }, 1,
     {S::Success}, {}},
    {"empty parallel, failure needs all",
     [](auto&) { return composite<ParallelNode>({}, ParallelPolicy::RequireOne, ParallelPolicy::RequireAll); }, 1,
     {S::Failure}, {}},
    {"empty parallel, both need one",
     [](auto&) { return composite<ParallelNode>({}, ParallelPolicy::RequireOne, ParallelPolicy::RequireOne); }, 1,
     {S::Running}, {}},
    {"sequence starts over after a failure",
     [](auto& j) { return composite<SequenceNode>(leaves(j, {{"a", {S::Success}}, {"b", {S::Failure}}})); }, 2,
     {S::Failure, S::Failure},
     {"a+", "a", "a-", "b+", "b", "b-", "a+", "a", "a-", "b+", "b", "b-"}},
    {"sequence star resumes at the child that failed",
     [](auto& j) { return composite<SequenceStarNode>(leaves(j, {{"a", {S::Success}}, {"b", {S::Failure, S::Success}}})); },
     2, {S::Failure, S::Success}, {"a+", "a", "a-", "b+", "b", "b-", "b+", "b", "b-"}},
    {"sequence keeps its place while a child runs",
     [](auto& j) { return composite<SequenceNode>(leaves(j, {{"a", {S::Success}}, {"b", {S::Running, S::Success}}})); }, 2,
     {S::Running, S::Success}, {"a+", "a", "a-", "b+", "b", "b", "b-"}},
    {"selector stops at the first that does not fail",
     [](auto& j) { return composite<SelectorNode>(leaves(j, {{"a", {S::Failure}}, {"b", {S::Success}}, {"c", {S::Success}}})); },
     1, {S::Success}, {"a+", "a", "a-", "b+", "b", "b-"}},
    {"reactive sequence leaves a skipped running child running",
     [](auto& j) { return composite<ReactiveSequenceNode>(leaves(j, {{"a", {S::Success, S::Failure, S::Success}}, {"b", {S::Running}}})); },
     3, {S::Running, S::Failure, S::Running}, {"a+", "a", "a-", "b+", "b", "a+", "a", "a-", "a+", "a", "a-", "b"}},
    {"reactive selector ticks from the first child every time",
     [](auto& j) { return composite<ReactiveSelectorNode>(leaves(j, {{"a", {S::Failure}}, {"b", {S::Running}}})); }, 2,
     {S::Running, S::Running}, {"a+", "a", "a-", "b+", "b", "a+", "a", "a-", "b"}},
    {"parallel: one success ends it and aborts the running",
     [](auto& j) {
       // Tick 1 initializes the three children before it updates the first. In tick 2 b succeeds,
       // which meets RequireOne at once: c gets no second update, and a and c, still running, are
       // aborted in child order without a terminate.
       return composite<ParallelNode>(leaves(j, {{"a", {S::Running}}, {"b", {S::Running, S::Success}}, {"c", {S::Running}}}),
                                      ParallelPolicy::RequireOne, ParallelPolicy::RequireAll);
     },
     2, {S::Running, S::Success},
     {"a+", "b+", "c+", "a", "b", "c", "a", "b", "b-", "a!", "c!"}},
    {"parallel: all must succeed",
     [](auto& j) {
       // a is finished after tick 1 and is not updated again; its success still counts when b
       // succeeds in tick 2, and the two together meet RequireAll.
       return composite<ParallelNode>(leaves(j, {{"a", {S::Success}}, {"b", {S::Running, S::Success}}}),
                                      ParallelPolicy::RequireAll, ParallelPolicy::RequireOne);
     },
     2, {S::Running, S::Success}, {"a+", "b+", "a", "a-", "b", "b", "b-"}},
    {"parallel: both policies RequireAll with mixed results stays Running and ticks no one",
     [](auto& j) {
       // One success and one failure can meet neither policy. As finished children are not updated
       // again, the journal ends with tick 1 while ticks 2 and 3 go on reporting Running.
       return composite<ParallelNode>(leaves(j, {{"a", {S::Success}}, {"b", {S::Failure}}}), ParallelPolicy::RequireAll,
                                      ParallelPolicy::RequireAll);
     },
     3, {S::Running, S::Running, S::Running}, {"a+", "b+", "a", "a-", "b", "b-"}},
    {"repeat 0 succeeds without its child", [](auto& j) { return decorator<RepeatNode>(std::move(leaves(j, {{"a", {S::Failure}}})[0]), uint8_t{0}); },
     1, {S::Success}, {}},
    {"retry 0 fails without its child", [](auto& j) { return decorator<RetryNode>(std::move(leaves(j, {{"a", {S::Success}}})[0]), uint8_t{0}); },
     1, {S::Failure}, {}},
    {"repeat 3 runs its child three times in one tick",
     [](auto& j) { return decorator<RepeatNode>(std::move(leaves(j, {{"a", {S::Success}}})[0]), uint8_t{3}); }, 1, {S::Success},
     {"a+", "a", "a-", "a+", "a", "a-", "a+", "a", "a-"}},
    {"repeat keeps its count across a running child",
     [](auto& j) { return decorator<RepeatNode>(std::move(leaves(j, {{"a", {S::Success, S::Running, S::Success}}})[0]), uint8_t{2}); },
     2, {S::Running, S::Success}, {"a+", "a", "a-", "a+", "a", "a", "a-"}},
    {"retry gives up after count failures",
     [](auto& j) { return decorator<RetryNode>(std::move(leaves(j, {{"a", {S::Failure}}})[0]), uint8_t{2}); }, 1, {S::Failure},
     {"a+", "a", "a-", "a+", "a", "a-"}},
    {"retry returns the first result that is not a failure",
     [](auto& j) { return decorator<RetryNode>(std::move(leaves(j, {{"a", {S::Failure, S::Success}}})[0]), uint8_t{5}); }, 1,
     {S::Success}, {"a+", "a", "a-", "a+", "a", "a-"}},
    {"invert", [](auto& j) { return decorator<InvertNode>(std::move(leaves(j, {{"a", {S::Running, S::Success, S::Failure}}})[0])); },
     3, {S::Running, S::Failure, S::Success}, {"a+", "a", "a", "a-", "a+", "a", "a-"}},
    {"force success", [](auto& j) { return decorator<ForceSuccessNode>(std::move(leaves(j, {{"a", {S::Running, S::Failure}}})[0])); },
     2, {S::Running, S::Success}, {"a+", "a", "a", "a-"}},
    {"a decorator without a child fails", [](auto&) { return std::make_unique<InvertNode>(HashString("lonely")); }, 1,
     {S::Failure}, {}},
};

TEST(BehaviorTree, CompositesAndDecorators) {
  for (const Case& test : Cases) {
    // Fresh for each case, as are the tree and its leaves: a scripted leaf uses up its results
    // while it plays them.
    std::vector<std::string> journal;
    auto tree = BehaviorTree::make(HashString(test.name));
    tree->root(test.build(journal));
    // Zeroed state means that no node counts as running, so the first visit to a leaf starts with
    // its initialize.
    TreeInstance instance(tree);
    std::vector<S> results;
    for (int i = 0; i < test.ticks; ++i) results.push_back(instance.tick());
    EXPECT_EQ(results, test.results) << test.name;
    EXPECT_EQ(journal, test.journal) << test.name;
  }
}

// A terminate that changes the stored status: tick reports the status as terminate left it.
class Overruled : public BehaviorNode {
public:
  Overruled() : BehaviorNode(HashString("overruled")) {}
  BehaviorStatus update(FrameTime, BehaviorData&) override { return S::Success; }
  // This holds only if tick stores the Success of update before it calls terminate and reads the
  // status back afterwards. Storing it later would overwrite the Failure, and returning update's
  // own result would ignore it.
  void terminate(BehaviorData& data) override { setStatus(data, S::Failure); }
};

TEST(BehaviorTree, TickReportsTheStatusTerminateLeft) {
  auto tree = BehaviorTree::make(HashString("overruled"));
  tree->root(std::make_unique<Overruled>());
  TreeInstance instance(tree);
  EXPECT_EQ(instance.tick(), S::Failure);
}

TEST(BehaviorTree, RootlessAndOutdatedInstancesFail) {
  auto empty = BehaviorTree::make(HashString("empty"));
  // The buffer is one byte longer than the state, so it is not empty even when a tree needs no
  // state.
  TreeInstance rootless(empty);
  EXPECT_EQ(rootless.tick(), S::Failure);

  // An instance laid out before the tree grew has no block for the new node: it is not ticked.
  std::vector<std::string> journal;
  auto sequence = std::make_unique<SequenceNode>(HashString("root"));
  // The tree takes over the sequence below, and this pointer is the way to add a child to it
  // later.
  SequenceNode* root = sequence.get();
  auto tree = BehaviorTree::make(HashString("growing"));
  tree->root(std::move(sequence));
  TreeInstance before(tree);
  // The new leaf changes the layout, which prepare then works out again. The older instance still
  // has the buffer sized for the sequence alone, so ticking it has to fail before a node touches
  // its state; the empty journal shows that the leaf was not even initialized.
  root->add(std::make_unique<ScriptedLeaf>("late", std::vector<S>{S::Success}, journal));
  tree->prepare();
  EXPECT_EQ(before.tick(), S::Failure);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace torvo::test
