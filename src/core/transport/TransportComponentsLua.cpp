// The Lua faces of the transport and fluid components, their enums and their prefab readers
// (Entity:addTransport, addCollector, addFluidSink, ...).

#include "core/transport/TransportComponentsLua.h"

#include "base/stream/DataStream.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/render/RenderComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/transport/TransportTile.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Pushes table[key]; the caller pops it.
void pushKey(const binding::Table& table, const char* key) {
  // The table goes on the stack first, then the value above it. Removing index -2 takes out the
  // table from beneath, so the net effect is one pushed value, nil when the key is absent.
  lua_State* L = table.lua();
  table.push(L);
  lua_getfield(L, -1, key);
  lua_remove(L, -2);
}

// A plain key: read as a number whatever it holds (a numeric string gives its number, anything
// else 0), rounded to the nearest integer with halves away from zero.
int64_t plain(const binding::Table& table, const char* key) {
  // An invalid table, as when a script passes none, has no Lua state to read from, so the check
  // must come before table.lua().
  if (!table.valid()) return 0;
  lua_State* L = table.lua();
  pushKey(table, key);
  // lua_tonumber gives 0 for nil, so a missing key and an explicit 0 look the same to the caller.
  // Use optional() where the difference matters. Rounding turns 2.5 into 3 and -2.5 into -3.
  const double value = std::round(lua_tonumber(L, -1));
  lua_pop(L, 1);
  // Converting a double outside the int64_t range is undefined behaviour, and the limit of about
  // 9.22e18 lies just above this bound. NaN and infinities fail the isfinite test and give 0 as
  // well.
  return std::isfinite(value) && std::abs(value) < 9.0e18 ? static_cast<int64_t>(value) : 0;
}

// An optional key: the rounded number when the key holds a number, else the fallback. For an
// enum (`whole`), a number with a fraction gives 0.
template <class T>
T optional(const binding::Table& table, const char* key, T fallback, bool whole = false) {
  // Absence and a wrong type both give the fallback, so callers pass the component's own default
  // and a script overrides only the keys it sets.
  if (!table.valid()) return fallback;
  lua_State* L = table.lua();
  pushKey(table, key);
  // lua_type does not coerce, unlike lua_isnumber: the string "5" gives the fallback here, whereas
  // plain() reads it as 5.
  const bool number = lua_type(L, -1) == LUA_TNUMBER;
  const double value = number ? lua_tonumber(L, -1) : 0.0;
  lua_pop(L, 1);
  if (!number) return fallback;
  // A fractional enum value is neither rounded nor replaced by the fallback: with a fallback of
  // 255, a value of 1.5 gives 0.
  if (whole && value != std::floor(value)) return T{};
  const double rounded = std::round(value);
  // The step through int64_t keeps the narrowing defined for negative and large numbers: it wraps
  // modulo the target's width, so for uint8_t 300 becomes 44 and -1 becomes 255. No range error is
  // reported.
  return std::isfinite(rounded) && std::abs(rounded) < 9.0e18 ? static_cast<T>(static_cast<int64_t>(rounded)) : T{};
}

// Accepts real booleans only. Lua treats 0 and "false" as true, so the type test keeps such values
// from switching a flag on; they give the fallback.
bool flag(const binding::Table& table, const char* key, bool fallback) {
  if (!table.valid()) return fallback;
  lua_State* L = table.lua();
  pushKey(table, key);
  // Both the type and the value must be taken before the pop, since index -1 names another slot
  // afterwards.
  const bool isBool = lua_type(L, -1) == LUA_TBOOLEAN;
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return isBool ? value : fallback;
}

