#include "base/math/Geometry.h"
#include "scripting/LuaApi.h"

namespace torvo {

// The table `collision`. Its forms over shapes, transform components and entities (check,
// contains, getCollidingTiles) are added by those areas when they exist; the geometry under them
// is collision:: in base/Geometry.h.
void lua_expose_usertypes_Collision(binding::StateView state) {
  state.table("collision").fn("getVertices", &collision::getVertices);  // a list of four Vectors
}

}  // namespace torvo
