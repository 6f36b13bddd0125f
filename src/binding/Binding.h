#pragma once

// The engine's Lua binding over the LuaJIT C API.
//
//   void lua_expose_usertypes_Timer(binding::StateView state) {
//     state.usertype<Timer>("Timer")
//         .constructors<Timer(), Timer(uint32_t)>()
//         .fn("update", resolve<bool(FrameTime)>(&Timer::update), resolve<bool(uint32_t)>(&Timer::update))
//         .field("total", &Timer::total)
//         .readonly("remaining", &Timer::remaining)
//         .meta(binding::Meta::ToString, &toString);
//     state.table("utils").fn("now", &now);
//     state.enumeration("FluidType", {{"None", FluidType::None}, {"Water", FluidType::Water}});
//   }
//
// Arguments and results convert through binding::Trait<T> (value types such as numbers, strings,
// HashedString) or, for every other class, as usertypes: a value result is copied into a new
// userdata, a reference or pointer result refers to the C++ object, a shared_ptr shares it, a
// unique_ptr hands it to Lua. Lists and maps passed by reference stay engine objects in Lua
// (`#`, 1-based indexing, `pairs`/`ipairs` methods); passed by value they are Lua tables.

#include "binding/detail/Function.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvo::binding {

class CallResult;

// A registry reference to a Lua value, tied to the main state of its thread (a reference made
// inside a coroutine is used from the main state). Empty (refers to nothing) is not nil. Every
// reference must be released before its state closes.
class Object {
public:
  Object() = default;
  Object(lua_State* L, int index);
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  bool empty() const { return ref_ == LUA_NOREF; }
  bool isNil() const { return ref_ == LUA_REFNIL; }
  // Refers to a value other than nil.
  bool valid() const { return ref_ != LUA_NOREF && ref_ != LUA_REFNIL; }
  int type() const;  // LUA_TNONE when empty
  lua_State* lua() const { return L_; }

  // Pushes the value (nil when empty) on L, a thread of the same state.
  void push(lua_State* L) const;
  void push() const { push(L_); }

  template <class T>
  T as() const;
  template <class T>
  bool is() const;

  void reset();

protected:
  lua_State* L_ = nullptr;
  int ref_ = LUA_NOREF;
};

class Table : public Object {
public:
  Table() = default;
  Table(lua_State* L, int index) : Object(L, index) {}

  template <class T = Object, class K>
  T get(const K& key) const;
  template <class K, class V>
  Table& set(const K& key, V&& value);
  // A function, or an overload set tried in order.
  template <class... F>
  Table& fn(const char* name, F&&... overloads);
  size_t size() const;  // the length operator without metamethods
};

// The outcome of a protected call. Its values (or the error) stay on the stack of the calling
// state until it is destroyed; keep it scoped.
class CallResult {
public:
  CallResult(lua_State* L, int base, int first, int status);
  CallResult(CallResult&& other) noexcept;
  CallResult(const CallResult&) = delete;
  CallResult& operator=(const CallResult&) = delete;
  ~CallResult();

  int status() const { return status_; }
  // Status 0 (ok) and 1 (yielded) count as success.
  bool valid() const { return status_ == 0 || status_ == LUA_YIELD; }
  int count() const;
  int index(int i = 0) const { return first_ + i; }
  lua_State* lua() const { return L_; }
  template <class T>
  T get(int i = 0) const {
    return detail::get<T>(L_, index(i));
  }
  // The error text of a failed call; empty when the error value is not a string.
  std::string error() const;

private:
  lua_State* L_;
  int base_;
  int first_;
  int status_;
};

// A function called for its result: a Lua error throws binding::Error with the error text.
class Function : public Object {
public:
  Function() = default;
  Function(lua_State* L, int index) : Object(L, index) {}

  template <class R = void, class... A>
  R call(A&&... args) const;
};

// Arguments are pushed as by Table::set: usertype values and lists are copied, pointers refer.
// A function called in protected mode through a message handler (the state's default handler
// unless another is given): the handler's result becomes the error text.
class ProtectedFunction : public Object {
public:
  ProtectedFunction() = default;
  ProtectedFunction(lua_State* L, int index);
  explicit ProtectedFunction(const Object& function);

