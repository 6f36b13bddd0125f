// The Lua usertype Item.

#include "base/stream/DataStream.h"
#include "base/Item.h"
#include "core/Entity.h"
#include "scripting/LuaApi.h"

#include <string>
#include <string_view>

namespace torvo {

// Gives Lua the Item value type. Lambdas pick one overload each where a C++ name has several, as
// with `create`, which takes a text or an already hashed name, each with or without a quantity.
void lua_expose_usertypes_Item(binding::StateView state) {
  // `set` overwrites the Item that Lua already holds, so every script variable referring to that
  // object sees the new contents, while `copy` hands back a separate one. `prefab` and `icon` are
  // computed at each read and cannot be assigned; `entityID` and `quantity` can.
  state.usertype<Item>("Item")
      .constructors<Item(), Item(uint32_t), Item(uint32_t, uint32_t)>()
      .fn("create", [](std::string_view name) { return Item::create(name); },
          [](std::string_view name, uint32_t quantity) { return Item::create(name, quantity); },
          [](HashedString name) { return Item::create(name); },
          [](HashedString name, uint32_t quantity) { return Item::create(name, quantity); })
      .fn("single", [](const Item& item) { return item.single(); })
      .fn("clear", &Item::clear)
      .fn("set", [](Item& item, const Item& other) { item = other; })
      .fn("isEmpty", &Item::isEmpty)
      .fn("copy", [](const Item& item) { return item; })
      .fn("entity", &Item::entity)
      .readonly("prefab", [](const Item& item) { return item.prefab(); })
      .readonly("icon", [](const Item& item) { return item.icon(); })
      .fn("hash", &Item::hash)
      .fn("serialize", &Item::serialize)
      .fn("deserialize", &Item::deserialize)
      .field("entityID", &Item::entityID)
      .field("quantity", &Item::quantity)
      .meta(binding::Meta::ToString, [](const Item& item) { return toString(item); })
      .meta(binding::Meta::Eq, [](const Item& a, const Item& b) { return a == b; });
}

}  // namespace torvo
