/*
 * Gives Lua one usertype per Event argument list through registerEvent. The template arguments
 * select the C++ type and so fix what invoke takes; the string is the name scripts see.
 */
#include "base/Event.h"
#include "base/EventLua.h"
#include "base/HashedString.h"
#include "base/time/Time.h"
#include "core/Entity.h"
#include "core/creature/Stat.h"
#include "core/input/InputAction.h"
#include "core/render/PhysicsComponent.h"
#include "scripting/LuaApi.h"

#include <string>

namespace torvo {

// The event types whose argument types exist; the others join with their types.
void lua_expose_usertypes_Event(binding::StateView state) {
  registerEvent<>(state, "EventEmpty");
  registerEvent<Entity&>(state, "EventEntity");
  registerEvent<std::string>(state, "EventString");
  registerEvent<HashedString>(state, "EventHashedString");
  registerEvent<binding::Object>(state, "EventUi");
  // The const reference is part of the type: Event<binding::Object, std::string> would be a
  // different type, which this line does not cover. Match the C++ event's argument list exactly.
  registerEvent<binding::Object, const std::string&>(state, "EventUiUnicode");
  registerEvent<binding::Object, uint64_t>(state, "EventUiIndex");
  registerEvent<uint64_t>(state, "EventIndex");
  registerEvent<FrameTime>(state, "EventUpdate");
  registerEvent<int, int>(state, "EventTime");
  registerEvent<Entity&, PhysicsCollision&>(state, "EventCollision");
  registerEvent<std::shared_ptr<InputAction>>(state, "EventInput");
  registerEvent<Stat&, float, float>(state, "EventStatChange");
}

}  // namespace torvo
