// The Lua face of the physics world.

#include "base/time/Time.h"
#include "core/Entity.h"
#include "core/physics/PhysicsWorld.h"
#include "core/world/TileMap.h"
#include "scripting/LuaApi.h"

namespace torvo {

// The size is read-only because the spatial hash is built from it in the constructor, while
// gravity is read afresh in the step and can be changed at any time. The frame time given to
// updateFixed is ignored, so a script that has to catch up must call it several times.
// drawDeferred accepts the call and does nothing.
void lua_expose_usertypes_PhysicsWorld(binding::StateView state) {
  state.usertype<PhysicsWorld>("PhysicsWorld")
      .constructors<PhysicsWorld(Vector, Vector)>()
      .field("gravity", &PhysicsWorld::gravity)
      .readonly("size", &PhysicsWorld::size)
      .fn("add", &PhysicsWorld::add)
      .fn("remove", &PhysicsWorld::remove)
      // One step whatever the frame time says.
      .fn("updateFixed", [](PhysicsWorld& world, const FrameTime&) { world.updateFixed(); },
          [](PhysicsWorld& world) { world.updateFixed(); })
      .fn("wakeNearby", binding::resolve<void(const Entity&)>(&PhysicsWorld::wakeNearby),
          binding::resolve<void(const Rect&)>(&PhysicsWorld::wakeNearby))
      .fn("setTileMap", [](PhysicsWorld& world, TileMap& map) { world.setTileMap(&map); })
      .fn("isOnlyOnPassthrough", &PhysicsWorld::isOnlyOnPassthrough)
      .fn("calculateJumpHeight", &PhysicsWorld::calculateJumpHeight)
      .fn("drawDeferred", [](PhysicsWorld&) {});
}

}  // namespace torvo
