#include "base/time/DelayedCalls.h"

#include <utility>
#include <vector>

namespace torvo {
namespace {

struct DelayedCall {
  float delay;
  DelayedAction action;
};

std::vector<DelayedCall>& delayedCalls() {
  static std::vector<DelayedCall> calls;
  return calls;
}

}  // namespace

void scheduleDelayedCall(float delayMs, DelayedAction action) {
  delayedCalls().push_back({delayMs, std::move(action)});
}

void DelayedCalls::tick(const FrameTime& step) {
  std::vector<DelayedCall>& calls = delayedCalls();
  // Walk by position and reread the size after every call: actions may append to the list, which
  // can move its storage. The action leaves the list before it runs for the same reason.
  for (size_t i = 0; i < calls.size();) {
    calls[i].delay -= step.milliseconds;
    if (calls[i].delay > 0) {
      ++i;
      continue;
    }
    DelayedAction action = std::move(calls[i].action);
    calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
    if (action) action();
  }
}

void DelayedCalls::clear() { delayedCalls().clear(); }

}  // namespace torvo
