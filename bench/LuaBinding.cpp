/*
 * Measures what the binding layer adds to Lua method calls, field writes and userdata pushes by
 * timing the same work done by hand on the C API. Every benchmark builds its own Fixture, which
 * fills a Lua state with the bound and hand-made objects as globals. The call and write benchmarks
 * pass the name of a global to callLoop, which hands that object to a Lua loop of 1000 operations.
 * The push benchmarks run no Lua code while timed: they create a value from C++ and pop it again.
 */
#include "binding/Binding.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace torvo::binding;

struct Calc {
  // Stays 0 here, so loop() just sums its counter: add gives 1, 3, 6 and so on up to 500500 after
  // 1000 calls.
  double bias = 0;
  double add(double a, double b) const { return a + b + bias; }
};

struct Vec {
  float x, y;
};

// An object that scripts refer to through a tracker, as they do to entities.
struct TrackedCalc : Calc, Tracked {};

// The baseline: what one would write by hand on the C API.
int handAdd(lua_State* L) {
  // Raises a Lua error unless argument 1 is a userdata with the "HandCalc" metatable, so the cast
  // never sees another type.
  auto* calc = static_cast<Calc*>(luaL_checkudata(L, 1, "HandCalc"));
  lua_pushnumber(L, calc->add(luaL_checknumber(L, 2), luaL_checknumber(L, 3)));
  return 1;
}

int handVecNewIndex(lua_State* L) {
  auto* vec = static_cast<Vec*>(luaL_checkudata(L, 1, "HandVec"));
  const char* key = luaL_checkstring(L, 2);
  const auto value = static_cast<float>(luaL_checknumber(L, 3));
  // writeLoop assigns only x, so the timed path ends at this first comparison.
  if (std::strcmp(key, "x") == 0) vec->x = value;
  else if (std::strcmp(key, "y") == 0) vec->y = value;
  else return luaL_error(L, "HandVec has no member '%s'", key);
  return 0;
}

void pushHandVec(lua_State* L) {
  new (lua_newuserdata(L, sizeof(Vec))) Vec{1, 2};
  // Pushes the metatable whether or not it existed, but returns nonzero only when it is new, so
  // the handler is set once per state. Vec has a trivial destructor, hence no __gc.
  if (luaL_newmetatable(L, "HandVec")) {
    lua_pushcfunction(L, &handVecNewIndex);
    lua_setfield(L, -2, "__newindex");
  }
  lua_setmetatable(L, -2);
}

