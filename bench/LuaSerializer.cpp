/*
 * Times saving and loading 10,000 Lua objects through the data streams, comparing the
 * schema-driven path with a class that writes itself. All benchmarks share one Lua state and the
 * lists that the Setup script leaves there as globals, so prepare must come before any access to
 * them. Saving walks a list into a fresh WriteStream; loading first makes one such stream untimed
 * and then reads it again in each iteration.
 */
#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "base/LuaState.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

// Must agree with the 10000 written in the Setup script: a larger value would read nil past the
// end of the lists.
constexpr int Objects = 10000;

// 10,000 objects of a script class with a schema of the usual kinds: numbers, a flag, a text, a
// nested object and a short list. Also the same data saved by the object's own method.
constexpr const char* Setup = R"(
  Position = {SCHEMA = Schema.new({SchemaField.new("x", DataTypes.INT32), SchemaField.new("y", DataTypes.INT32)})}
  Position.__index = Position
  Crop = {SCHEMA = Schema.new({
    SchemaField.new("id", DataTypes.UINT32),
    SchemaField.new("stage", DataTypes.UINT8),
    SchemaField.new("growth", DataTypes.FLOAT),
    SchemaField.new("watered", DataTypes.BOOL),
    SchemaField.new("species", DataTypes.STRING),
    SchemaField.new("position", DataTypes.COMPLEX),
    SchemaField.new("yields", DataTypes.ARRAY, DataTypes.INT16),
  })}
  Crop.__index = Crop
  function Crop.new(i)
    return setmetatable({id = i, stage = i % 5, growth = i * 0.25, watered = i % 2 == 0, species = "wheat",
                         position = setmetatable({x = i, y = -i}, Position), yields = {1, 2, 3}}, Crop)
  end
  OwnCrop = {}
  OwnCrop.__index = OwnCrop
  function OwnCrop:serialize(s)
    s:uint32(self.id) s:uint8(self.stage) s:float(self.growth) s:bool(self.watered) s:string(self.species)
    s:partition() s:int32(self.position.x) s:int32(self.position.y) s:merge()
    s:uint16(#self.yields) for i = 1, #self.yields do s:int16(self.yields[i]) end
  end
  crops, ownCrops = {}, {}
  for i = 1, 10000 do
    crops[i] = Crop.new(i)
    ownCrops[i] = setmetatable(Crop.new(i), OwnCrop)
  end
)";

// The argument is the log level: at 5 (the default) every object also logs its text at the start
// and end of its read, through the script's tostring.
void prepare(benchmark::State& state) {
  // The function-local static runs the script once per process, so later benchmarks reuse the same
  // objects. The level below is set on every call because it differs between runs.
  static const bool done = luaState().run(Setup).valid();
  if (!done) std::abort();
  log::Main.setLevel(static_cast<log::Level>(state.range(0)));
}

// Leaves the Lua stack as it found it. Index -1 is the list when an object is fetched and the
// object when it is serialized, so the pop in the loop is what makes the next fetch hit the list
// again.
void saveAll(WriteStream& out, const char* list) {
  lua_State* L = luaState();
  lua_getglobal(L, list);
  for (int i = 1; i <= Objects; ++i) {
    lua_rawgeti(L, -1, i);
    out.serialize(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void SchemaSave(benchmark::State& state) {
  prepare(state);
  uint64_t bytes = 0;
  for (auto _ : state) {
    // A new stream per iteration keeps bytes at the size of one pass, which is later multiplied by
    // the iterations; the stream's own setup and growth are timed too.
    WriteStream out;
    saveAll(out, "crops");
    bytes = out.size();
  }
  state.SetItemsProcessed(state.iterations() * Objects);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(SchemaSave)->Unit(benchmark::kMillisecond)->Arg(log::Debug)->Arg(log::Note);

void OwnMethodSave(benchmark::State& state) {
  prepare(state);
  uint64_t bytes = 0;
  for (auto _ : state) {
    WriteStream out;
    saveAll(out, "ownCrops");
    bytes = out.size();
  }
  state.SetItemsProcessed(state.iterations() * Objects);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(OwnMethodSave)->Unit(benchmark::kMillisecond)->Arg(log::Debug)->Arg(log::Note);

void SchemaLoad(benchmark::State& state) {
  prepare(state);
  WriteStream out;
  saveAll(out, "crops");
  lua_State* L = luaState();
  lua_getglobal(L, "crops");
  // An absolute index keeps pointing at the list while objects are pushed above it.
  const int crops = lua_gettop(L);
  for (auto _ : state) {
    // Starts again at the first byte in each iteration. The objects are then read in the order
    // they were saved, so object i meets its own data; a different order would mismatch them.
    ReadStream in(out.data(), out.size());
    for (int i = 1; i <= Objects; ++i) {
      lua_rawgeti(L, crops, i);
      in.deserialize(L, -1);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  state.SetItemsProcessed(state.iterations() * Objects);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(SchemaLoad)->Unit(benchmark::kMillisecond)->Arg(log::Debug)->Arg(log::Note);

}  // namespace
