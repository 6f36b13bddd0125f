/*
 * Looks a field up on the value toLua returns; clone's kind mismatch ends in BadCast.
 */
#include "core/Component.h"

#include "base/Errors.h"
#include "scripting/Sol.h"

namespace torvo {

binding::Object Component::luaField(lua_State* L, const char* name) {
  return detail::fieldOf(toLua(L), name);
}

void throwWrongKind() {
  throw BadCast();
}

}  // namespace torvo