void pushHandCalc(lua_State* L) {
  new (lua_newuserdata(L, sizeof(Calc))) Calc();
  if (luaL_newmetatable(L, "HandCalc")) {
    // With a plain table as __index, Lua finds "add" itself and enters C only for the call.
    lua_newtable(L);
    lua_pushcfunction(L, &handAdd);
    lua_setfield(L, -2, "add");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
}

// The names of the globals set here are the strings the benchmarks pass to callLoop, so rename
// them in both places. The objects behind "reference" and "trackedReference" are members, which
// keeps them alive while the loops run.
struct Fixture {
  State state;
  Calc calc;
  TrackedCalc tracked;
  Fixture() {
    luaL_openlibs(state);
    state.usertype<Calc>("Calc").fn("add", &Calc::add);
    // The same method on a type that also has a field: __index serves properties as well.
    struct FieldCalc : Calc {};
    state.usertype<FieldCalc>("FieldCalc").fn("add", [](const FieldCalc& c, double a, double b) { return c.add(a, b); }).field("bias", &Calc::bias);
    pushHandCalc(state);
    lua_setglobal(state, "hand");
    state.set("bound", Calc());
    state.set("withField", FieldCalc());
    state.usertype<TrackedCalc>("TrackedCalc").fn("add", [](const TrackedCalc& c, double a, double b) { return c.add(a, b); });
    state.set("reference", &calc);
    state.set("trackedReference", &tracked);
    pushHandVec(state);
    lua_setglobal(state, "handVec");
    state.usertype<Vec>("Vec").field("x", &Vec::x).field("y", &Vec::y);
    state.set("boundVec", Vec{1, 2});
    // The interpreter only: a compiled trace around a C function call varies from run to run.
    state.run("function loop(object, n) local s = 0 for i = 1, n do s = object:add(i, s) end return s end jit.off(loop)");
    // Returns the object because callLoop expects one result; lua_tonumber reads a userdata as 0,
    // which is enough for the sink.
    state.run("function writeLoop(object, n) for i = 1, n do object.x = i end return object end jit.off(writeLoop)");
  }
};

constexpr int Calls = 1000;

void callLoop(benchmark::State& bench, const char* object, const char* loop = "loop") {
  Fixture fixture;
  lua_State* L = fixture.state;
  for (auto _ : bench) {
    // Both global lookups happen once per iteration, so their cost is spread over the 1000 calls.
    lua_getglobal(L, loop);
    lua_getglobal(L, object);
    lua_pushinteger(L, Calls);
    lua_call(L, 2, 1);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  bench.SetItemsProcessed(bench.iterations() * Calls);
}

void HandWrittenMemberCall(benchmark::State& bench) { callLoop(bench, "hand"); }
void BoundMemberCall(benchmark::State& bench) { callLoop(bench, "bound"); }
void BoundMemberCallWithFields(benchmark::State& bench) { callLoop(bench, "withField"); }
BENCHMARK(HandWrittenMemberCall);
BENCHMARK(BoundMemberCall);
BENCHMARK(BoundMemberCallWithFields);

// `object.x = i` on a type with fields against a hand-written __newindex.
void HandWrittenFieldWrite(benchmark::State& bench) { callLoop(bench, "handVec", "writeLoop"); }
void BoundFieldWrite(benchmark::State& bench) { callLoop(bench, "boundVec", "writeLoop"); }
BENCHMARK(HandWrittenFieldWrite);
BENCHMARK(BoundFieldWrite);

// Entities reach scripts as tracked references: checked on every call.
void BoundReferenceCall(benchmark::State& bench) { callLoop(bench, "reference"); }
void BoundTrackedReferenceCall(benchmark::State& bench) { callLoop(bench, "trackedReference"); }
BENCHMARK(BoundReferenceCall);
BENCHMARK(BoundTrackedReferenceCall);

// T is deduced, so a TrackedCalc is pushed as its own type and not as its Calc base. The object
// belongs to the caller and therefore outlives the Lua state in the local Fixture.
template <class T>
void pushReferences(benchmark::State& bench, T& object) {
  Fixture fixture;
  lua_State* L = fixture.state;
  for (auto _ : bench) {
    detail::push<T&>(L, object);
    lua_pop(L, 1);
  }
}
void BoundReferencePush(benchmark::State& bench) {
  Calc calc;
  pushReferences(bench, calc);
}
void BoundTrackedReferencePush(benchmark::State& bench) {
  TrackedCalc calc;
  pushReferences(bench, calc);
}
BENCHMARK(BoundReferencePush);
BENCHMARK(BoundTrackedReferencePush);

void HandWrittenValuePush(benchmark::State& bench) {
  Fixture fixture;
  lua_State* L = fixture.state;
  // The Fixture has already made this metatable, so the call only finds it, and the pop keeps the
  // stack level.
  luaL_newmetatable(L, "HandVec");
  lua_pop(L, 1);
  for (auto _ : bench) {
    new (lua_newuserdata(L, sizeof(Vec))) Vec{1, 2};
    luaL_getmetatable(L, "HandVec");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
}
BENCHMARK(HandWrittenValuePush);

void BoundValuePush(benchmark::State& bench) {
  Fixture fixture;
  lua_State* L = fixture.state;
  fixture.state.usertype<Vec>("Vec");
  for (auto _ : bench) {
    detail::push<Vec>(L, Vec{1, 2});
    lua_pop(L, 1);
  }
}
BENCHMARK(BoundValuePush);

}  // namespace
