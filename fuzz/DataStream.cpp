// Arbitrary bytes against ReadStream. The first byte chooses the reader: either the data itself
// chooses the reads (one operation byte, then whatever that operation reads), so damaged lengths,
// counts, sections and handle tables meet every reader; or Lua objects with a schema of every kind
// (nested objects, containers of objects, a Set and a Map of the script runtime's shape, deprecated
// fields, an object reading itself) are loaded from it. Nothing may read outside the data, crash,
// raise a Lua error or trip a sanitizer.

#include "base/stream/DataStream.h"
#include "base/stream/HandleTables.h"
#include "base/LuaState.h"
#include "base/math/Rect.h"
#include "base/stream/ScriptData.h"
#include "base/math/Vector.h"

#include "../tests/base/FakeRegistries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace torvo;

// Small registries so that handle tables resolve some names and create entries for others.
void install() {
  // Static, so the registries and the callback stored below outlive this call. They are shared by
  // all inputs in the process: an atlas entry created for one input is still there for the next.
  static test::FakeRegistries registries;
  registries.prefabs.add("a", 2);
  registries.prefabs.add("b", 3);
  registries.animations.add("walk", 0);
  // A name gets the entry count before its insertion as its id, so ids follow the order of
  // arrival: with 5 entries present, the next unknown name becomes 5 and the one after it 6.
  registries.atlases.unknown = [](test::FakeNames<uint16_t>& atlases, const HashedString& key) -> uint16_t {
    // Growth stops at 1,001 entries, since the test still admits a name at exactly 1,000. That
    // bounds memory over a long run and keeps the ids well inside 16 bits.
    if (atlases.entries.size() > 1000) return handles::NoAtlas;
    atlases.entries.emplace_back(key, static_cast<uint16_t>(atlases.entries.size()));
    return atlases.entries.back().second;
  };
}

// Interprets the data as a small program: one byte picks an operation, which takes its own
// operands from the bytes after it. Sections still open when the loop ends are merged afterwards,
// so closing them is exercised on cut-off data too.
void readOperations(ReadStream& in) {
  // A seek takes its target from the data, so the remaining bytes need not shrink with each step;
  // the step limit ends the loop regardless.
  for (int steps = 0; steps < 4096 && in.remaining() > 0; ++steps) {
    // The remainder maps every byte to an operation: 30 gives 6, a colour, and 23 falls to the
    // default, a 64-bit read.
    switch (in.read<uint8_t>() % 24) {
      case 0: in.read<bool>(); break;
      case 1: in.read<int16_t>(); break;
      case 2: in.read<uint32_t>(); break;
      case 3: in.read<double>(); break;
      case 4: in.read<Rect>(); break;
      case 5: in.read<TileVector>(); break;
      case 6: in.readColor(); break;
      case 7: in.string(); break;
      case 8: in.hashedString(); break;
      case 9: in.partition(); break;
      case 10: in.merge(); break;
      case 11: in.atPartitionEnd(); break;
      case 12: {
        // The length, up to 65,535, comes from the data and is often more than what is left. Null
        // is accepted as an answer; a pointer equal to the end passes as well, which leaves room
        // for an empty read there.
        const uint8_t* bytes = in.readBytes(in.read<uint16_t>());
        if (bytes != nullptr && bytes > in.data() + in.size()) __builtin_trap();
        break;
      }
      case 13: in.seek(in.read<uint16_t>()); break;
      case 14: in.readHandles(); break;
      case 15: in.readEntity(); break;
      case 16: in.readAtlas(); break;
      case 17: in.readAnimation(); break;
      case 18: in.readAssociation(); break;
      case 19: in.readResource(); break;
      case 20: in.readScriptData(); break;
      case 21: {
        std::string text = "kept";
        in.readString(text);
        break;
      }
      // Drains the innermost section byte by byte. With no section open the second condition keeps
      // the loop from running.
      case 22:
        while (!in.atPartitionEnd() && in.openSections() > 0) in.read<uint8_t>();
        break;
      default: in.read<uint64_t>(); break;
    }
    // Checked after every operation, so a bad position is caught at the step that caused it.
    // Equality is allowed: it means all the data was read.
    if (in.position() > in.size()) __builtin_trap();
  }
  while (in.openSections() > 0) in.merge();
}

