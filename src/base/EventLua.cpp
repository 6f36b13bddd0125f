#include "base/Event.h"
#include "base/HashedString.h"
#include "base/Time.h"
#include "core/Entity.h"
#include "core/creature/Stat.h"
#include "scripting/LuaApi.h"

#include <string>

namespace torvo {

namespace {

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

}  // namespace

// The event types whose argument types exist; the others join with their types.
void lua_expose_usertypes_Event(binding::StateView state) {
  registerEvent<>(state, "EventEmpty");
  registerEvent<Entity&>(state, "EventEntity");
  registerEvent<std::string>(state, "EventString");
  registerEvent<HashedString>(state, "EventHashedString");
  registerEvent<binding::Object>(state, "EventUi");
  registerEvent<binding::Object, const std::string&>(state, "EventUiUnicode");
  registerEvent<binding::Object, uint64_t>(state, "EventUiIndex");
  registerEvent<uint64_t>(state, "EventIndex");
  registerEvent<FrameTime>(state, "EventUpdate");
  registerEvent<int, int>(state, "EventTime");
  registerEvent<Stat&, float, float>(state, "EventStatChange");
}

}  // namespace torvo
