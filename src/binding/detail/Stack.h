/*
 * Turns Lua arguments into C++ parameters and C++ results into Lua values, choosing the route at
 * compile time from the declared type. `check`, `get`, `ReadsObject` and `expectedName` sort a
 * parameter type through the same sequence of cases, so a case added to one has to be added to the
 * others. Bound calls check their arguments before reading them, then hand the result to `push`.
 * Objects go through `typeFor`, which returns the type's process-wide record with its container,
 * shared-owner and tracker hooks filled in; the container hooks call back into `check`, `get` and
 * `push` for keys and elements.
 */
#pragma once

// Conversions between the Lua stack and C++ values: the built-in traits and the one dispatch that
// picks, for each parameter or result type, a trait, an engine list or map, or a usertype.

#include "binding/Trait.h"
#include "binding/detail/Core.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace torvo::binding {

namespace detail {

// Lua numbers reach integer parameters rounded to the nearest integer, halves away from zero;
// NaN, infinities and values outside the 64-bit range give 0. Narrower types keep the low bits.
int64_t toInteger(double value);
uint64_t toUnsigned(double value);
double numberAt(lua_State* L, int index);  // a number or a numeric string; throws otherwise

// These tests match the bare type, so callers strip const and references first: asked directly
// about `const std::optional<int>&`, the answer would be false.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsUnique : std::false_type {};
template <class T, class D>
struct IsUnique<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
// A pair is handled as a tuple of two because `std::apply` accepts both.
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

// The self argument of a member function: always the object itself, never a converted copy.
template <class C>
struct Self {};
template <class T>
struct IsSelf : std::false_type {};
template <class C>
struct IsSelf<Self<C>> : std::true_type {};

// Looks for `get` alone: a Trait specialization without one does not count, and its type falls
// through to the later cases.
template <class U>
concept HasTrait = requires { &Trait<U>::get; };

// Both `key_type` and `mapped_type` are needed, so a `std::set` is no map; having no `operator[]`,
// it is no sequence either.
template <class U>
concept MapLike = requires(U& u, const typename U::key_type& key) {
  typename U::mapped_type;
  u.find(key);
  u.size();
};

// Maps are ruled out first, since a map with integer keys also has `value_type`, `operator[]`,
// `size` and `begin`. `push_back` is not asked for, so `std::array` qualifies and growth is tested
// separately where it matters.
template <class U>
concept SequenceLike = !MapLike<U> && requires(U& u, size_t i) {
  typename U::value_type;
  u[i];
  u.size();
  u.begin();
};

// A trait wins over the shape of the type: `std::string` looks like a sequence but converts as a
// string.
template <class U>
concept Container = !HasTrait<U> && (MapLike<U> || SequenceLike<U>);

// Recognizes a file-system path by its members, so that `get` can stop the build with a helpful
// message instead of treating the path as a usertype.
template <class U>
concept PathLike = requires {
  typename U::string_type;
  U::preferred_separator;
};

// Also true for other class types such as `std::optional`, `std::shared_ptr` and `std::tuple`;
// code that must treat those apart has to exclude them itself, as `pushArgument` does.
template <class U>
inline constexpr bool IsUsertype = !HasTrait<U> && !Container<U> && std::is_class_v<U>;

// The operations of one container type with the type erased. `container` must point at exactly the
// type the table was built for, as each function casts straight back to it; `key` and `value` are
// stack indices, not values.
struct ContainerOps {
  bool map;
  size_t (*size)(void* container);
  // Pushes the value under the key at `key` (nil when absent).
  int (*get)(lua_State* L, void* container, int key);
  // In a map, nil as the value removes the key. In a list, an index outside the range it can write
  // or append to throws Error.
  void (*set)(lua_State* L, void* container, int key, int value);
  // Pushes the key and value after the key at `key` (nil: the first); returns 0 at the end.
  int (*next)(lua_State* L, void* container, int key);
};

template <class U>
const ContainerOps& containerOps();

// `typeOf` gives the same record but does not fill the hooks, so code that relies on `container`,
// `sharedFromThis` or `tracker` needs the type to have passed through here first.
template <class U>
TypeInfo& typeFor() {
  TypeInfo& info = typeOf<U>();
  if constexpr (Container<U>) {
    // The initializer of a local static runs once per U, even when threads arrive together, so the
    // hook is written a single time; the comma expression merely gives `once` a value.
    static const bool once = (info.container = &containerOps<U>(), true);
    (void)once;
  }
  if constexpr (requires(U* u) { u->shared_from_this(); }) {
    // The hook casts back from `void*` without adjusting the address, so it must be handed a
    // pointer to the U itself, not to a base part of it.
    static const bool once = (info.sharedFromThis = [](void* object) -> std::shared_ptr<void> {
      return static_cast<U*>(object)->shared_from_this();
    }, true);
    (void)once;
  }
  if constexpr (std::is_base_of_v<Tracked, U>) {
    static const bool once = (info.tracker = [](void* object) -> Tracker& {
      return static_cast<U*>(object)->tracker();
    }, true);
    (void)once;
  }
  return info;
}

// Finds the record and address under which an object is pushed, so that a script holding a result
// declared as a base still sees the members of the derived type. `object` must not be null,
// because `typeid` of a dereferenced null pointer throws.
template <class V>
std::pair<TypeInfo*, void*> mostDerived(V* object) {
  if constexpr (std::is_polymorphic_v<V>) {
    const std::type_info& dynamic = typeid(*object);
    if (dynamic != typeid(V)) {
      if (TypeInfo* type = findType(dynamic)) {
        // With multiple inheritance the whole object can start at another address than its V part,
        // and the box needs the address that belongs to the type it names.
        void* whole = dynamic_cast<void*>(object);
        // The derived type is used only if its base list leads back to this very address. If the
        // list does not include V, `castTo` gives null and the object is pushed as a plain V, so
        // it can still be passed where a V is expected.
        if (castTo(*type, whole, typeOf<V>()) == object) return {type, whole};
      }
    }
  }
  return {&typeFor<V>(), object};
}

template <class T>
void pushPointer(lua_State* L, T* object) {
  using V = std::remove_cv_t<T>;
  if (!object) {
    lua_pushnil(L);
    return;
  }
  // Const is dropped here: the box stores an untyped pointer and has no place to record it.
  auto [type, whole] = mostDerived<V>(const_cast<V*>(object));
  pushReference(L, *type, whole);
}

// Runs the destructor without freeing memory, because the object was built inside the userdata,
// whose memory belongs to Lua's collector.
template <class U>
void destroyValue(Box* box) {
  static_cast<U*>(box->object)->~U();
}

template <class U, class A>
void pushValue(lua_State* L, A&& value) {
  // A struct of three floats needs no destructor, so it gets the metatable without `__gc` and a
  // null `destroy`; a type holding a `std::string` gets both.
  constexpr bool collected = !std::is_trivially_destructible_v<U>;
  TypeInfo& type = typeFor<U>();
  Box* box;
  void* storage = beginValue(L, sizeof(U), alignof(U), &box, type, collected);
  U* object = new (storage) U(std::forward<A>(value));
  // Has to follow the construction: it is what makes the box name a type and a destructor, so a
  // constructor that throws never leads to destroying an unbuilt object.
  finishValue(box, type, object, collected ? &destroyValue<U> : nullptr);
}

template <class T>
void pushSharedPointer(lua_State* L, std::shared_ptr<T> pointer) {
  using V = std::remove_cv_t<T>;
  if (!pointer) {
    lua_pushnil(L);
    return;
  }
  // Reads the pointer before the next line moves it away.
  auto [type, whole] = mostDerived<V>(const_cast<V*>(pointer.get()));
  // The owner is kept for its share of the ownership; the address it stores may differ from
  // `whole`, which is why `sharedAt` supplies the object pointer itself.
  pushShared(L, *type, whole, std::shared_ptr<void>(std::move(pointer)));
}

// Gives C++ a shared pointer that joins the existing ownership rather than starting a second
// count, which would delete the object twice. Nil or a missing argument gives an empty pointer.
template <class T>
std::shared_ptr<T> sharedAt(lua_State* L, int index) {
  using V = std::remove_cv_t<T>;
  if (lua_isnoneornil(L, index)) return nullptr;
  V* object = static_cast<V*>(objectAt(L, index, typeFor<V>()));
  const Box& box = *toBox(L, index);
  // The aliasing constructor shares the owner's count while pointing at `object`, which may be a
  // base part of what the box holds.
  if (const std::shared_ptr<void>* owner = sharedOwner(box)) return std::shared_ptr<T>(*owner, object);
  // The hook belongs to the type the box names, so it gets the box's own address, not `object`,
  // which has already been moved to V.
  if (box.type->sharedFromThis) return std::shared_ptr<T>(box.type->sharedFromThis(boxObject(box)), object);
  throw Error(std::string("bad argument #") + std::to_string(index) + " (" + typeFor<V>().displayName() +
              " is not held by a shared pointer)");
}

template <class U>
struct ContainerValue;

// ---- reading a parameter -------------------------------------------------------------------

template <class P>
bool check(lua_State* L, int index);

template <class P>
decltype(auto) get(lua_State* L, int index) {
  using U = std::remove_cvref_t<P>;
  // A non-const reference lets the callee change its argument, so it must bind to a real object
  // and not to a converted temporary. `const std::vector<int>&` accepts a Lua table,
  // `std::vector<int>&` needs a container userdata, and `int&` does not compile.
  constexpr bool mutableRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  static_assert(!PathLike<U> || HasTrait<U>, "include binding/Path.h to bind file-system paths");
  if constexpr (std::is_same_v<U, lua_State*>) {
    return L;
  } else if constexpr (IsOptional<U>::value) {
    if (lua_isnoneornil(L, index)) return U{};
    // The inner type is read as a value, so an optional usertype holds a copy of the object.
    return U{get<typename U::value_type>(L, index)};
  } else if constexpr (HasTrait<U> && !mutableRef) {
    return Trait<U>::get(L, index);
  } else if constexpr (std::is_pointer_v<U>) {
    using T = std::remove_cv_t<std::remove_pointer_t<U>>;
    return static_cast<T*>(pointerAt(L, index, typeFor<T>()));
  } else if constexpr (IsShared<U>::value) {
    return sharedAt<typename U::element_type>(L, index);
  } else if constexpr (Container<U> && !mutableRef) {
    return ContainerValue<U>::fromLua(L, index);
  } else {
    static_assert(std::is_class_v<U>, "no Lua conversion for this type");
    // Yields a reference to the object in place; a copy is made only if the parameter itself is
    // taken by value. No null test is needed, because `objectAt` throws when there is no such
    // object.
    return *static_cast<U*>(objectAt(L, index, typeFor<U>()));
  }
}

// Whether reading a parameter of type P comes down to the usertype object at its index, as the
// last case of `get` does.
template <class P>
inline constexpr bool ReadsObject = [] {
  using U = std::remove_cvref_t<P>;
  constexpr bool mutableRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  // The negation of every earlier case in `get`. If the two drifted apart, `checkArgument` would
  // demand a userdata for a type that `get` converts: `const std::vector<int>&` must give false
  // here and `std::vector<int>&` true.
  return !(std::is_same_v<U, lua_State*> || IsOptional<U>::value || (HasTrait<U> && !mutableRef) ||
           std::is_pointer_v<U> || IsShared<U>::value || (Container<U> && !mutableRef));
}();

// What a parameter of type P takes, as an argument error names it: Lua's own type names for
// values ("number", "string"), a trait's `name`, a usertype's name for its objects.
template <class P>
const char* expectedName() {
  using U = std::remove_cvref_t<P>;
  constexpr bool mutableRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  if constexpr (std::is_same_v<U, lua_State*>) {
    return "value";  // takes nothing from the stack: never refused
  } else if constexpr (IsOptional<U>::value) {
    return expectedName<typename U::value_type>();
  } else if constexpr (HasTrait<U> && !mutableRef) {
    return Trait<U>::name;
  } else if constexpr (std::is_pointer_v<U>) {
    return typeFor<std::remove_cv_t<std::remove_pointer_t<U>>>().displayName();
  } else if constexpr (IsShared<U>::value) {
    return typeFor<std::remove_cv_t<typename U::element_type>>().displayName();
  } else if constexpr (Container<U> && !mutableRef) {
    // A container userdata of the same type is accepted too; the message names just the table.
    return "table";
  } else {
    return typeFor<U>().displayName();
  }
}

template <class C>
C& selfAt(lua_State* L, int index) {
  using V = std::remove_cv_t<C>;
  // Const is stripped for the lookup, so const and non-const member functions check against the
  // same type record.
  return *static_cast<V*>(objectAt(L, index, typeFor<V>()));
}

template <class P>
bool check(lua_State* L, int index) {
  using U = std::remove_cvref_t<P>;
  constexpr bool mutableRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  if constexpr (std::is_same_v<U, lua_State*>) {
    return true;
  } else if constexpr (IsOptional<U>::value) {
    // A missing argument passes here as nil does, whereas the pointer cases below use `lua_isnil`,
    // which is false for an index beyond the top.
    return lua_isnoneornil(L, index) || check<typename U::value_type>(L, index);
  } else if constexpr (HasTrait<U> && !mutableRef) {
    return Trait<U>::check(L, index);
  } else if constexpr (std::is_pointer_v<U>) {
    return lua_isnil(L, index) || isObject(L, index, typeFor<std::remove_cv_t<std::remove_pointer_t<U>>>());
  } else if constexpr (IsShared<U>::value) {
    return lua_isnil(L, index) || isObject(L, index, typeFor<std::remove_cv_t<typename U::element_type>>());
  } else if constexpr (Container<U> && !mutableRef) {
    // Looks at the table, not at its elements. A table with an unsuitable element can pass, and
    // the error then comes from `get`, after the overload has been chosen.
    return lua_type(L, index) == LUA_TTABLE || isObject(L, index, typeFor<U>());
  } else {
    return isObject(L, index, typeFor<U>());
  }
}

// ---- pushing a result ----------------------------------------------------------------------

// R is the declared type: an lvalue reference to a usertype pushes a reference to the object
// itself, a value pushes a copy owned by Lua.
template <class R>
int push(lua_State* L, R&& value) {
  using U = std::remove_cvref_t<R>;
  // A string literal arrives as a reference to an array, which `std::is_pointer` does not match.
  // It is copied up to its first zero byte.
  if constexpr (std::is_array_v<std::remove_reference_t<R>>) {
    lua_pushstring(L, value);
    return 1;
  } else if constexpr (IsTuple<U>::value) {
    // Each item becomes a Lua result of its own and the counts are summed, so a `std::pair<int,
    // bool>` returns 2.
    return std::apply([L](auto&&... items) { return (0 + ... + push<decltype(items)>(L, std::forward<decltype(items)>(items))); },
                      std::forward<R>(value));
  } else if constexpr (IsOptional<U>::value) {
    if (!value) {
      lua_pushnil(L);
      return 1;
    }
    // Copies the content into a fresh value so that Lua owns it. Passing `*value` on as a
    // reference would push a pointer into the optional, which may be a temporary.
    return push<typename U::value_type>(L, typename U::value_type(*value));
  } else if constexpr (HasTrait<U>) {
    return Trait<U>::push(L, value);
  } else if constexpr (std::is_pointer_v<U>) {
    pushPointer(L, value);
    return 1;
  } else if constexpr (IsShared<U>::value) {
    pushSharedPointer(L, value);
    return 1;
  } else if constexpr (IsUnique<U>::value) {
    // Ownership leaves the unique pointer, and its deleter goes along into the shared one. An
    // empty pointer ends up as nil.
    pushSharedPointer(L, std::shared_ptr<typename U::element_type>(std::move(value)));
    return 1;
  } else if constexpr (Container<U> && !std::is_lvalue_reference_v<R>) {
    // Only a container returned by value becomes a new table; one returned by reference takes the
    // next case, so scripts work on the C++ container itself.
    return ContainerValue<U>::toLua(L, value);
  } else if constexpr (std::is_lvalue_reference_v<R>) {
    // Lua gets the address, so the referenced object has to outlive the call.
    pushPointer(L, &value);
    return 1;
  } else {
    static_assert(std::is_class_v<U>, "no Lua conversion for this type");
    pushValue<U>(L, std::move(value));
    return 1;
  }
}

// Values handed to Lua by C++ callers (call arguments, table entries): usertype objects and lists
// are copied, since the script may keep them; a pointer gives Lua a reference instead.
template <class A>
int pushArgument(lua_State* L, A&& value) {
  using U = std::remove_cvref_t<A>;
  constexpr bool copied = (IsUsertype<U> && !IsShared<U>::value && !IsUnique<U>::value && !IsOptional<U>::value &&
                           !IsTuple<U>::value) ||
                          Container<U>;
  // Temporaries already end up as values owned by Lua. An lvalue usertype or container would be
  // pushed by address, hence the explicit copy; strings and numbers need none, as their traits
  // push the value.
  if constexpr (copied && std::is_lvalue_reference_v<A>) return push<U>(L, U(value));
  else return push<A>(L, std::forward<A>(value));
}

}  // namespace detail

