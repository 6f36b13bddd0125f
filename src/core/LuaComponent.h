#pragma once

// Components whose kinds the game scripts define. Each kind is a Lua class exported by a component
// file; every component of it is a LuaComponent holding the script's instance table and, when the
// kind asks for them, typed data slots that the entity store saves without entering Lua.
//
// The serialization byte of a kind: 255 not saved; 254 saved as a Lua object in the store's script
// pass; 0 to 253 the number of typed slots, saved by the component itself.

#include "base/stream/ScriptData.h"
#include "core/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvo {

// The typed slots of one script component.
struct ScriptComponentData {
  std::vector<ScriptData> slots;

  // A u8 count, then each slot's u64 kind and value.
  void serialize(WriteStream& out) const;
  // Reads min(count, slots) records into the slots; entity ids and item prefab ids are mapped to
  // the loaded entities. Records beyond the slots are left unread.
  void deserialize(ReadStream& in);
};

class LuaComponent final : public Component {
public:
  static constexpr uint8_t NotSaved = 255;
  static constexpr uint8_t SavedAsObject = 254;
  // Entities look script components up under this id in their `getLua`.
  static constexpr uint32_t LuaCid = hash_str32("lua");

  // Stores the fields, gives the slots, sets instance.data and runs the class constructor, with
  // `data` when it is given (not empty).
  LuaComponent(std::string typeName, uint32_t cid, uint8_t serialization, binding::Table instance,
               const binding::Object& data = {});

  std::string_view getType() const override { return typeName; }
  uint32_t getCid() const override { return cid; }
  bool isSerializable() const override { return serialization != NotSaved; }
  // Every key of the other instance holds an equal (Lua equality) value in this one.
  bool equals(const Component& other) const override;
  // Takes every value of the new prototype's instance that this instance still has at the old
  // prototype's value.
  void patch(const Component& oldPrototype, const Component& newPrototype) override;
  // The instance table.
  binding::Object toLua(lua_State* L) override;
  // instance:create(entity), instance:destroy(entity), instance:simulate(steps) when present; a Lua
  // error is thrown to the caller as binding::Error.
  void create(Entity& entity) override;
  void destroy(Entity& entity) override;
  void simulate(uint32_t steps) override;
  // The slots, in a section.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  // A new instance of the source's class, constructed with the source's instance as its data.
  static ComponentPtr clone(const Component& source);

  std::string typeName;
  uint32_t cid;
  uint8_t serialization;
  binding::Table instance;
  ScriptComponentData data;

private:
  template <class... A>
  void hook(const char* name, A&&... args);
};

}  // namespace torvo
