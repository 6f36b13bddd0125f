/*
 * Keeps a StateData record for a Lua state in its registry and builds references, script runs and
 * state lifetime on it. stateData makes the record on first use, with the main thread and message
 * handler that the rest relies on. An Object keeps its value alive through a registry reference,
 * while a CallResult owns the stretch of stack that StateView::run leaves behind. State runs the
 * close hooks while the record still exists, then closes Lua.
 */
#include "binding/detail/StateData.h"

namespace torvo::binding {
namespace detail {
namespace {

// Its address, not its value, is the registry key, so no script string can collide with it.
const char StateDataKey = 0;

int collectStateData(lua_State* L) {
  auto** data = static_cast<StateData**>(lua_touserdata(L, 1));
  // The slot stays in the registry while the state closes; emptied, it makes findStateData answer
  // null to finalizers that run later.
  delete *data;
  *data = nullptr;
  forgetStates();
  return 0;
}

int panic(lua_State* L) {
  throwError(L);
}

// The handler of every protected call: the error text and the stack traceback from the function
// that raised. The traceback is built here, never by the script-visible `debug.traceback`: the
// compiled scripts' runtime replaces that with one that rewrites positions itself, and the
// engine's error mapping must see the positions as Lua gives them.
int defaultMessageHandler(lua_State* L) {
  lua_settop(L, 1);
  const char* message = lua_type(L, 1) == LUA_TSTRING
                            ? lua_tostring(L, 1)
                            : "An unknown error has triggered the default error handler";
  luaL_traceback(L, L, message, 1);
  return 1;
}

}  // namespace

void throwError(lua_State* L) {
  const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
  throw Error(text ? text : "An unexpected error occurred and panic has been invoked");
}

StateData* findStateData(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&StateDataKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto** found = static_cast<StateData**>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return found ? *found : nullptr;
}

StateData& stateData(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&StateDataKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (auto** found = static_cast<StateData**>(lua_touserdata(L, -1))) {
    lua_pop(L, 1);
    return **found;
  }
  lua_pop(L, 1);
  auto** slot = static_cast<StateData**>(lua_newuserdata(L, sizeof(StateData*)));
  *slot = new StateData;
  StateData& data = **slot;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, &collectStateData);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&StateDataKey));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);

  // The first caller is recorded as the main thread for good, so the first call for a state must
  // come from that thread, as it does in State's constructor.
  data.main = L;
  lua_pushcfunction(L, &defaultMessageHandler);
  data.messageHandler = luaL_ref(L, LUA_REGISTRYINDEX);
  // Lua calls __eq for two userdata only when both metatables hold the same function, and each
  // push makes a new closure; makeMetatable therefore sets this one reference in the metatables it
  // builds.
  lua_pushcfunction(L, &eqDispatch);
  data.eq = luaL_ref(L, LUA_REGISTRYINDEX);
  return data;
}

TypeState* findTypeState(StateData& data, TypeInfo& type) {
  auto found = data.types.find(&type);
  return found == data.types.end() ? nullptr : &found->second;
}

lua_State* mainState(lua_State* L) {
  return stateData(L).main;
}

int messageHandler(lua_State* L) {
  return stateData(L).messageHandler;
}

void pushGlobalTable(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setglobal(L, name);
}

namespace {

int enumWrite(lua_State* L) {
  return luaL_error(L, "sol: cannot modify the elements of an enumeration table");
}

}  // namespace

// The proxy itself stays empty, so reads fall through to __index, and assigning even an existing
// name reaches __newindex, which Lua consults only for absent keys. Of two values with one name,
// the later wins.
void makeEnum(lua_State* L, const char* name, std::span<const EnumValue> values) {
  lua_newtable(L);  // the proxy scripts see
  lua_createtable(L, 0, 3);
  lua_createtable(L, 0, static_cast<int>(values.size()));
  for (const EnumValue& value : values) {
    lua_pushnumber(L, value.value);
    lua_setfield(L, -2, value.name);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "__index");
  lua_setfield(L, -2, "__values");
  lua_pushcfunction(L, &enumWrite);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_setglobal(L, name);
}

}  // namespace detail

// ---- references ----------------------------------------------------------------------------