// ---- built-in value traits -----------------------------------------------------------------

template <>
struct Trait<bool> {
  static constexpr const char* name = "boolean";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN; }
  // Where no `check` came first, as for table elements, Lua's truth rule applies: nil and false
  // give false, and 0 gives true.
  static bool get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
  static int push(lua_State* L, bool value) {
    lua_pushboolean(L, value);
    return 1;
  }
};

template <class T>
struct Trait<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr const char* name = "number";
  // Stricter than `get`: the string "5" is refused here, which keeps number and string overloads
  // apart, while `get` alone would convert it.
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
  static T get(lua_State* L, int index) { return fromNumber(detail::numberAt(L, index)); }
  static T fromNumber(double number) {
    // Values from 2^63 up do not fit the signed conversion, so 64-bit unsigned types have their
    // own. For the others, 2.5 becomes 3 and -2.5 becomes -3, and a `uint8_t` takes 300 as 44 (300
    // - 256) and -1 as 255.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) return static_cast<T>(detail::toUnsigned(number));
    return static_cast<T>(detail::toInteger(number));
  }
  static int push(lua_State* L, T value) {
    // Lua numbers are doubles, so integers beyond 2^53 in magnitude may be rounded.
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
  }
};

template <class T>
struct Trait<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static constexpr const char* name = "number";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
  static T get(lua_State* L, int index) { return fromNumber(detail::numberAt(L, index)); }
  static T fromNumber(double number) { return static_cast<T>(number); }
  static int push(lua_State* L, T value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
  }
};

