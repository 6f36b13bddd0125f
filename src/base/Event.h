#pragma once

// A listener list: native callbacks and Lua functions subscribed to one thing an object announces.
//
//   Event<Entity&> onDestroy;
//   uint32_t id = onDestroy.listen([](Entity& entity) { forget(entity.id); return true; });
//   onDestroy.invoke(entity);   // native listeners first, then Lua ones
//   onDestroy.remove(id);
//
// A listener stays subscribed while it returns true (native) or anything but false or nil (Lua); a
// Lua listener that raises an error is logged as "Callback error: ..." and dropped. Both lists take
// their ids from one counter, so an id names one listener whichever side registered it.
//
// Listening, removing and clearing from inside a listener are safe: while a pass runs, removals
// only mark entries, new listeners wait beside the lists (they are not called in that pass), and
// the lists are tidied when the outermost pass ends.

#include "binding/Binding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace torvo {

namespace detail {
// Logs a failed Lua listener: "Callback error: " and the error text mapped to script positions.
void logCallbackError(const binding::CallResult& result);
}  // namespace detail

template <class... Args>
class Event {
public:
  using Callback = std::function<bool(Args...)>;

  struct NativeListener {
    uint32_t id = 0;
    Callback callback;
    bool removed = false;
  };
  struct LuaListener {
    uint32_t id = 0;
    binding::ProtectedFunction function;
    std::vector<binding::Object> arguments;  // passed after the event's own arguments
    bool removed = false;
  };