Object::Object(lua_State* L, int index) {
  lua_pushvalue(L, index);
  // Holding the main thread instead of L lets the reference outlive a coroutine that is collected.
  L_ = detail::mainState(L);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Object::Object(const Object& other) : L_(other.L_) {
  if (other.ref_ == LUA_NOREF || other.ref_ == LUA_REFNIL) {
    ref_ = other.ref_;
    return;
  }
  // The copy takes a registry slot of its own, since each destructor releases the slot its object
  // holds.
  lua_rawgeti(L_, LUA_REGISTRYINDEX, other.ref_);
  ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
}

Object::Object(Object&& other) noexcept : L_(other.L_), ref_(other.ref_) {
  other.ref_ = LUA_NOREF;
}

Object& Object::operator=(const Object& other) {
  if (this != &other) {
    Object copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    reset();
    L_ = other.L_;
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

Object::~Object() {
  reset();
}

void Object::reset() {
  if (L_ && ref_ != LUA_NOREF && ref_ != LUA_REFNIL) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
}

int Object::type() const {
  if (ref_ == LUA_NOREF) return LUA_TNONE;
  if (ref_ == LUA_REFNIL) return LUA_TNIL;
  lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_);
  const int result = lua_type(L_, -1);
  lua_pop(L_, 1);
  return result;
}

void Object::push(lua_State* L) const {
  if (ref_ == LUA_NOREF || ref_ == LUA_REFNIL) lua_pushnil(L);
  else lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

size_t Table::size() const {
  push(L_);
  const size_t result = lua_objlen(L_, -1);
  lua_pop(L_, 1);
  return result;
}

ProtectedFunction::ProtectedFunction(lua_State* L, int index) : Object(L, index), handler_(detail::messageHandler(L)) {}

ProtectedFunction::ProtectedFunction(const Object& function) : Object(function) {
  if (L_) handler_ = detail::messageHandler(L_);
}

CallResult::CallResult(lua_State* L, int base, int first, int status) : L_(L), base_(base), first_(first), status_(status) {}

CallResult::CallResult(CallResult&& other) noexcept
    : L_(other.L_), base_(other.base_), first_(other.first_), status_(other.status_) {
  other.L_ = nullptr;
}

CallResult::~CallResult() {
  // Drops the handler, the results and whatever was pushed above them, so results living on one
  // stack must be destroyed newest first.
  if (L_) lua_settop(L_, base_ - 1);
}

int CallResult::count() const {
  // Counts up to the current top, so values pushed later count too: first 5 and top 6 give 2.
  return lua_gettop(L_) - first_ + 1;
}

std::string CallResult::error() const {
  if (valid() || lua_type(L_, first_) != LUA_TSTRING) return {};
  size_t size = 0;
  const char* text = lua_tolstring(L_, first_, &size);
  return std::string(text, size);
}

// ---- states --------------------------------------------------------------------------------

Table StateView::globals() const {
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  Table result(L_, -1);
  lua_pop(L_, 1);
  return result;
}

Object StateView::global(const char* name) const {
  lua_getglobal(L_, name);
  Object value(L_, -1);
  lua_pop(L_, 1);
  return value;
}

Table StateView::table(const char* name) const {
  detail::pushGlobalTable(L_, name);
  Table result(L_, -1);
  lua_pop(L_, 1);
  return result;
}

CallResult StateView::run(std::string_view code, const char* chunkName) const {
  // With 3 values on the stack, base is 4: the handler sits there, and the loaded function, then
  // its results, start at 5.
  const int base = lua_gettop(L_) + 1;
  lua_rawgeti(L_, LUA_REGISTRYINDEX, detail::messageHandler(L_));
  int status = luaL_loadbuffer(L_, code.data(), code.size(), chunkName);
  // A failed load leaves its message at base + 1 as a failed call does, but without a traceback,
  // because the handler never ran.
  if (status == 0) status = lua_pcall(L_, 0, LUA_MULTRET, base);
  return CallResult(L_, base, base + 1, status);
}

void StateView::setExceptionHandler(ExceptionHandler handler) const {
  detail::stateData(L_).exceptionHandler = handler;
}

State::State() : StateView(luaL_newstate()) {
  if (!L_) throw std::bad_alloc();
  // Set before stateData, whose allocations may raise an error outside any protected call.
  lua_atpanic(L_, &detail::panic);
  detail::stateData(L_);
}

void StateView::onClose(std::function<void()> hook) const {
  detail::stateData(detail::mainState(L_)).closeHooks.push_back(std::move(hook));
}

State::~State() {
  std::vector<std::function<void()>>& hooks = detail::stateData(L_).closeHooks;
  // A hook may add another; each runs once.
  while (!hooks.empty()) {
    // Takes the newest hook first, and moves it out before the call because a hook's own onClose
    // may reallocate the vector. With hooks A and B, B runs first; a C added by B runs before A.
    std::function<void()> hook = std::move(hooks.back());
    hooks.pop_back();
    try {
      hook();
    } catch (...) {
      // Closing goes on: nothing may keep the state open.
    }
  }
  // Closing also collects the record and its hook list, so the hooks reference is dead from here
  // on.
  lua_close(L_);
  detail::forgetStates();
}

}  // namespace torvo::binding