template <class T>
struct Trait<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = std::underlying_type_t<T>;
  static constexpr const char* name = "number";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
  // The number is not compared with the enumerators, so the result may be a value that none of
  // them names.
  static T get(lua_State* L, int index) { return static_cast<T>(Trait<Underlying>::get(L, index)); }
  static int push(lua_State* L, T value) { return Trait<Underlying>::push(L, static_cast<Underlying>(value)); }
};

template <>
struct Trait<std::string_view> {
  static constexpr const char* name = "string";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  static std::string_view get(lua_State* L, int index);
  static int push(lua_State* L, std::string_view value) {
    // Pushed with its length, so zero bytes inside the text survive.
    lua_pushlstring(L, value.data(), value.size());
    return 1;
  }
};

template <>
struct Trait<std::string> {
  static constexpr const char* name = "string";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  static std::string get(lua_State* L, int index) { return std::string(Trait<std::string_view>::get(L, index)); }
  static int push(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    return 1;
  }
};

template <>
struct Trait<const char*> {
  static constexpr const char* name = "string";
  static bool check(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }
  // The length is lost here: C++ code reading up to the terminator stops at the first zero byte
  // inside the string.
  static const char* get(lua_State* L, int index) { return Trait<std::string_view>::get(L, index).data(); }
  static int push(lua_State* L, const char* value) {
    // Null becomes nil, but `check` above takes strings only, so a parameter that may be nil has
    // to be a `std::optional`.
    if (value) lua_pushstring(L, value);
    else lua_pushnil(L);
    return 1;
  }
};