  template <class... A>
  CallResult call(A&&... args) const;
  template <class... A>
  CallResult operator()(A&&... args) const {
    return call(std::forward<A>(args)...);
  }

private:
  int handler_ = LUA_NOREF;  // held by the state for its whole life
};

class Variadic {
public:
  std::vector<Object> values;
};

enum class Meta : uint8_t { Eq, Lt, Le, Add, Sub, Mul, Div, Unm, ToString, Len, Call, Index, NewIndex, Concat };

// The state's exception handler: called when a C++ exception leaves a bound function. Pushes the
// value to raise (one value) and returns 1. `exception` is null for exceptions of other types.
using ExceptionHandler = int (*)(lua_State* L, const std::exception* exception, std::string_view description);

struct EnumValue {
  template <class E>
  constexpr EnumValue(const char* name, E value) : name(name), value(static_cast<double>(value)) {}
  const char* name;
  double value;
};

namespace detail {
void registerUsertype(lua_State* L, TypeInfo& type, const char* name);
void setMember(lua_State* L, TypeInfo& type, const char* name);  // pops the value
void addProperty(lua_State* L, TypeInfo& type, const char* name, FunctionPtr getter, FunctionPtr setter);
void addField(lua_State* L, TypeInfo& type, const char* name, const FieldAccess& access);
void addBases(lua_State* L, TypeInfo& type);
void setMeta(lua_State* L, TypeInfo& type, Meta meta, FunctionPtr function);
void pushClassTable(lua_State* L, TypeInfo& type);
void makeEnum(lua_State* L, const char* name, std::span<const EnumValue> values);
void pushGlobalTable(lua_State* L, const char* name);  // made when absent
lua_State* mainState(lua_State* L);
int messageHandler(lua_State* L);  // registry reference of the state's default handler
[[noreturn]] void throwError(lua_State* L);  // the error value on top as binding::Error
// What indexing any reference to an object of the type by `name` gives, pushed when it cannot
// depend on the object: the class table's member, or nil. False, with nothing pushed, when a
// property or an __index fallback could answer, when a script replaced the type's __index, or when
// reading the class table raised.
bool pushSharedMember(lua_State* L, TypeInfo& type, const char* name);
}  // namespace detail

// Declares one usertype; every call adds to the Lua side at once.
template <class T>
class Usertype {
public:
  Usertype(lua_State* L, detail::TypeInfo& type) : L_(L), type_(type) {}

  template <class... Sigs>
  Usertype& constructors() {
    setFunction("new", detail::makeFunction(&detail::Constructor<T, Sigs>::make...));
    return *this;
  }
  // `new` through factories returning a shared_ptr<T> or unique_ptr<T> (owned by Lua) or a T.
  template <class... F>
  Usertype& factory(F&&... factories) {
    setFunction("new", detail::makeFunction(std::forward<F>(factories)...));
    return *this;
  }
  // Base classes, each listed with all of its own bases, nearest first.
  template <class... B>
  Usertype& bases() {
    const detail::BaseLink links[] = {
        {[]() -> detail::TypeInfo* { return &detail::typeFor<B>(); },
         [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }}...};
    detail::addBases(type_, links, sizeof...(B));
    detail::addBases(L_, type_);
    return *this;
  }
  // A method (called with a colon) or a static function (called with a dot); several callables
  // make an overload set tried in the listed order.
  template <class... F>
  Usertype& fn(const char* name, F&&... overloads) {
    setFunction(name, detail::makeFunction(std::forward<F>(overloads)...));
    return *this;
  }
  template <class M, class C>
  Usertype& field(const char* name, M C::*member) {
    detail::addField(L_, type_, name, detail::makeField<T, true>(member));
    return *this;
  }
  // Reading gives the member (a usertype member by reference); assigning raises an error.
  template <class M, class C>
  Usertype& readonly(const char* name, M C::*member) {
    detail::addField(L_, type_, name, detail::makeField<T, false>(member));
    return *this;
  }
  template <class G>
  Usertype& readonly(const char* name, G&& getter) {
    detail::addProperty(L_, type_, name, detail::makeFunction(std::forward<G>(getter)), nullptr);
    return *this;
  }
  template <class G, class S>
  Usertype& property(const char* name, G&& getter, S&& setter) {
    detail::addProperty(L_, type_, name, detail::makeFunction(std::forward<G>(getter)),
                        detail::makeFunction(std::forward<S>(setter)));
    return *this;
  }
  // A value in the usertype's table (a constant; instances see it too).
  template <class V>
  Usertype& value(const char* name, V&& value) {
    detail::pushArgument<V>(L_, std::forward<V>(value));
    detail::setMember(L_, type_, name);
    return *this;
  }
  // Index and NewIndex are tried after the members: (self, key) and (self, key, value).
  template <class... F>
  Usertype& meta(Meta meta, F&&... overloads) {
    detail::setMeta(L_, type_, meta, detail::makeFunction(std::forward<F>(overloads)...));
    return *this;
  }