// The port list under `key` into `ports`; its length becomes `count`. A list of more than four
// ports or with an element that is no FluidIO raises a Lua error naming the reader.
void readPorts(const binding::Table& table, const char* key, FluidPortArray& ports, uint8_t& count, const char* reader) {
  // Without a table, or with the key absent, ports and count stay as the caller initialised them,
  // so a component without ports is accepted.
  if (!table.valid()) return;
  lua_State* L = table.lua();
  pushKey(table, key);
  // An absolute index is needed: each element pushed below shifts the relative ones, and the
  // cleanup uses this position to find the old stack height.
  const int list = lua_gettop(L);
  if (lua_isnil(L, list)) {
    lua_pop(L, 1);
    return;
  }
  if (!lua_istable(L, list)) {
    lua_pop(L, 1);
    throw std::runtime_error(std::string(reader) + ": \"" + key + "\" must be a list of FluidIO");
  }
  // Ports are gathered in a local array and handed over only after the whole list has passed, so a
  // throw part way leaves the caller's array and count untouched.
  FluidPortArray read{};
  size_t n = 0;
  auto take = [&](int index) {
    // The test comes before the write, so a fifth element raises the error instead of running past
    // the array.
    if (n >= read.size()) throw std::runtime_error(std::string(reader) + ": more than four ports in \"" + key + "\"");
    // The type must be checked before get() treats the value as a FluidIO. Ports are numbered from
    // 1 in the message by their order of reading, so an element at index 0 is reported as port 1.
    if (!binding::detail::check<FluidIO>(L, index)) {
      throw std::runtime_error(std::string(reader) + ": port " + std::to_string(n + 1) + " of \"" + key + "\" is no FluidIO");
    }
    read[n++] = binding::detail::get<const FluidIO&>(L, index);
  };
  try {
    // Index 0 is tried first, so a list that starts at 0 works as well as the usual Lua list from
    // 1. With {[0]=a, b} the ports are a, then b. A nil here is skipped and does not end the list.
    lua_rawgeti(L, list, 0);
    if (!lua_isnil(L, -1)) take(lua_gettop(L));
    lua_pop(L, 1);
    // The first nil ends the list, so elements behind a hole are not read: {a, nil, b} yields one
    // port.
    for (int i = 1;; ++i) {
      lua_rawgeti(L, list, i);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      take(lua_gettop(L));
      lua_pop(L, 1);
    }
  } catch (...) {
    // take() throws while its element is still on the stack. Cutting back to just below the list
    // drops both, so the stack is balanced before the error travels on.
    lua_settop(L, list - 1);
    throw;
  }
  lua_settop(L, list - 1);
  ports = read;
  // The cast cannot lose anything, because take() keeps n within the array's four entries.
  count = static_cast<uint8_t>(n);
}

// The prefab needs its render component first, since the tile's art comes from there; without one
// this throws. The id stored is the slot in the process-wide tile table, or 0, the empty
// definition, when that table is full.
TransportComponent& addTransport(Entity& entity, binding::Table table) {
  TransportComponent& transport = entity.set(std::make_unique<TransportComponent>());
  const auto* render = entity.find<RenderComponent>();
  if (render == nullptr) throw std::out_of_range("phmap at(): lookup non-existent key");
  transport.id = TransportTileData::add(entity, *render, table);
  return transport;
}

BypassComponent& addBypass(Entity& entity, binding::Table table) {
  auto bypass = std::make_unique<BypassComponent>();
  // Both keys are read leniently, so a missing one gives 0 and a numeric string counts. The casts
  // keep the low bits only: a reach of 260 is stored as 4.
  bypass->reach = static_cast<uint8_t>(plain(table, "reach"));
  bypass->travelTime = static_cast<uint16_t>(plain(table, "travelTime"));
  return entity.set(std::move(bypass));
}

CollectorComponent& addCollector(Entity& entity, binding::Table table) {
  auto collector = std::make_unique<CollectorComponent>();
  collector->reach = optional<uint8_t>(table, "reach", collector->reach);
  collector->range = optional<uint8_t>(table, "range", collector->range);
  // Direction is a set of bits, so a fraction has no sensible rounding and gives 0, no bits.
  // Leaving the key out keeps the default of 255, all directions.
  collector->direction = optional<uint8_t>(table, "direction", collector->direction, true);
  return entity.set(std::move(collector));
}

