/*
 * Binds LightingLayer and the ExploredState values for Lua scripts. Scripts build a layer from two
 * tile maps, initialize it, then drive update, add and remove themselves.
 */
#include "base/stream/DataStream.h"
#include "binding/Binding.h"
#include "core/Entity.h"
#include "core/world/TileMap.h"
#include "scripting/LuaApi.h"
#include "system/lighting/LightingLayer.h"

namespace torvo {

void lua_expose_usertypes_LightingLayer(binding::StateView state) {
  // The values are bits: a wall that has been seen reads as 3, which equals none of these names,
  // so scripts have to test bits rather than compare.
  state.enumeration("ExploredState", {{"Unexplored", ExploredState::Unexplored},
                                      {"Obstructed", ExploredState::Obstructed},
                                      {"Explored", ExploredState::Explored}});
  state.usertype<LightingLayer>("LightingLayer")
      .factory([](uint16_t layer, TileMap& foreground, TileMap& background) {
        // The layer keeps references to both maps, so they must stay alive as long as the object
        // made here.
        return std::make_unique<LightingLayer>(layer, foreground, background);
      })
      .field("layer", &LightingLayer::layer)
      .field("origin", &LightingLayer::origin)
      .field("ambient", &LightingLayer::ambient)
      .field("ambientColor", &LightingLayer::ambientColor)
      .field("ambientCuttoff", &LightingLayer::ambientCuttoff)
      .fn("initialize", &LightingLayer::initialize)
      .fn("initializeExplored", &LightingLayer::initializeExplored)
      .fn("update", &LightingLayer::update)
      .fn("add", &LightingLayer::add)
      .fn("remove", &LightingLayer::remove)
      .fn("getExplorationState", &LightingLayer::getExplorationState)
      .fn("enable", &LightingLayer::enable)
      .fn("disable", &LightingLayer::disable)
      .fn("setEnabled", &LightingLayer::setEnabled)
      .fn("isEnabled", &LightingLayer::isEnabled)
      .fn("serialize", &LightingLayer::serialize)
      .fn("deserialize", &LightingLayer::deserialize);
}

}  // namespace torvo