  Table table() const {
    detail::pushClassTable(L_, type_);
    Table result(L_, -1);
    lua_pop(L_, 1);
    return result;
  }

private:
  void setFunction(const char* name, detail::FunctionPtr function) {
    detail::pushFunction(L_, std::move(function));
    detail::setMember(L_, type_, name);
  }

  lua_State* L_;
  detail::TypeInfo& type_;
};

// A view of a state: what registration functions take.
class StateView {
public:
  StateView(lua_State* L) : L_(L) {}

  lua_State* lua() const { return L_; }
  operator lua_State*() const { return L_; }

  Table globals() const;
  // The global `name`, whatever it holds (nil when unset).
  Object global(const char* name) const;
  // The global table `name`, created when absent.
  Table table(const char* name) const;
  // Creates the usertype and its global table `name`; a second name for the same C++ type names
  // the same usertype.
  template <class T>
  Usertype<T> usertype(const char* name) const {
    detail::registerUsertype(L_, detail::typeFor<T>(), name);
    return Usertype<T>(L_, detail::typeFor<T>());
  }
  // An already registered usertype, to add members to it.
  template <class T>
  Usertype<T> usertype() const {
    return Usertype<T>(L_, detail::typeFor<T>());
  }
  // A read-only table of named numbers.
  void enumeration(const char* name, std::initializer_list<EnumValue> values) const {
    detail::makeEnum(L_, name, std::span<const EnumValue>(values.begin(), values.size()));
  }
  // The same from a list built at run time.
  void enumeration(const char* name, std::span<const EnumValue> values) const { detail::makeEnum(L_, name, values); }
  template <class... F>
  const StateView& fn(const char* name, F&&... overloads) const {
    globals().fn(name, std::forward<F>(overloads)...);
    return *this;
  }
  template <class V>
  const StateView& set(const char* name, V&& value) const {
    globals().set(name, std::forward<V>(value));
    return *this;
  }
  template <class T = Object>
  T get(const char* name) const {
    return globals().get<T>(name);
  }

  // Compiles and runs a chunk in protected mode through the default message handler.
  CallResult run(std::string_view code, const char* chunkName = "=chunk") const;

  void setExceptionHandler(ExceptionHandler handler) const;

  // Runs `hook` when the owning State is destroyed, before the state closes (last added first), so
  // that engine objects can release the references they hold into it.
  void onClose(std::function<void()> hook) const;

protected:
  lua_State* L_;
};