template <>
struct Trait<std::nullptr_t> {
  static constexpr const char* name = "nil";
  static bool check(lua_State* L, int index) { return lua_isnoneornil(L, index); }
  static std::nullptr_t get(lua_State*, int) { return nullptr; }
  static int push(lua_State* L, std::nullptr_t) {
    lua_pushnil(L);
    return 1;
  }
};

// ---- engine lists and maps -------------------------------------------------------------------

namespace detail {

int pushContainerIterator(lua_State* L, int container);

template <class U>
const ContainerOps& containerOps() {
  // Built on first use and kept for the life of the process, so the pointer that `typeFor` stores
  // in the record stays valid.
  static const ContainerOps ops = [] {
    ContainerOps result{};
    result.map = MapLike<U>;
    result.size = [](void* c) -> size_t { return static_cast<U*>(c)->size(); };
    if constexpr (MapLike<U>) {
      using K = typename U::key_type;
      using V = typename U::mapped_type;
      result.get = [](lua_State* L, void* c, int key) -> int {
        // A key of another type cannot be in the map, so it reads as nil, as a missing key of a
        // Lua table does, instead of raising an error.
        if (!check<K>(L, key)) {
          lua_pushnil(L);
          return 1;
        }
        U& map = *static_cast<U*>(c);
        auto found = map.find(get<K>(L, key));
        if (found == map.end()) {
          lua_pushnil(L);
          return 1;
        }
        // A usertype or container element is pushed as a reference into the map, so a script
        // changes it in place; numbers and strings are pushed as values. Such a reference holds
        // only while the element stays where it is.
        return push<V&>(L, found->second);
      };
      result.set = [](lua_State* L, void* c, int key, int value) {
        U& map = *static_cast<U*>(c);
        if (lua_isnil(L, value)) map.erase(get<K>(L, key));
        else map.insert_or_assign(get<K>(L, key), V(get<const V&>(L, value)));
      };
      result.next = [](lua_State* L, void* c, int key) -> int {
        U& map = *static_cast<U*>(c);
        auto it = map.begin();
        if (!lua_isnil(L, key)) {
          // No iterator is kept between steps: the previous key is looked up again each time. If
          // that key was erased in the meantime, the lookup fails and the traversal ends.
          it = map.find(get<K>(L, key));
          if (it != map.end()) ++it;
        }
        if (it == map.end()) return 0;
        push<const K&>(L, it->first);
        push<V&>(L, it->second);
        return 2;
      };
    } else {
      using V = typename U::value_type;
      result.get = [](lua_State* L, void* c, int key) -> int {
        U& sequence = *static_cast<U*>(c);
        if (lua_type(L, key) == LUA_TNUMBER) {
          const int64_t i = toInteger(lua_tonumber(L, key));
          // Lua counts from 1. In a list of 3, index 3 reads `sequence[2]`, 2.5 rounds to 3 and
          // reads the same element, and 0 or 4 gives nil. Testing `i >= 1` first keeps a negative
          // index from turning into a huge unsigned one.
          if (i >= 1 && static_cast<uint64_t>(i) <= sequence.size()) return push<V&>(L, sequence[i - 1]);
        }
        lua_pushnil(L);
        return 1;
      };
      result.set = [](lua_State* L, void* c, int key, int value) {
        U& sequence = *static_cast<U*>(c);
        // A key that is not a number becomes 0, which matches neither an element nor the append
        // position and so reaches the throw.
        const int64_t i = lua_type(L, key) == LUA_TNUMBER ? toInteger(lua_tonumber(L, key)) : 0;
        if (i >= 1 && static_cast<uint64_t>(i) <= sequence.size()) {
          sequence[i - 1] = get<const V&>(L, value);
          return;
        }
        if constexpr (requires(U& u, V v) { u.push_back(v); }) {
          // The position just past the end appends: with 3 elements, 4 adds one and 5 throws. A
          // container without `push_back`, such as `std::array`, throws for 4 as well.
          if (static_cast<uint64_t>(i) == sequence.size() + 1) {
            sequence.push_back(get<const V&>(L, value));
            return;
          }
        }
        throw Error("index out of range for a list of " + std::to_string(sequence.size()) + " elements");
      };
      result.next = [](lua_State* L, void* c, int key) -> int {
        U& sequence = *static_cast<U*>(c);
        // Nil starts at 1, any other key moves on by one. The size is read anew at each step, so
        // elements appended during a loop are visited too; with 2 elements, key 2 leads to 3 and
        // the end.
        const int64_t i = lua_isnil(L, key) ? 1 : toInteger(lua_tonumber(L, key)) + 1;
        if (i < 1 || static_cast<uint64_t>(i) > sequence.size()) return 0;
        lua_pushnumber(L, static_cast<lua_Number>(i));
        push<V&>(L, sequence[i - 1]);
        return 2;
      };
    }
    return result;
  }();
  return ops;
}

// Lists and maps passed by value: from a Lua table (a list reads index 0 when present, then 1 up
// to the first nil) or a container userdata of the same type; returned by value as a new table.
template <class U>
struct ContainerValue {
  static U fromLua(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return U(*static_cast<U*>(objectAt(L, index, typeFor<U>())));
    // Pushing keys and elements below would shift what a negative index refers to, so it is made
    // absolute: with 5 values on the stack, -1 becomes 5.
    if (index < 0) index = lua_gettop(L) + index + 1;
    U result{};
    if constexpr (MapLike<U>) {
      using K = typename U::key_type;
      using V = typename U::mapped_type;
      lua_pushnil(L);
      while (lua_next(L, index)) {
        const int top = lua_gettop(L);
        // Different Lua keys can convert to the same K, as 1 and 1.2 do for an integer key. The
        // one visited last wins, and Lua leaves the order of visits open.
        result.insert_or_assign(get<K>(L, top - 1), V(get<const V&>(L, top)));
        // Removes the value but leaves the key, which `lua_next` needs to find the following
        // entry.
        lua_pop(L, 1);
      }
    } else {
      using V = typename U::value_type;
      size_t out = 0;
      auto append = [&](int top) {
        if constexpr (requires(U& u, V v) { u.push_back(v); }) {
          result.push_back(get<const V&>(L, top));
        } else if (out < result.size()) {
          // A container of fixed size is filled by position, and surplus elements are dropped.
          // Elements the table does not supply keep their initial value: {1, 2} read as a
          // `std::array<int, 3>` gives 1, 2, 0.
          result[out++] = get<const V&>(L, top);
        }
      };
      // An element at index 0 goes in front of the others, so a table with a at 0, b at 1 and c at
      // 2 reads as a, b, c. Raw access bypasses metamethods.
      lua_rawgeti(L, index, 0);
      if (!lua_isnil(L, -1)) append(lua_gettop(L));
      lua_pop(L, 1);
      for (int i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        // The first gap ends the list: {1, nil, 3} reads as a single element.
        if (lua_isnil(L, -1)) {
          lua_pop(L, 1);
          break;
        }
        append(lua_gettop(L));
        lua_pop(L, 1);
      }
    }
    return result;
  }

  static int toLua(lua_State* L, const U& container) {
    // Reserves the array part for a list and the hash part for a map, so the table need not grow
    // while it is filled.
    lua_createtable(L, MapLike<U> ? 0 : static_cast<int>(container.size()), MapLike<U> ? static_cast<int>(container.size()) : 0);
    if constexpr (MapLike<U>) {
      for (const auto& [key, value] : container) {
        push<const typename U::key_type&>(L, key);
        // Copies the element so that the table owns it and does not depend on `container`, which
        // is usually a temporary result.
        push<typename U::mapped_type>(L, typename U::mapped_type(value));
        // The table is at -3 because the key and the value each take one slot above it.
        lua_rawset(L, -3);
      }
    } else {
      int i = 0;
      for (const auto& value : container) {
        push<typename U::value_type>(L, typename U::value_type(value));
        // The increment comes first, so elements land at 1, 2 and so on. A null pointer is stored
        // as nil and leaves a gap, where `fromLua` would stop reading.
        lua_rawseti(L, -2, ++i);
      }
    }
    return 1;
  }
};

}  // namespace detail
}  // namespace torvo::binding