// `kinds` makes one field per type code, leaving out the three containers, which need element
// types and are declared by hand in `more`. `children` wraps its constructor in a function because
// Node is still nil while that table is built; Leaf exists by then and is passed directly.
// SelfReader has no schema and reads itself, taking vectors until its section ends, so the data
// decides how many.
constexpr const char* Classes = R"(
  local function class(fields)
    local c = {SCHEMA = Schema.new(fields)}
    c.__index = c
    return c
  end
  local function kinds(prefix)
    local fields = {}
    for code = 0, 30 do
      if code ~= DataTypes.ARRAY and code ~= DataTypes.SET and code ~= DataTypes.HASHMAP then
        fields[#fields + 1] = SchemaField.new(prefix .. code, code)
      end
    end
    return fields
  end

  SetLike = {}
  SetLike.__index = SetLike
  function SetLike.new() return setmetatable({items = {}, size = 0}, SetLike) end
  function SetLike:add(value) if not self.items[value] then self.items[value] = true self.size = self.size + 1 end end
  function SetLike:clear() self.items = {} self.size = 0 end
  function SetLike:keys()
    local key = nil
    local items = self.items
    return {next = function() key = next(items, key) return {value = key, done = key == nil} end}
  end

  MapLike = {}
  MapLike.__index = MapLike
  function MapLike.new() return setmetatable({items = {}, size = 0}, MapLike) end
  function MapLike:get(key) return self.items[key] end
  function MapLike:set(key, value) self.items[key] = value end

  Leaf = class(kinds("k"))
  function Leaf.new() return setmetatable({}, Leaf) end

  SelfReader = {}
  SelfReader.__index = SelfReader
  function SelfReader.new() return setmetatable({}, SelfReader) end
  function SelfReader:serialize(stream)
    stream:int32(5) stream:string("hi") stream:partition() stream:merge() stream:hashedString("h")
  end
  function SelfReader:deserialize(stream)
    self.a = stream:int32()
    self.b = stream:string()
    stream:partition()
    while not stream:atPartitionEnd() do self.c = stream:vector() end
    stream:merge()
    self.d = stream:hashedString()
  end

  local fields = kinds("f")
  local more = {
    SchemaField.new("leaf", DataTypes.COMPLEX),
    SchemaField.new("reader", DataTypes.COMPLEX),
    SchemaField.new("list", DataTypes.ARRAY, DataTypes.DOUBLE),
    SchemaField.new("tags", DataTypes.SET, DataTypes.STRING),
    SchemaField.new("plain", DataTypes.HASHMAP, DataTypes.FLOAT, DataTypes.COMPLEX, Leaf.new),
    SchemaField.new("values", DataTypes.HASHMAP, DataTypes.DOUBLE, DataTypes.INT8),
    SchemaField.new("map", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.COMPLEX, Leaf.new),
    SchemaField.new("children", DataTypes.ARRAY, DataTypes.COMPLEX, function() return Node.new() end),
    SchemaField.new("old", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.COMPLEX, nil, FieldStatus.DEPRECATED),
    SchemaField.new("oldList", DataTypes.ARRAY, DataTypes.HASHEDSTRING, nil, FieldStatus.DEPRECATED),
    SchemaField.new("oldObject", DataTypes.COMPLEX, DataTypes.INVALID, nil, FieldStatus.DEPRECATED),
  }
  for _, field in ipairs(more) do fields[#fields + 1] = field end
  Node = class(fields)
  function Node.new()
    return setmetatable({leaf = Leaf.new(), reader = SelfReader.new(), list = {}, tags = SetLike.new(), plain = {},
                         values = {}, map = MapLike.new(), children = {}}, Node)
  end
  function Node:loaded() self.loads = (self.loads or 0) + 1 end
)";

// Objects read one after another until the data is used up.
void readObjects(ReadStream& in, bool handles) {
  // The classes are globals of the shared Lua state, so the script runs once per process and later
  // inputs reuse them.
  static const bool defined = luaState().run(Classes).valid();
  if (!defined) __builtin_trap();
  lua_State* L = luaState();
  if (handles) in.readHandles();
  const int top = lua_gettop(L);
  // The object limit bounds the work for one input even if objects consume few bytes.
  for (int objects = 0; objects < 64 && in.remaining() > 0; ++objects) {
    // Deserializing runs inside a C function so that the protected call below catches a Lua error
    // it raises. Argument 1 is the stream, argument 2 the object to fill.
    lua_pushcfunction(L, [](lua_State* state) {
      auto* stream = static_cast<ReadStream*>(lua_touserdata(state, 1));
      stream->deserialize(state, 2);
      return 0;
    });
    lua_pushlightuserdata(L, &in);
    lua_getglobal(L, "Node");
    lua_getfield(L, -1, "new");
    // Removes the Node table from beneath its constructor, so that after the call the stack holds
    // just the function, the stream and the new object, as the protected call expects.
    lua_remove(L, -2);
    lua_call(L, 0, 1);
    // Success leaves nothing on the stack; failure leaves the error message, which is printed
    // before the trap.
    if (lua_pcall(L, 2, 0, 0) != 0) {
      std::fprintf(stderr, "Lua error while loading: %s\n", lua_tostring(L, -1));
      __builtin_trap();
    }
    // Loading an object must close each section it opened, even on truncated data, or the next
    // object would start inside a leftover section.
    if (in.openSections() != 0) __builtin_trap();
  }
  lua_settop(L, top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the setup during the static's initialization, hence once, on the
  // first input.
  static const bool installed = (install(), true);
  (void)installed;
  // Without this, an empty input would have no mode byte and `size - 1` would wrap to a huge
  // length.
  if (size == 0) return 0;
  // Bit 0 selects the operations; otherwise bit 1 says whether handle tables precede the objects.
  // So 1 and 3 both run operations, 2 reads tables and then objects, and 0 reads objects alone.
  const uint8_t mode = data[0];
  // An exact-size copy, so a read past the end is a heap overflow the sanitizer reports.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size - 1]);
  std::memcpy(copy.get(), data + 1, size - 1);
  ReadStream in(copy.get(), size - 1);
  if (mode & 1) readOperations(in);
  else readObjects(in, (mode & 2) != 0);
  return 0;
}