// Owns a state: luaL_newstate with the panic function (an error outside any protected call
// throws binding::Error with its text) and the default message handler.
class State : public StateView {
public:
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

// ---- traits of the reference types -------------------------------------------------------------

template <>
struct Trait<Object> {
  static constexpr const char* name = "value";
  static bool check(lua_State*, int) { return true; }
  static Object get(lua_State* L, int index) { return Object(L, index); }
  static int push(lua_State* L, const Object& value) {
    value.push(L);
    return 1;
  }
};

template <>
struct Trait<Table> {
  static constexpr const char* name = "table";
  static bool check(lua_State* L, int index) { return lua_istable(L, index); }
  static Table get(lua_State* L, int index) {
    if (!lua_istable(L, index) && !lua_isnoneornil(L, index)) detail::throwArgument(L, index, "table");
    return Table(L, index);
  }
  static int push(lua_State* L, const Table& value) {
    value.push(L);
    return 1;
  }
};

// Any value is taken: one that cannot be called fails when it is called, like any other error.
template <class F>
struct FunctionTrait {
  static constexpr const char* name = "function";
  static bool check(lua_State* L, int index) { return lua_isfunction(L, index); }
  static F get(lua_State* L, int index) { return F(L, index); }
  static int push(lua_State* L, const F& value) {
    value.push(L);
    return 1;
  }
};
template <>
struct Trait<Function> : FunctionTrait<Function> {};
template <>
struct Trait<ProtectedFunction> : FunctionTrait<ProtectedFunction> {};

template <>
struct Trait<Variadic> {
  static constexpr const char* name = "value";
  static bool check(lua_State*, int) { return true; }
  static Variadic get(lua_State* L, int index) {
    Variadic result;
    for (int i = index, top = lua_gettop(L); i <= top; ++i) result.values.emplace_back(L, i);
    return result;
  }
  static int push(lua_State* L, const Variadic& value) {
    for (const Object& item : value.values) item.push(L);
    return static_cast<int>(value.values.size());
  }
};

// A callable held by C++: from a Lua function (called in protected mode; an error throws
// binding::Error with its text) or nil (empty); pushed as a bound function.
template <class R, class... A>
struct Trait<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static constexpr const char* name = "function";
  static bool check(lua_State* L, int index) { return lua_isnoneornil(L, index) || lua_isfunction(L, index); }
  static F get(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return F();
    ProtectedFunction function = Trait<ProtectedFunction>::get(L, index);
    return [function](A... args) -> R {
      CallResult result = function.call(std::forward<A>(args)...);
      if (!result.valid()) throw Error(result.error());
      if constexpr (!std::is_void_v<R>) return result.get<R>();
    };
  }
  static int push(lua_State* L, const F& value) {
    if (!value) lua_pushnil(L);
    else detail::pushFunction(L, detail::makeFunction(F(value)));
    return 1;
  }
};

// ---- template members ----------------------------------------------------------------------

template <class T>
T Object::as() const {
  lua_State* L = L_;
  push(L);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 1); }
  } pop{L};
  return detail::get<T>(L, -1);
}

template <class T>
bool Object::is() const {
  if (empty()) return false;
  push(L_);
  const bool result = detail::check<T>(L_, -1);
  lua_pop(L_, 1);
  return result;
}

template <class T, class K>
T Table::get(const K& key) const {
  push(L_);
  detail::push<const K&>(L_, key);
  lua_gettable(L_, -2);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 2); }
  } pop{L_};
  return detail::get<T>(L_, -1);
}

template <class K, class V>
Table& Table::set(const K& key, V&& value) {
  push(L_);
  detail::push<const K&>(L_, key);
  detail::pushArgument<V>(L_, std::forward<V>(value));
  lua_settable(L_, -3);
  lua_pop(L_, 1);
  return *this;
}

template <class... F>
Table& Table::fn(const char* name, F&&... overloads) {
  push(L_);
  detail::pushFunction(L_, detail::makeFunction(std::forward<F>(overloads)...));
  lua_setfield(L_, -2, name);
  lua_pop(L_, 1);
  return *this;
}

template <class R, class... A>
R Function::call(A&&... args) const {
  const int base = lua_gettop(L_);
  struct Restore {
    lua_State* L;
    int top;
    ~Restore() { lua_settop(L, top); }
  } restore{L_, base};
  push(L_);
  const int count = (0 + ... + detail::pushArgument<A>(L_, std::forward<A>(args)));
  if (lua_pcall(L_, count, std::is_void_v<R> ? 0 : 1, 0) != 0) detail::throwError(L_);
  if constexpr (!std::is_void_v<R>) return detail::get<R>(L_, -1);
}

template <class... A>
CallResult ProtectedFunction::call(A&&... args) const {
  lua_State* L = L_ ? L_ : nullptr;
  const int base = lua_gettop(L) + 1;
  const bool handled = handler_ != LUA_NOREF;
  if (handled) lua_rawgeti(L, LUA_REGISTRYINDEX, handler_);
  push(L);
  const int count = (0 + ... + detail::pushArgument<A>(L, std::forward<A>(args)));
  const int status = lua_pcall(L, count, LUA_MULTRET, handled ? base : 0);
  return CallResult(L, base, handled ? base + 1 : base, status);
}

}  // namespace torvo::binding
