/*
 * Walks the dependency lists in two ways: acquire and release count references directly, while
 * flush places the tree in one queue shared by all modules, which runFlushQueue then drains. Both
 * walks recurse, so the lists must not form a cycle. The queue state has no lock.
 */
#include "base/Module.h"

#include "base/log/Log.h"

namespace torvo {
namespace {

// The flush queue: intrusive, threaded through Module::queueLink_. `tail` points at `head`
// while the queue is empty.
Module* head = nullptr;
Module** tail = &head;
bool flushRunning = false;

}  // namespace

Module::Module(const char* name, std::initializer_list<Module*> dependencies, Function start, Function stop,
               FlushFunction flush)
    : name_(name),
      start_(std::move(start)),
      stop_(std::move(stop)),
      flush_(std::move(flush)),
      dependencies_(dependencies) {}

void Module::acquire() {
  // Only the first reference reaches the dependencies, so however often a module is acquired, it
  // holds one reference on each entry in its list.
  if (referenceCount_ == 0) {
    for (Module* dependency : dependencies_) dependency->acquire();
    if (start_) start_();
  }
  ++referenceCount_;
}

void Module::release() {
  // A dependency listed by two running modules has a count of 2: the first release leaves 1 and
  // returns here, the second stops it.
  if (--referenceCount_ != 0) return;
  if (stop_) stop_();
  for (auto it = dependencies_.rbegin(); it != dependencies_.rend(); ++it) (*it)->release();
}

// The last queued module has a null link as well; it is recognised by `tail` pointing at that
// link.
bool Module::isQueued() const { return queueLink_ != nullptr || tail == &queueLink_; }

void Module::enqueue(Module& module) {
  for (Module* dependency : module.dependencies_) enqueue(*dependency);
  // A dependency shared by two branches is reached twice; the second visit adds nothing.
  if (module.isQueued()) return;
  *tail = &module;
  tail = &module.queueLink_;
}

bool Module::flush() {
  if (head != nullptr || flushRunning) return false;
  enqueue(*this);
  runFlushQueue();
  return true;
}

void Module::runFlushQueue() {
  flushRunning = true;
  auto dequeue = [] {
    Module* module = head;
    head = module->queueLink_;
    module->queueLink_ = nullptr;
    // Otherwise `tail` would keep pointing into the removed module, which would still count as
    // queued, and the next enqueue would not be reachable from `head`.
    if (head == nullptr) tail = &head;
    return module;
  };

  Module* completed = nullptr;
  for (;;) {
    // Logged one pass late, so that the last module's note is written before log::flushAll runs.
    if (completed != nullptr) LOG_NOTE << "Module " << completed->name_ << " - flush complete";
    completed = nullptr;
    if (head == nullptr) {
      log::flushAll();
      if (head == nullptr) break;
    }
    Module* module = dequeue();
    while (!module->flush_ && head != nullptr) module = dequeue();
    if (!module->flush_) break;

    LOG_NOTE << "Module " << module->name_ << " - flush begin";
    const FlushResult result = module->flush_();
    if (result == FlushResult::Complete) {
      completed = module;
    } else if (result == FlushResult::Failure) {
      // Emptying the queue below also resets each link, so a later flush() can queue these modules
      // again.
      LOG_FAIL << "Module " << module->name_ << " - flush failure";
      while (head != nullptr) dequeue();
      break;
    } else {
      break;  // pending: the rest stays queued
    }
  }
  flushRunning = false;
}

Module& Module::makeApplication(std::optional<Module>& storage, const char* name,
                                std::initializer_list<Module*> dependencies, Function start, Function stop,
                                FlushFunction flush) {
  Module& application = storage.emplace(name, dependencies, std::move(start), std::move(stop), std::move(flush));
  // Acquiring first means every start in the tree has run before any flush does.
  application.acquire();
  application.flush();
  return application;
}

}  // namespace torvo
