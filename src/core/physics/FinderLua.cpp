// The Lua faces of the entity finder and of targeting (utils.getTargeted).

#include "core/Entity.h"
#include "core/physics/EntityFinder.h"
#include "core/physics/Targeting.h"
#include "scripting/LuaApi.h"

namespace torvo {

void lua_expose_usertypes_EntityFinder(binding::StateView state) {
  // The getNearest lambda has a deduced return type, so it returns a copy of the ids; later add
  // and remove calls do not change a list that a script already holds.
  state.usertype<EntityFinder>("EntityFinder")
      .constructors<EntityFinder(Vector, int32_t)>()
      .readonly("width", &EntityFinder::width)
      .readonly("height", &EntityFinder::height)
      .fn("add", &EntityFinder::add)
      .fn("remove", &EntityFinder::remove)
      .fn("getNearest", [](const EntityFinder& finder, const Vector& position) { return finder.getNearest(position); });
  // Takes a plain id list, so the result of getNearest can be passed on directly.
  state.table("utils").fn("getTargeted", [](const std::vector<uint32_t>& ids, const Vector& point) {
    return getTargeted(ids, point);
  });
}

}  // namespace torvo
