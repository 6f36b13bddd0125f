/*
 * Lets Lua scripts build an EntityLayer, fill it, switch its indicators and query it. Adding it
 * through EntityLayerManager gives it its render layers. The drawing methods are not bound, so
 * scripts cannot call them.
 */
#include "binding/Binding.h"
#include "core/Entity.h"
#include "scripting/LuaApi.h"
#include "system/entities/EntityLayer.h"

namespace torvo {

void lua_expose_usertypes_EntityLayer(binding::StateView state) {
  state.usertype<EntityLayer>("EntityLayer")
      .factory([](uint16_t layer, Vector size, int32_t cellSize) { return std::make_unique<EntityLayer>(layer, size, cellSize); })
      .field("layer", &EntityLayer::layer)
      .field("spatialHash", &EntityLayer::spatialHash)
      .field("showDispenserIndicators", &EntityLayer::showDispenserIndicators)
      .field("showFluidIndicators", &EntityLayer::showFluidIndicators)
      .fn("add", &EntityLayer::add)
      .fn("remove", &EntityLayer::remove)
      .fn("update", &EntityLayer::update)
      .fn("clear", &EntityLayer::clear)
      .fn("queryForNonPlayer", &EntityLayer::queryForNonPlayer);
  // EntityLayerManager is a namespace with no object behind it, so Lua gets a table of two
  // functions.
  state.table("EntityLayerManager")
      .fn("add", [](EntityLayer& layer) { EntityLayerManager::add(layer); })
      .fn("clear", [] { EntityLayerManager::clear(); });
}

}  // namespace torvo