DispenserComponent& addDispenser(Entity& entity, binding::Table table) {
  auto dispenser = std::make_unique<DispenserComponent>();
  dispenser->frequency = static_cast<uint16_t>(plain(table, "frequency"));
  // The enabled state needs a true boolean, while the frequency above also takes a numeric string.
  // A dispenser stays disabled unless the script says otherwise.
  dispenser->isEnabled = flag(table, "isEnabled", dispenser->isEnabled);
  return entity.set(std::move(dispenser));
}

DistributorComponent& addDistributor(Entity& entity, binding::Table table) {
  auto distributor = std::make_unique<DistributorComponent>();
  distributor->area = optional<uint32_t>(table, "area", distributor->area);
  // The number passes through a signed type and back, so a negative range survives as its two's
  // complement: -1 is stored as 4294967295.
  distributor->range = static_cast<uint32_t>(optional<int32_t>(table, "range", static_cast<int32_t>(distributor->range)));
  distributor->animate = flag(table, "animate", distributor->animate);
  return entity.set(std::move(distributor));
}

DrillComponent& addDrill(Entity& entity, binding::Table table) {
  auto drill = std::make_unique<DrillComponent>();
  drill->speed = static_cast<uint16_t>(plain(table, "speed"));
  drill->range = static_cast<uint8_t>(plain(table, "range"));
  return entity.set(std::move(drill));
}

// The fluid readers check the port list before they replace anything: a refused list leaves the
// entity's component as it was.
FluidSinkComponent& addFluidSink(Entity& entity, binding::Table table) {
  // The component is built apart from the entity and handed over by the last line, after readPorts
  // has had its chance to throw. Keep that order when adding keys.
  auto sink = std::make_unique<FluidSinkComponent>();
  readPorts(table, "inputs", sink->inputs, sink->count, "addFluidSink");
  sink->transferToSource = flag(table, "transferToSource", false);
  return entity.set(std::move(sink));
}

FluidSourceComponent& addFluidSource(Entity& entity, binding::Table table) {
  auto source = std::make_unique<FluidSourceComponent>();
  source->capacity = static_cast<uint16_t>(plain(table, "capacity"));
  // A new source starts empty whatever the table holds; a "quantity" key is not read.
  source->quantity = 0;
  readPorts(table, "outputs", source->outputs, source->count, "addFluidSource");
  return entity.set(std::move(source));
}

WellspringComponent& addWellspring(Entity& entity, binding::Table table) {
  auto wellspring = std::make_unique<WellspringComponent>();
  if (table.valid()) {
    lua_State* L = table.lua();
    pushKey(table, "type");
    const double type = lua_tonumber(L, -1);
    lua_pop(L, 1);
    // Only whole numbers from 0 to 255 reach the cast; fractions, negatives, larger values and NaN
    // give None. A missing key reads as 0 and so becomes the fluid type with value 0, not None by
    // way of this test.
    wellspring->type = type == std::floor(type) && type >= 0 && type < 256 ? static_cast<FluidType>(type) : FluidType::None;
  }
  wellspring->generation = optional<uint16_t>(table, "generation", 0);
  return entity.set(std::move(wellspring));
}

}  // namespace

