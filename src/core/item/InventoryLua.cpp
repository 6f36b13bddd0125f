// The Lua faces of inventories: the usertype Inventory with its events and enums, the component
// kinds item, dropped and inventory, and the Entity readers that prefab files call to add them.

#include "base/stream/DataStream.h"
#include "base/EventLua.h"
#include "binding/Binding.h"
#include "core/ComponentLua.h"
#include "core/image/Atlases.h"
#include "core/Entity.h"
#include "core/item/Inventory.h"
#include "core/item/ItemComponents.h"
#include "scripting/LuaApi.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

namespace {

// The lock bits as a Lua list of booleans (a copy).
binding::Object locksOf(lua_State* L, const Inventory& inventory) {
  // Slots count from 0 and Lua lists from 1, so slot i lands at index i + 1: locks {true, false}
  // read as [1] = true, [2] = false. Because the list is built anew for each read, writing to one
  // of its entries leaves the inventory alone; a script has to assign a whole list to `locks`,
  // which runs setLocks.
  lua_createtable(L, static_cast<int>(inventory.locks.size()), 0);
  for (size_t i = 0; i < inventory.locks.size(); ++i) {
    lua_pushboolean(L, inventory.locks[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  // The object is made while the list is still on top of the stack; after the pop, index -1 would
  // name some other value.
  binding::Object result(L, -1);
  lua_pop(L, 1);
  return result;
}

// Replaces the whole row of lock bits with the list, read from index 1 up to the first nil. A
// false is an entry like any other, but a hole ends the list: {true, nil, true} gives one bit. The
// row may end up shorter than `items`, which lockedAt allows by treating slots without an entry as
// unlocked. No lock event is fired here, unlike the inventory's own events, which need a call to
// fire().
void setLocks(Inventory& inventory, const binding::Table& table) {
  inventory.locks.clear();
  lua_State* L = table.lua();
  if (L == nullptr) return;
  table.push(L);
  // The table is on top again at the start of every round, so this test also covers a pushed value
  // that is no table: the loop is then skipped and the row stays empty.
  for (int i = 1; lua_istable(L, -1); ++i) {
    lua_rawgeti(L, -1, i);
    const bool done = lua_isnil(L, -1);
    if (!done) inventory.locks.push_back(lua_toboolean(L, -1) != 0);
    // The entry is popped before the loop may end, so in both cases the table alone is left for
    // the pop after the loop.
    lua_pop(L, 1);
    if (done) break;
  }
  lua_pop(L, 1);
}

void exposeInventory(binding::StateView state) {
  // The values are bit masks that scripts may combine. hasFeatures asks for every requested bit:
  // with Default = 1 + 4 + 8 + 32 + 64 = 109, a request for Deposit (8) passes and one for
  // Dispense (2) fails.
  state.enumeration("InventoryFeatures", {{"None", InventoryFeatures::None},
                                          {"Collect", InventoryFeatures::Collect},
                                          {"Dispense", InventoryFeatures::Dispense},
                                          {"Withdraw", InventoryFeatures::Withdraw},
                                          {"Deposit", InventoryFeatures::Deposit},
                                          {"Discard", InventoryFeatures::Discard},
                                          {"RecipeFlush", InventoryFeatures::RecipeFlush},
                                          {"Unsortable", InventoryFeatures::Unsortable},
                                          {"Default", InventoryFeatures::Default}});
  state.enumeration("InventoryTransferScope",
                    {{"Stack", InventoryTransferScope::Stack}, {"Inventory", InventoryTransferScope::Inventory}});
  state.enumeration("InventoryTransferAmount",
                    {{"Half", InventoryTransferAmount::Half}, {"Full", InventoryTransferAmount::Full}});
  registerEvent<uint8_t, const Item&, bool, const Item&>(state, "EventInventoryChange");
  registerEvent<uint8_t, const Item&, bool>(state, "EventInventoryLockChange");

  // Most entries bind the C++ method as it is. `changed` goes through a lambda that takes its item
  // by value, so the call works on a copy even if the script passes an item out of this
  // inventory's own row. `deserialize` drops the bool result, and a script sees a damaged record
  // as an inventory without slots. Fields such as `size`, `count` and `items` are bound to the
  // members themselves, not to resize or set.
  state.usertype<Inventory>("Inventory")
      .factory([](const binding::Table& table) { return std::make_unique<Inventory>(table); },
               [] { return std::make_unique<Inventory>(); })
      .fn("add", &Inventory::add)
      .fn("addAll", &Inventory::addAll)
      .fn("addOne", &Inventory::addOne)
      .fn("appropriate", &Inventory::appropriate)
      .fn("canAdd", &Inventory::canAdd)
      .fn("canAddAll", &Inventory::canAddAll)
      .fn("changed", [](Inventory& inventory, uint8_t slot, Item item) { inventory.changed(slot, item); })
      .fn("check", &Inventory::check)
      .fn("clear", &Inventory::clear)
      .fn("deserialize", [](Inventory& inventory, ReadStream& in) { inventory.deserialize(in); })
      .fn("erase", &Inventory::erase)
      .fn("first", &Inventory::first)
      .fn("getStackSize", &Inventory::getStackSize)
      .fn("grabHalfStack", &Inventory::grabHalfStack)
      .fn("has", &Inventory::has)
      .fn("hasAll", &Inventory::hasAll)
      .fn("hasAny", &Inventory::hasAny)
      .fn("isDepositable", &Inventory::isDepositable)
      .fn("isEmpty", &Inventory::isEmpty)
      .fn("isFull", &Inventory::isFull)
      .fn("isLocked", &Inventory::isLocked)
      .fn("lock", &Inventory::lock)
      .fn("quantity", &Inventory::quantity)
      .fn("remove", &Inventory::remove)
      .fn("resize", &Inventory::resize)
      .fn("serialize", &Inventory::serialize)
      .fn("set", &Inventory::set)
      .fn("setFilterCategories", &Inventory::setFilterCategories)
      .fn("setFilterPrefabs", &Inventory::setFilterPrefabs)
      .fn("sort", &Inventory::sort)
      .fn("stack", &Inventory::stack)
      .fn("swap", &Inventory::swap)
      .fn("transfer", &Inventory::transfer)
      .fn("unlock", &Inventory::unlock)
      .field("name", &Inventory::name)
      .field("size", &Inventory::size)
      .field("features", &Inventory::features)
      .field("collectSize", &Inventory::collectSize)
      .field("count", &Inventory::count)
      .field("collectStack", &Inventory::collectStack)
      .field("stackOverride", &Inventory::stackOverride)
      .field("stackMultiplier", &Inventory::stackMultiplier)
      .field("items", &Inventory::items)
      .property("locks", &locksOf, &setLocks)
      .field("onChange", &Inventory::onChange)
      .field("onChangeLock", &Inventory::onChangeLock)
      .property(
          "filter", [](const Inventory& inventory) { return inventory.filter; },
          [](Inventory& inventory, binding::Object function) {
            // Only a plain function becomes the filter. Any other value, nil or a table with
            // __call included, removes the present one, which is how a script switches filtering
            // off.
            inventory.filter = function.type() == LUA_TFUNCTION ? binding::ProtectedFunction(function)
                                                                : binding::ProtectedFunction();
          })
      .field("filterCategories", &Inventory::filterCategories)
      .field("filterPrefabs", &Inventory::filterPrefabs)
      .meta(binding::Meta::ToString, [](const Inventory& inventory) { return toString(inventory); });
}

// A reference kept only when the value can be called.
binding::Object callable(lua_State* L, int index) {
  // luaL_getmetafield pushes the field only if it finds one, so the comma expression pops it in
  // just that case and then yields true. The stack has the same height on both paths, and `index`
  // still names the value when the reference is made.
  const bool canCall = lua_isfunction(L, index) || (luaL_getmetafield(L, index, "__call") != 0 && (lua_pop(L, 1), true));
  if (!canCall) return {};
  return binding::Object(L, index);
}

// Gives the entity an inventory component and fills it from the definitions under "inventories".
// The component is set on the entity before the table is read, so an error thrown further down
// leaves it there with the inventories read so far. Filling the list directly connects no relays;
// InventoryComponent::create does that for whatever the list holds when it runs.
InventoryComponent& addInventory(Entity& entity, const binding::Table& table) {
  auto& component = entity.set(std::make_unique<InventoryComponent>());
  lua_State* L = table.lua();
  if (L == nullptr) throw binding::Error("addInventory: a table with \"inventories\" is needed");
  table.push(L);
  const int at = lua_gettop(L);
  // Puts the stack back to its height before the table was pushed (at - 1) on every way out, the
  // throws included, so the code below need not count its pushes.
  struct Restore {
    lua_State* L;
    int top;
    ~Restore() { lua_settop(L, top); }
  } restore{L, at - 1};
  if (!lua_istable(L, at)) throw binding::Error("addInventory: a table with \"inventories\" is needed");
  lua_getfield(L, at, "inventories");
  int list = lua_gettop(L);
  // A userdata passes this first test because it may still hand out an "items" table through its
  // metatable. The test after the lookup insists on a real table, since lua_next can walk nothing
  // else.
  if (!lua_istable(L, list) && !lua_isuserdata(L, list)) {
    throw binding::Error("addInventory: \"inventories\" must be a table of inventory definitions");
  }
  // A map object of the game scripts keeps its entries in its "items" field.
  lua_getfield(L, list, "items");
  // For a plain list, {a, b}, the lookup gives nil and `list` stays where it is. For {items = {a,
  // b}} it moves on to the inner table.
  if (lua_istable(L, -1)) list = lua_gettop(L);
  if (!lua_istable(L, list)) throw binding::Error("addInventory: \"inventories\" must be a table of inventory definitions");
  // The nil key starts the walk. Each round pops the value and leaves the key, which lua_next
  // needs to find the next entry. Lua promises no order for this walk and the keys are not kept,
  // so code that wants a certain inventory should look it up by name.
  lua_pushnil(L);
  while (lua_next(L, list) != 0) {
    component.inventories.emplace_back(binding::Table(L, -1));
    lua_pop(L, 1);
  }
  return component;
}

// Gives the entity an item component and fills it from the table. Unlike addInventory it treats a
// missing table as no error: the component is returned with its defaults.
ItemComponent& addItem(Entity& entity, const binding::Table& table) {
  auto& component = entity.set(std::make_unique<ItemComponent>());
  // Set ahead of the early returns so that it also holds when there is no table, or when
  // "materialSound" is absent or not a string.
  component.materialSound = "GENERIC";
  lua_State* L = table.lua();
  if (L == nullptr) return component;
  table.push(L);
  const int at = lua_gettop(L);
  struct Restore {
    lua_State* L;
    int top;
    ~Restore() { lua_settop(L, top); }
  } restore{L, at - 1};
  if (!lua_istable(L, at)) return component;
  // Reads one whole-number field and casts it to the type of its target. A missing key or a value
  // of another type leaves the target's default, and so does a numeric string such as "5", because
  // lua_type reports it as a string.
  auto integer = [&](const char* key, auto& target) {
    lua_getfield(L, at, key);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      target = static_cast<std::remove_reference_t<decltype(target)>>(binding::detail::toInteger(lua_tonumber(L, -1)));
    }
    lua_pop(L, 1);
  };
  // A region named before its image loads is made empty now and filled by the load.
  lua_getfield(L, at, "icon");
  // The name is used before the pop, as the pointer from lua_tostring is only good while the
  // string is on the stack. The type test comes first because lua_tostring would also turn a
  // number into text.
  component.icon = atlases::get(HashString(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : ""));
  lua_pop(L, 1);
  integer("stack", component.stack);
  integer("category", component.category);
  integer("order", component.order);
  lua_getfield(L, at, "materialSound");
  if (lua_type(L, -1) == LUA_TSTRING) component.materialSound = lua_tostring(L, -1);
  lua_pop(L, 1);
  lua_getfield(L, at, "onUse");
  // A value that cannot be called leaves an empty reference here instead of raising an error;
  // "canUse" is read the same way.
  component.onUse = callable(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_getfield(L, at, "canUse");
  component.canUse = callable(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_getfield(L, at, "categories");
  // Only nil keeps the default list. Any other value goes to the binding's conversion without a
  // type test here.
  if (!lua_isnil(L, -1)) component.categories = binding::detail::get<std::vector<std::string>>(L, lua_gettop(L));
  lua_pop(L, 1);
  return component;
}

void exposeComponents(binding::StateView state) {
  componentType<InventoryComponent>(state, "InventoryComponent")
      .field("onChange", &InventoryComponent::onChange)
      .field("onChangeLock", &InventoryComponent::onChangeLock)
      .fn("add", &InventoryComponent::add)
      .fn("remove", &InventoryComponent::remove)
      .fn("canAdd", &InventoryComponent::canAdd)
      .fn("has", &InventoryComponent::has)
      .fn("hasAll", &InventoryComponent::hasAll)
      .fn("hasAny", &InventoryComponent::hasAny)
      .fn("quantity", &InventoryComponent::quantity)
      .fn("isEmpty", [](const InventoryComponent& component, std::string_view prefix) { return component.isEmpty(prefix); },
          [](const InventoryComponent& component) { return component.isEmpty(""); })
      .fn("isFull", &InventoryComponent::isFull)
      .fn("clear", &InventoryComponent::clear)
      .fn("get", [](InventoryComponent& component, std::string_view name) { return component.get(name); },
          [](InventoryComponent& component) { return component.get(); })
      .fn("getInventories",
          [](InventoryComponent& component) {
            std::vector<Inventory*> inventories;
            // The loop variable has to be a reference: the script gets pointers to the component's
            // own inventories and changes them in place. They are good only as long as the
            // component keeps those elements.
            for (Inventory& inventory : component.inventories) inventories.push_back(&inventory);
            return inventories;
          })
      .fn("hasInventory", &InventoryComponent::hasInventory)
      .meta(binding::Meta::ToString, [](const InventoryComponent& component) { return toString(component); });
  // The component's events put the inventory's name ahead of the slot, in the order in which
  // InventoryComponent::connect passes the arguments.
  registerEvent<std::string, uint8_t, Item, bool, Item>(state, "EventInventoryComponentChange");
  registerEvent<std::string, uint8_t, Item, bool>(state, "EventInventoryComponentLockChange");

  // A script that assigns `canUse` or `onUse` stores the value as given; the test for callable
  // values belongs to addItem.
  componentType<ItemComponent>(state, "ItemComponent")
      .field("icon", &ItemComponent::icon)
      .field("stack", &ItemComponent::stack)
      .field("categories", &ItemComponent::categories)
      .field("category", &ItemComponent::category)
      .field("order", &ItemComponent::order)
      .field("materialSound", &ItemComponent::materialSound)
      .property(
          "canUse", [](const ItemComponent& component) { return component.canUse; },
          [](ItemComponent& component, binding::Object value) { component.canUse = std::move(value); })
      .property(
          "onUse", [](const ItemComponent& component) { return component.onUse; },
          [](ItemComponent& component, binding::Object value) { component.onUse = std::move(value); })
      .fn("hasCategory", &ItemComponent::hasCategory);

  componentType<DroppedComponent>(state, "DroppedComponent")
      .field("item", &DroppedComponent::item)
      .field("ignored", &DroppedComponent::ignored)
      .field("gatherer", &DroppedComponent::gatherer)
      .field("destination", &DroppedComponent::destination)
      .field("timer", &DroppedComponent::timer)
      .meta(binding::Meta::ToString, [](const DroppedComponent& component) { return toString(component); });

  // The written reference return types matter: without them the lambdas would return by value, and
  // a script would edit a copy instead of the entity's component.
  state.usertype<Entity>()
      .fn("getItem", [](Entity& entity) -> ItemComponent& { return entity.get<ItemComponent>(); })
      .fn("getInventory", [](Entity& entity) -> InventoryComponent& { return entity.get<InventoryComponent>(); })
      .fn("getDropped", [](Entity& entity) -> DroppedComponent& { return entity.get<DroppedComponent>(); })
      .fn("addInventory", &addInventory)
      .fn("addItem", &addItem)
      .fn("addDropped", [](Entity& entity) -> DroppedComponent& {
        return entity.set(std::make_unique<DroppedComponent>());
      });
}

}  // namespace

// The one function here with external linkage, and so the way the bindings above reach a Lua
// state. They belong to the state passed in; another state needs its own call.
void lua_expose_usertypes_Inventory(binding::StateView state) {
  exposeInventory(state);
  exposeComponents(state);
}

}  // namespace torvo
