#pragma once

// The Lua usertype of one Event type: listen (a function and values passed after the event's
// own arguments), remove, invoke, has, empty, clear. Each area registers the event types of its
// own argument types.

#include "base/Event.h"
#include "binding/Binding.h"

#include <utility>

namespace torvo {

template <class... Args>
void registerEvent(binding::StateView state, const char* name) {
  using E = Event<Args...>;
  state.usertype<E>(name)
      .template constructors<E()>()
      .fn("listen",
          [](E& event, binding::ProtectedFunction function, binding::Variadic extra) {
            return event.listenLua(std::move(function), std::move(extra.values));
          })
      .fn("remove", &E::remove)
      .fn("invoke", [](E& event, Args... args) { event.invoke(std::forward<Args>(args)...); })
      .fn("has", &E::has)
      .fn("empty", &E::empty)
      .fn("clear", &E::clear);
}

}  // namespace torvo