void exposeTransportComponents(binding::StateView state) {
  state.enumeration("BypassType", {{"Input", BypassType::Input}, {"Output", BypassType::Output}});
  state.enumeration("SplitterPriority", {{"None", SplitterPriority::None},
                                         {"Left", SplitterPriority::Left},
                                         {"Straight", SplitterPriority::Straight},
                                         {"Right", SplitterPriority::Right}});

  componentType<TransportComponent>(state, "TransportComponent")
      .field("id", &TransportComponent::id)
      .meta(binding::Meta::ToString, &printed<TransportComponent>);
  // A conduit fresh from addConduit has partitions at -1, so requiresUnlock answers true until a
  // script assigns another value.
  componentType<ConduitComponent>(state, "ConduitComponent")
      .field("required", &ConduitComponent::required)
      .field("partition", &ConduitComponent::partition)
      .field("partitions", &ConduitComponent::partitions)
      .field("tier", &ConduitComponent::tier)
      .fn("requiresUnlock", &ConduitComponent::requiresUnlock);
  componentType<BypassComponent>(state, "BypassComponent")
      .field("type", &BypassComponent::type)
      .field("activeBypassID", &BypassComponent::activeBypassID)
      .field("connected", &BypassComponent::connected)
      .field("reach", &BypassComponent::reach)
      .field("travelTime", &BypassComponent::travelTime);
  componentType<SplitterComponent>(state, "SplitterComponent")
      .field("nextOutput", &SplitterComponent::nextOutput)
      .field("outputPriority", &SplitterComponent::outputPriority)
      .field("input", &SplitterComponent::input)
      .field("position", &SplitterComponent::position)
      .readonly("outputs", &SplitterComponent::outputs);
  // The tile list, its index, the pending set and the listener id are not exposed. Scripts change
  // tiles through addTile and clearTiles, which leaves the collector in charge of keeping these in
  // step.
  componentType<CollectorComponent>(state, "CollectorComponent")
      .field("reach", &CollectorComponent::reach)
      .field("range", &CollectorComponent::range)
      .field("direction", &CollectorComponent::direction)
      .field("visualize", &CollectorComponent::visualize)
      .fn("addTile", [](CollectorComponent& c, TileVector position, uint8_t side) { c.addTile(position, side); })
      .fn("clearTiles", &CollectorComponent::clearTiles)
      .fn("hasTile", [](const CollectorComponent& c, TileVector position) { return c.hasTile(position); })
      .meta(binding::Meta::ToString, &printed<CollectorComponent>);
  componentType<DispenserComponent>(state, "DispenserComponent")
      .field("timer", &DispenserComponent::timer)
      .field("position", &DispenserComponent::position)
      .field("isEnabled", &DispenserComponent::isEnabled)
      .field("frequency", &DispenserComponent::frequency)
      .field("showIndicator", &DispenserComponent::showIndicator);
  componentType<DistributorComponent>(state, "DistributorComponent")
      .field("network", &DistributorComponent::network)
      .readonly("distributors", &DistributorComponent::distributors)
      .field("area", &DistributorComponent::area)
      .field("range", &DistributorComponent::range)
      .field("animate", &DistributorComponent::animate)
      .meta(binding::Meta::ToString, &printed<DistributorComponent>);
  componentType<DrillComponent>(state, "DrillComponent")
      .field("speed", &DrillComponent::speed)
      .field("range", &DrillComponent::range);

  // These are the values that readPorts accepts in "inputs" and "outputs"; each is copied into the
  // component's port array.
  state.usertype<FluidIO>("FluidIO")
      .constructors<FluidIO(), FluidIO(FluidType, TileDirection, uint16_t)>()
      .field("position", &FluidIO::position)
      .field("type", &FluidIO::type)
      .field("direction", &FluidIO::direction)
      .field("quantity", &FluidIO::quantity)
      .field("capacity", &FluidIO::capacity)
      .readonly("demand", &FluidIO::demand)
      .meta(binding::Meta::ToString, &printed<FluidIO>);
  // The port array and its count are read-only here because they belong together: the count tells
  // how many of the four entries were filled by addFluidSink.
  componentType<FluidSinkComponent>(state, "FluidSinkComponent")
      .readonly("inputs", &FluidSinkComponent::inputs)
      .readonly("count", &FluidSinkComponent::count)
      .readonly("onQuantityChanged", &FluidSinkComponent::onQuantityChanged)
      .field("transferToSource", &FluidSinkComponent::transferToSource)
      .field("showIndicator", &FluidSinkComponent::showIndicator)
      .fn("get", &FluidSinkComponent::get)
      .fn("setQuantity", &FluidSinkComponent::setQuantity)
      .fn("serialize", &FluidSinkComponent::serialize)
      .fn("deserialize", &FluidSinkComponent::deserialize)
      .meta(binding::Meta::ToString, &printed<FluidSinkComponent>);
  // setQuantity is overloaded, so each signature must be picked by resolve before its address can
  // be taken. Scripts choose by arguments: two for the form with an int32_t first, one for the
  // other.
  componentType<FluidSourceComponent>(state, "FluidSourceComponent")
      .field("quantity", &FluidSourceComponent::quantity)
      .field("capacity", &FluidSourceComponent::capacity)
      .readonly("demand", &FluidSourceComponent::demand)
      .readonly("outputs", &FluidSourceComponent::outputs)
      .readonly("count", &FluidSourceComponent::count)
      .readonly("onQuantityChanged", &FluidSourceComponent::onQuantityChanged)
      .field("showIndicator", &FluidSourceComponent::showIndicator)
      .fn("get", &FluidSourceComponent::get)
      .fn("setQuantity", binding::resolve<void(int32_t, uint16_t)>(&FluidSourceComponent::setQuantity),
          binding::resolve<void(uint16_t)>(&FluidSourceComponent::setQuantity))
      .meta(binding::Meta::ToString, &printed<FluidSourceComponent>);
  componentType<WellspringComponent>(state, "WellspringComponent")
      .field("extractor", &WellspringComponent::extractor)
      .field("generation", &WellspringComponent::generation)
      .field("type", &WellspringComponent::type)
      .meta(binding::Meta::ToString, &printed<WellspringComponent>);

  // The add functions that take a table are the readers above. Conduits and splitters take none:
  // they start from their defaults, and scripts set the exposed fields on the returned component.
  state.usertype<Entity>()
      .fn("getTransport", [](Entity& e) -> TransportComponent& { return e.get<TransportComponent>(); })
      .fn("getConduit", [](Entity& e) -> ConduitComponent& { return e.get<ConduitComponent>(); })
      .fn("getBypass", [](Entity& e) -> BypassComponent& { return e.get<BypassComponent>(); })
      .fn("getSplitter", [](Entity& e) -> SplitterComponent& { return e.get<SplitterComponent>(); })
      .fn("getCollector", [](Entity& e) -> CollectorComponent& { return e.get<CollectorComponent>(); })
      .fn("getDispenser", [](Entity& e) -> DispenserComponent& { return e.get<DispenserComponent>(); })
      .fn("getDistributor", [](Entity& e) -> DistributorComponent& { return e.get<DistributorComponent>(); })
      .fn("getDrill", [](Entity& e) -> DrillComponent& { return e.get<DrillComponent>(); })
      .fn("getFluidSink", [](Entity& e) -> FluidSinkComponent& { return e.get<FluidSinkComponent>(); })
      .fn("getFluidSource", [](Entity& e) -> FluidSourceComponent& { return e.get<FluidSourceComponent>(); })
      .fn("getWellspring", [](Entity& e) -> WellspringComponent& { return e.get<WellspringComponent>(); })
      .fn("addTransport", &addTransport)
      .fn("addConduit", [](Entity& e) -> ConduitComponent& { return e.set(std::make_unique<ConduitComponent>()); })
      .fn("addBypass", &addBypass)
      .fn("addSplitter", [](Entity& e) -> SplitterComponent& { return e.set(std::make_unique<SplitterComponent>()); })
      .fn("addCollector", &addCollector)
      .fn("addDispenser", &addDispenser)
      .fn("addDistributor", &addDistributor)
      .fn("addDrill", &addDrill)
      .fn("addFluidSink", &addFluidSink)
      .fn("addFluidSource", &addFluidSource)
      .fn("addWellspring", &addWellspring);
}

}  // namespace torvo