  Event() = default;
  Event(const Event& other) { copyFrom(other); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Event copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  uint32_t listen(Callback callback) {
    const uint32_t id = nextId++;
    (depth_ > 0 ? pendingNative_ : listeners).push_back({id, std::move(callback)});
    return id;
  }

  // The Lua form: a function and any further values handed to it after the event's arguments.
  uint32_t listenLua(binding::ProtectedFunction function, std::vector<binding::Object> arguments = {}) {
    const uint32_t id = nextId++;
    (depth_ > 0 ? pendingLua_ : luaListeners).push_back({id, std::move(function), std::move(arguments)});
    return id;
  }

  bool remove(uint32_t id) {
    if (removeFrom(listeners, id, true) || removeFrom(pendingNative_, id, false)) return true;
    return removeFrom(luaListeners, id, true) || removeFrom(pendingLua_, id, false);
  }

  bool has(uint32_t id) const {
    return findIn(listeners, id) || findIn(pendingNative_, id) || findIn(luaListeners, id) || findIn(pendingLua_, id);
  }

  bool empty() const {
    return liveCount(listeners) == 0 && pendingNative_.empty() && liveCount(luaListeners) == 0 && pendingLua_.empty();
  }

  void clear() {
    pendingNative_.clear();
    pendingLua_.clear();
    if (depth_ > 0) {
      for (NativeListener& entry : listeners) entry.removed = true;
      for (LuaListener& entry : luaListeners) entry.removed = true;
      dirty_ = true;
      return;
    }
    listeners.clear();
    luaListeners.clear();
  }

  // Drops the Lua listeners whose functions live in the state L (its main thread).
  void releaseLua(lua_State* L) {
    auto inState = [L](const LuaListener& entry) {
      return entry.function.lua() != nullptr && binding::detail::mainState(entry.function.lua()) == L;
    };
    std::erase_if(pendingLua_, inState);
    if (depth_ > 0) {
      for (LuaListener& entry : luaListeners) {
        if (inState(entry)) entry.removed = dirty_ = true;
      }
    } else {
      std::erase_if(luaListeners, inState);
    }
  }

  void invoke(Args... args) { pass(args...); }

  // The same pass as invoke; true, so that one event can stay subscribed to another.
  bool forward(Args... args) {
    pass(args...);
    return true;
  }

  std::vector<NativeListener> listeners;
  std::vector<LuaListener> luaListeners;
  uint8_t invoking = 0;
  uint32_t nextId = 1;

private:
  // Erases at once outside a pass; inside one the entry is only marked, so the walk stays valid.
  // Pending entries are never walked and can always be erased.
  template <class List>
  bool removeFrom(List& list, uint32_t id, bool walked) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->id != id || it->removed) continue;
      if (walked && depth_ > 0) {
        it->removed = true;
        dirty_ = true;
      } else {
        list.erase(it);
      }
      return true;
    }
    return false;
  }
  template <class List>
  static bool findIn(const List& list, uint32_t id) {
    for (const auto& entry : list) {
      if (entry.id == id && !entry.removed) return true;
    }
    return false;
  }
  template <class List>
  static size_t liveCount(const List& list) {
    size_t count = 0;
    for (const auto& entry : list) count += entry.removed ? 0 : 1;
    return count;
  }

  void copyFrom(const Event& other) {
    for (const auto* list : {&other.listeners, &other.pendingNative_}) {
      for (const NativeListener& entry : *list) {
        if (!entry.removed) listeners.push_back({entry.id, entry.callback});
      }
    }
    for (const auto* list : {&other.luaListeners, &other.pendingLua_}) {
      for (const LuaListener& entry : *list) {
        if (!entry.removed) luaListeners.push_back({entry.id, entry.function, entry.arguments});
      }
    }
    invoking = other.invoking;
    nextId = other.nextId;
  }

  void pass(Args&... args) {
    struct Scope {
      Event& event;
      explicit Scope(Event& e) : event(e) {
        ++event.depth_;
        event.invoking = 1;
      }
      ~Scope() {
        if (--event.depth_ == 0) {
          event.invoking = 0;
          event.tidy();
        }
      }
    } scope(*this);

    // Indices, not iterators: a listener may append to the lists (pending entries live apart,
    // but a nested pass may tidy nothing while we are inside, so the entries stay in place).
    for (size_t i = 0; i < listeners.size(); ++i) {
      if (listeners[i].removed) continue;
      if (!listeners[i].callback(args...)) {
        listeners[i].removed = true;
        dirty_ = true;
      }
    }
    for (size_t i = 0; i < luaListeners.size(); ++i) {
      if (luaListeners[i].removed) continue;
      const LuaListener& entry = luaListeners[i];
      binding::CallResult result = entry.function.call(luaArgument<Args>(args)..., binding::Variadic{entry.arguments});
      bool keep = true;
      if (!result.valid()) {
        detail::logCallbackError(result);
        keep = false;
      } else if (result.count() > 0) {
        keep = lua_toboolean(result.lua(), result.index(0)) != 0;
      }
      if (!keep) {
        luaListeners[i].removed = true;
        dirty_ = true;
      }
    }
  }

  // Lua listeners see engine objects passed by reference as those objects and get copies of
  // everything passed by value or by constant reference.
  template <class A, class V>
  static decltype(auto) luaArgument(V& value) {
    if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) {
      return &value;  // a pointer reaches Lua as a reference to the object
    } else {
      return std::remove_cvref_t<A>(value);
    }
  }

  void tidy() {
    if (dirty_) {
      std::erase_if(listeners, [](const NativeListener& entry) { return entry.removed; });
      std::erase_if(luaListeners, [](const LuaListener& entry) { return entry.removed; });
      dirty_ = false;
    }
    for (NativeListener& entry : pendingNative_) {
      if (!entry.removed) listeners.push_back(std::move(entry));
    }
    for (LuaListener& entry : pendingLua_) {
      if (!entry.removed) luaListeners.push_back(std::move(entry));
    }
    pendingNative_.clear();
    pendingLua_.clear();
  }

  std::vector<NativeListener> pendingNative_;
  std::vector<LuaListener> pendingLua_;
  uint32_t depth_ = 0;
  bool dirty_ = false;
};
}  // namespace torvo
