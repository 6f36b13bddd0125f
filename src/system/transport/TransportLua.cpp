// The Lua API of conveyors and pipes: the component kinds, the grid (TransportSystem), its cells
// and definitions, and the item and fluid logics that run over it.

#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/transport/TransportComponentsLua.h"
#include "scripting/LuaApi.h"
#include "system/transport/FluidTransportLogic.h"
#include "system/transport/ItemTransportLogic.h"
#include "system/transport/TransportSystem.h"

#include <memory>

namespace torvo {

namespace {

// Registers C++ types under names that scripts look up at run time, so changing a string here
// breaks scripts without a build error. lua_expose_usertypes_Transport is the entry: it passes one
// state through exposeTransportComponents, exposeCells and exposeFluidLogic, and binds the grid
// and the item logic itself. A script makes a grid first, hands it to the item or fluid logic, and
// changes cells through the grid's methods, since the cell fields are bound readonly.
void exposeCells(binding::StateView state) {
  state.enumeration("TransportTileType", {{"None", TransportTileType::None},
                                          {"Tube", TransportTileType::Tube},
                                          {"Bypass", TransportTileType::Bypass},
                                          {"BypassOutput", TransportTileType::BypassOutput},
                                          {"Pipe", TransportTileType::Pipe},
                                          {"LargePipe", TransportTileType::LargePipe},
                                          {"PipeBypass", TransportTileType::PipeBypass},
                                          {"LargePipeBypass", TransportTileType::LargePipeBypass},
                                          {"Splitter", TransportTileType::Splitter},
                                          {"Porter", TransportTileType::Porter},
                                          {"FluidSource", TransportTileType::FluidSource},
                                          {"FluidSink", TransportTileType::FluidSink}});
  // recompute ORs Into and From into a cell's connects as bits. A straight tube linked at both
  // ends carries both, while a tube fed only from the side gets no From.
  state.enumeration("TransportConnection", {{"None", TransportConnection::None},
                                            {"Into", TransportConnection::Into},
                                            {"From", TransportConnection::From},
                                            {"Both", TransportConnection::Both}});

  // The predicates here judge the definition's own type. A cell carries a separate type, so
  // questions about a placed cell belong to the cell's predicates. get has no self argument: a
  // script calls it on the type, as in TransportTileData.get(3), with an index from 0 to 255. Its
  // written return type keeps the reference; without it the lambda would return a copy of the
  // definition, frames included.
  state.usertype<TransportTileData>("TransportTileData")
      .constructors<TransportTileData()>()
      .readonly("entityID", &TransportTileData::entityID)
      .readonly("type", &TransportTileData::type)
      .readonly("texture", &TransportTileData::texture)
      .readonly("material", &TransportTileData::material)
      .readonly("groupId", &TransportTileData::groupId)
      .readonly("frames", &TransportTileData::frames)
      .readonly("speed", &TransportTileData::speed)
      .readonly("mapColor", &TransportTileData::mapColor)
      .fn("getPreview", &TransportTileData::getPreview)
      .fn("isTube", [](const TransportTileData& d) { return transport::isTube(d.type); })
      .fn("isRendered", [](const TransportTileData& d) { return transport::isRendered(d.type); })
      .fn("isPipeSimple", [](const TransportTileData& d) { return transport::isPipeSimple(d.type); })
      .fn("isPipeBypass", [](const TransportTileData& d) { return transport::isPipeBypass(d.type); })
      .fn("isPipe", [](const TransportTileData& d) { return transport::isPipe(d.type); })
      .fn("isFluidNetwork", [](const TransportTileData& d) { return transport::isFluidNetwork(d.type); })
      .fn("isDisplacable", [](const TransportTileData& d) { return transport::isDisplacable(d.type); })
      .fn("get", [](uint8_t index) -> const TransportTileData& { return TransportTileData::get(index); });

  // reach and hasOverflow are methods in C++ but properties here, so a script reads cell.reach
  // without a call, whereas isTube and its like are called. frame can hold RecomputeFrame until
  // recompute has run on the cell, and connects is filled in that same pass, so neither is
  // dependable right after an edit.
  state.usertype<TransportTile>("TransportTile")
      .constructors<TransportTile()>()
      .readonly("id", &TransportTile::id)
      .readonly("direction", &TransportTile::direction)
      .readonly("frame", &TransportTile::frame)
      .readonly("connects", &TransportTile::connects)
      .readonly("type", &TransportTile::type)
      .readonly("reach", [](const TransportTile& t) { return t.reach(); })
      .readonly("hasOverflow", [](const TransportTile& t) { return t.hasOverflow(); })
      .fn("isTube", &TransportTile::isTube)
      .fn("isRendered", &TransportTile::isRendered)
      .fn("isPipeSimple", &TransportTile::isPipeSimple)
      .fn("isPipeBypass", &TransportTile::isPipeBypass)
      .fn("isPipe", &TransportTile::isPipe)
      .fn("isFluidNetwork", &TransportTile::isFluidNetwork)
      .fn("isEmpty", &TransportTile::isEmpty)
      .fn("isDisplacable", &TransportTile::isDisplacable)
      .fn("data", [](const TransportTile& t) -> const TransportTileData& { return t.data(); });
}

void exposeFluidLogic(binding::StateView state) {
  // No constructor or factory is bound, so a script can read such a result but not make one.
  state.usertype<ConnectedPipeBypassResult>("ConnectedPipeBypassResult")
      .readonly("tile", [](const ConnectedPipeBypassResult& r) { return r.tile; })
      .readonly("position", &ConnectedPipeBypassResult::position)
      .readonly("reach", &ConnectedPipeBypassResult::reach);
  // onUpdate is readonly: a script can use the event but not put another in its place. The grid
  // arrives as a shared_ptr and is moved on, which passes the reference along without counting it
  // again.
  state.usertype<FluidTransportLogic>("FluidTransportLogic")
      .factory([](std::shared_ptr<TransportSystem> grid) { return std::make_shared<FluidTransportLogic>(std::move(grid)); })
      .fn("initialize", &FluidTransportLogic::initialize)
      .fn("addSource", &FluidTransportLogic::addSource)
      .fn("addSink", &FluidTransportLogic::addSink)
      .fn("addSourceOutputs", &FluidTransportLogic::addSourceOutputs)
      .fn("addSinkInputs", &FluidTransportLogic::addSinkInputs)
      .fn("removeSource", &FluidTransportLogic::removeSource)
      .fn("removeSink", &FluidTransportLogic::removeSink)
      .fn("removeSourceOutputs", &FluidTransportLogic::removeSourceOutputs)
      .fn("removeSinkInputs", &FluidTransportLogic::removeSinkInputs)
      .fn("evaulatePipeChanges", &FluidTransportLogic::evaulatePipeChanges)
      .fn("canPlaceTile", [](const FluidTransportLogic& l, TileVector p, uint8_t direction, FluidType fluid) {
        // The position comes first here but last in getConnectedPipeBypass; both take the logic as
        // const, so they serve as plain queries.
        return l.canPlaceTile(p, direction, fluid);
      })
      .fn("getConnectedPipeBypass", [](const FluidTransportLogic& l, TransportTileType type, uint8_t direction, TileVector p) {
        return l.getConnectedPipeBypass(type, direction, p);
      })
      .fn("updateFixed", &FluidTransportLogic::updateFixed)
      .readonly("onUpdate", &FluidTransportLogic::onUpdate)
      .fn("serialize", &FluidTransportLogic::serialize)
      .fn("deserialize", &FluidTransportLogic::deserialize);
}

}  // namespace

void lua_expose_usertypes_Transport(binding::StateView state) {
  exposeTransportComponents(state);
  exposeCells(state);

  // The grid is made as a shared_ptr because the factories of both logics take one. Among the
  // factory's arguments layer stands between underlayDepth and tileDepth, and all four are
  // uint16_t, so swapped values go unnoticed. set, setType, setReach and rotate return nothing to
  // the script. get returns a copy, since a lambda without a written return type drops the
  // reference: a cell kept by a script does not follow later edits and has to be fetched again.
  state.usertype<TransportSystem>("TransportSystem")
      .factory([](TileVector size, uint16_t tunnelDepth, uint16_t underlayDepth, uint16_t layer, uint16_t tileDepth) {
        return std::make_shared<TransportSystem>(size, tunnelDepth, underlayDepth, layer, tileDepth);
      })
      .readonly("width", &TransportSystem::width)
      .readonly("height", &TransportSystem::height)
      .fn("initialize", &TransportSystem::initialize)
      .fn("set", [](TransportSystem& g, TileVector p, uint8_t id, uint8_t direction) { g.set(p, id, direction); })
      .fn("setType", [](TransportSystem& g, TileVector p, TransportTileType type) { g.setType(p, type); })
      .fn("setReach", [](TransportSystem& g, TileVector p, uint8_t reach) { g.setReach(p, reach); })
      .fn("rotate", [](TransportSystem& g, TileVector p, uint8_t direction) { g.rotate(p, direction); })
      .fn("get", [](const TransportSystem& g, TileVector p) { return g.get(p); })
      .fn("getAtIndex", [](const TransportSystem& g, uint32_t index) { return g.getAtIndex(index); })
      .fn("isValid", [](const TransportSystem& g, TileVector p) { return g.isValid(p); })
      .fn("isEmpty", [](const TransportSystem& g, TileVector p) { return g.isEmpty(p); })
      .fn("serialize", &TransportSystem::serialize)
      .fn("deserialize", &TransportSystem::deserialize)
      .fn("cleanup", &TransportSystem::cleanup);

  // moveItem takes the target first and the source second. Scripts address items by cell and get
  // no record index, which would go stale as soon as a removal moves the last record into the gap.
  // placeItem, moveItem and removeItem report a refusal only by returning false, so the script has
  // to check the result. The logic holds its own shared_ptr to the grid, which therefore stays
  // alive after the script drops its reference.
  state.usertype<ItemTransportLogic>("ItemTransportLogic")
      .factory([](std::shared_ptr<TransportSystem> grid) { return std::make_shared<ItemTransportLogic>(std::move(grid)); })
      .fn("initialize", &ItemTransportLogic::initialize)
      .fn("placeItem", [](ItemTransportLogic& l, TileVector cell, uint32_t item) { return l.placeItem(cell, item); })
      .fn("moveItem", [](ItemTransportLogic& l, TileVector to, TileVector from) { return l.moveItem(to, from); })
      .fn("removeItem", [](ItemTransportLogic& l, TileVector cell) { return l.removeItem(cell); })
      .fn("canPlaceItem", [](const ItemTransportLogic& l, TileVector cell) { return l.canPlaceItem(cell); })
      .fn("getItem", [](const ItemTransportLogic& l, TileVector cell) { return l.getItem(cell); })
      .fn("getReadyItem", [](const ItemTransportLogic& l, TileVector cell) { return l.getReadyItem(cell); })
      .fn("addCollector", &ItemTransportLogic::addCollector)
      .fn("removeCollector", &ItemTransportLogic::removeCollector)
      .fn("setCollectorState", &ItemTransportLogic::setCollectorState)
      .fn("updateFixed", &ItemTransportLogic::updateFixed)
      .readonly("onUpdateTransport", &ItemTransportLogic::onUpdateTransport)
      .fn("serialize", &ItemTransportLogic::serialize)
      .fn("deserialize", &ItemTransportLogic::deserialize);

  // Comes after TransportSystem, which the fluid factory takes as its argument.
  exposeFluidLogic(state);
}

}  // namespace torvo
