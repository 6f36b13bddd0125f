/*
 * Registers RealmMap with the script state, so that scripts can create a map, show, move and zoom
 * it, report world changes to it, and save or load it. The factory hands each new map over in a
 * unique_ptr. Names bind either straight to member functions or, for plain fields and for calls
 * that take transport lines, to small lambdas that adapt the arguments.
 */
#include "base/stream/DataStream.h"
#include "binding/Binding.h"
#include "core/Entity.h"
#include "core/world/TileMap.h"
#include "scripting/LuaApi.h"
#include "system/lighting/LightingLayer.h"
#include "system/realm/RealmMap.h"
#include "system/transport/TransportSystem.h"

namespace torvo {

// The transport argument of the tile functions may be nil for a world without transport lines.
void lua_expose_usertypes_RealmMap(binding::StateView state) {
  // Position and scale get a getter and a setter each, while renderTrue is a setter called with a
  // boolean and has no getter here.
  state.usertype<RealmMap>("RealmMap")
      .factory([](TileVector size) { return std::make_unique<RealmMap>(size); })
      .fn("initialize", &RealmMap::initialize)
      .fn("destroy", &RealmMap::destroy)
      .fn("isVisible", &RealmMap::isVisible)
      .fn("setVisible", &RealmMap::setVisible)
      .fn("renderTrue", [](RealmMap& map, bool value) { map.renderTrue = value; })
      .fn("getPosition", [](const RealmMap& map) { return map.position; })
      .fn("setPosition", [](RealmMap& map, Vector position) { map.position = position; })
      .fn("getScale", [](const RealmMap& map) { return map.scale; })
      .fn("setScale", [](RealmMap& map, float scale) { map.scale = scale; })
      .fn("moveFullscreen", &RealmMap::moveFullscreen)
      .fn("center", &RealmMap::center)
      .fn("zoomOnPosition", &RealmMap::zoomOnPosition)
      .fn("getTilePositionAt", &RealmMap::getTilePositionAt)
      .fn("addVisibleArea", &RealmMap::addVisibleArea)
      .fn("update", &RealmMap::update)
      .fn("handleTileChanges",
          [](RealmMap& map, const TileMap& foreground, const TileMap& background, const TransportSystem* transport) {
            // Scripts hold a TransportSystem, but the map takes the TransportTiles interface: the
            // pointer converts in this call, and null stays null through the conversion.
            map.handleTileChanges(foreground, background, transport);
          })
      .fn("handleEntityPlaced", &RealmMap::handleEntityPlaced)
      .fn("handleEntityRemoved",
          [](RealmMap& map, TileRect area, const TileMap& foreground, const TileMap& background,
             const TransportSystem* transport) { map.handleEntityRemoved(area, foreground, background, transport); })
      .fn("initializeTrueMemory",
          [](RealmMap& map, const TileMap& foreground, const TileMap& background, const TransportSystem* transport,
             bool seen) { map.initializeTrueMemory(foreground, background, transport, seen); })
      .fn("serialize", &RealmMap::serialize)
      .fn("deserialize", &RealmMap::deserialize);
}

}  // namespace torvo
