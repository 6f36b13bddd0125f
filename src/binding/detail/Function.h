#pragma once

// Bound functions: each C++ callable becomes one type-erased overload (a reader of its arguments
// and a caller), and an overload set is a list of them behind one C closure. The templates here
// are all a bound function costs at compile time.

#include "binding/detail/Stack.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace torvo::binding {

// Lua arguments from a position on, kept as references (a trailing `Variadic` parameter).
class Variadic;

namespace detail {

template <class... A>
struct List {};

template <class F, class = void>
struct Callable;

template <class R, class... A>
struct Callable<R (*)(A...)> {
  using Result = R;
  using Params = List<A...>;
};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...)> {
  using Result = R;
  using Params = List<Self<C&>, A...>;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const> {
  using Result = R;
  using Params = List<Self<const C&>, A...>;
};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) noexcept> : Callable<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Callable<R (C::*)(A...) const noexcept> : Callable<R (C::*)(A...) const> {};

template <class M>
struct Lambda;
template <class R, class C, class... A>
struct Lambda<R (C::*)(A...) const> {
  using Result = R;
  using Params = List<A...>;
};
template <class R, class C, class... A>
struct Lambda<R (C::*)(A...)> : Lambda<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct Lambda<R (C::*)(A...) const noexcept> : Lambda<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct Lambda<R (C::*)(A...) noexcept> : Lambda<R (C::*)(A...) const> {};

template <class F>
struct Callable<F, std::void_t<decltype(&F::operator())>> : Lambda<decltype(&F::operator())> {};

template <class P>
inline constexpr int SlotsOf = std::is_same_v<std::remove_cvref_t<P>, lua_State*> ? 0 : 1;
template <class P>
inline constexpr bool IsVariadic = std::is_same_v<std::remove_cvref_t<P>, Variadic>;
template <class P>
inline constexpr bool IsOptionalParam = IsOptional<std::remove_cvref_t<P>>::value || IsVariadic<P>;

// Where each parameter is read, and how many Lua arguments the function takes.
template <class... A>
struct Layout {
  static constexpr std::array<int, sizeof...(A) + 1> offsets = [] {
    std::array<int, sizeof...(A) + 1> result{};
    const int slots[] = {SlotsOf<A>..., 0};
    for (size_t i = 0; i < sizeof...(A); ++i) result[i + 1] = result[i] + slots[i];
    return result;
  }();
  static constexpr int maxArgs = (IsVariadic<A> || ...) ? INT_MAX : offsets[sizeof...(A)];
  static constexpr int minArgs = [] {
    const bool optional[] = {IsOptionalParam<A>..., false};
    const int slots[] = {SlotsOf<A>..., 0};
    int required = 0, position = 0;
    for (size_t i = 0; i < sizeof...(A); ++i) {
      position += slots[i];
      if (!optional[i] && slots[i]) required = position;
    }
    return required;
  }();
};

template <class A>
bool checkAt(lua_State* L, int index, int top) {
  if (index > top) return true;  // a missing optional argument; the count was checked
  if constexpr (IsSelf<A>::value) {
    return [&]<class C>(Self<C&>*) { return isObject(L, index, typeFor<std::remove_cv_t<C>>()); }(static_cast<A*>(nullptr));
  } else if constexpr (IsVariadic<A>) {
    return true;
  } else {
    return check<A>(L, index);
  }
}

// What an overload's call answers when the arguments do not fit it: nothing was read or called.
inline constexpr int NotTaken = -1;

// Checks one argument as `checkAt` does; an object argument leaves its object in `object`, so
// that reading it costs nothing more.
template <class A>
bool checkArgument(lua_State* L, int index, int top, void*& object) {
  if (index > top) return true;  // a missing optional argument; the count was checked
  if constexpr (IsSelf<A>::value) {
    return [&]<class C>(Self<C&>*) {
      object = checkedObject(L, index, typeFor<std::remove_cv_t<C>>());
      return object != nullptr;
    }(static_cast<A*>(nullptr));
  } else if constexpr (IsVariadic<A>) {
    return true;
  } else if constexpr (ReadsObject<A>) {
    object = checkedObject(L, index, typeFor<std::remove_cvref_t<A>>());
    return object != nullptr;
  } else {
    return check<A>(L, index);
  }
}

template <class A>
decltype(auto) readArgument(lua_State* L, int index, void* object) {
  if constexpr (IsSelf<A>::value) {
    return [&]<class C>(Self<C&>*) -> C& {
      using V = std::remove_cv_t<C>;
      return *static_cast<V*>(object != goneObject() ? object : objectAt(L, index, typeFor<V>()));
    }(static_cast<A*>(nullptr));
  } else if constexpr (ReadsObject<A>) {
    using U = std::remove_cvref_t<A>;
    return *static_cast<U*>(object != goneObject() ? object : objectAt(L, index, typeFor<U>()));
  } else if constexpr (std::is_arithmetic_v<std::remove_cvref_t<A>> && !std::is_same_v<std::remove_cvref_t<A>, bool>) {
    // Checked to be a number: read without the test for numeric strings.
    return Trait<std::remove_cvref_t<A>>::fromNumber(lua_tonumber(L, index));
  } else {
    return get<A>(L, index);
  }
}

// Checks the count and every argument before reading any, then converts, calls and pushes the
// results; NotTaken when the arguments do not fit.
// Inlined into its caller: the closure of a single signature is then one frame around the call.
template <class F, class R, class... A, size_t... I>
[[gnu::always_inline]] inline int invokeWith(lua_State* L, F& f, int first, List<A...>, std::index_sequence<I...>) {
  using Lay = Layout<A...>;
  const int top = lua_gettop(L);
  const int count = top - first + 1;
  if (count < Lay::minArgs || count > Lay::maxArgs) return NotTaken;
  [[maybe_unused]] void* objects[sizeof...(A) + 1] = {};
  if (!(checkArgument<A>(L, first + Lay::offsets[I], top, objects[I]) && ...)) return NotTaken;
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, readArgument<A>(L, first + Lay::offsets[I], objects[I])...);
    return 0;
  } else {
    return push<R>(L, std::invoke(f, readArgument<A>(L, first + Lay::offsets[I], objects[I])...));
  }
}

// Whether a signature takes the arguments from `first` on, and when it does not, why.
struct Refusal {
  static constexpr int Fits = 0, WrongCount = -1;
  int index = Fits;  // else the Lua index of the first argument of the wrong type
  const char* expected = nullptr;  // what the parameter at `index` takes
};

template <class A>
const char* expectedOf() {
  if constexpr (IsSelf<A>::value) {
    return []<class C>(Self<C&>*) { return typeFor<std::remove_cv_t<C>>().displayName(); }(static_cast<A*>(nullptr));
  } else {
    return expectedName<A>();
  }
}

// Checks as `invokeWith` does, reading nothing; a refused argument is the first of the wrong type.
template <class... A, size_t... I>
Refusal refusalWith(lua_State* L, int first, List<A...>, std::index_sequence<I...>) {
  using Lay = Layout<A...>;
  const int top = lua_gettop(L);
  const int count = top - first + 1;
  if (count < Lay::minArgs || count > Lay::maxArgs) return Refusal{Refusal::WrongCount};
  Refusal refusal;
  (void)(... && (checkAt<A>(L, first + Lay::offsets[I], top) ||
                 (refusal = Refusal{first + Lay::offsets[I], expectedOf<A>()}, false)));
  return refusal;
}

template <class... A>
constexpr size_t countOf(List<A...>) {
  return sizeof...(A);
}

// One callable with its argument reader: `call` checks the arguments, then converts, calls and
// pushes the results (NotTaken when they do not fit); `refusal` only checks.
struct Overload {
  int (*call)(lua_State* L, void* target, int first);
  Refusal (*refusal)(lua_State* L, int first);
  void (*destroy)(void* target);
  void* target;
};

template <class F>
[[gnu::always_inline]] inline int callTarget(lua_State* L, void* target, int first) {
  using Sig = Callable<F>;
  using Params = typename Sig::Params;
  return invokeWith<F, typename Sig::Result>(L, *static_cast<F*>(target), first, Params{},
                                              std::make_index_sequence<countOf(Params{})>{});
}

template <class F>
Refusal refusalOf(lua_State* L, int first) {
  using Params = typename Callable<F>::Params;
  return refusalWith(L, first, Params{}, std::make_index_sequence<countOf(Params{})>{});
}

template <class F>
Overload makeOverload(F&& f) {
  using D = std::decay_t<F>;
  return Overload{&callTarget<D>, &refusalOf<D>, [](void* target) { delete static_cast<D*>(target); },
                  new D(std::forward<F>(f))};
}

// An overload set, tried in order when it has more than one member.
struct FunctionData {
  FunctionData() = default;
  FunctionData(const FunctionData&) = delete;
  FunctionData& operator=(const FunctionData&) = delete;
  ~FunctionData();

  std::vector<Overload> overloads;
  // For a set of one signature: the closure function that calls it directly (callSingle).
  lua_CFunction single = nullptr;
};
using FunctionPtr = std::unique_ptr<FunctionData>;

// Raises the error of arguments that fit no signature.
int raiseNoMatch(lua_State* L);
// Raises the error for arguments that a function of one signature refuses, as `refusal` finds
// them again: Lua's own argument error, "bad argument #N to 'name' (T expected, got U)", with the
// name as Lua finds it for the running function; arguments of the wrong count raise the error of a
// set. Out of line and cold: a call whose arguments fit never builds a message.
[[gnu::cold]] int raiseRefused(lua_State* L, Refusal (*refusal)(lua_State* L, int first), int first);
// The same for a refusal already found; `member` names the property or data member whose getter
// or setter refused, instead of the running function.
[[gnu::cold]] int raiseRefusal(lua_State* L, const Refusal& refusal, const char* member = nullptr);
// Inside a catch block: pushes the Lua error value for the exception being handled (through the
// state's exception handler for other than binding errors). False for LuaJIT's own unwinding,
// which the caller must let pass by rethrowing.
bool pushCaughtException(lua_State* L);

// The closure of a set whose only signature is F (upvalue 1 holds the set): what `invoke` does for
// such a set, with the call known at compile time rather than reached through the overload list.
// Scripts call most bound functions and methods this way, thousands of times a frame.
template <class F>
int callSingle(lua_State* L) {
  // A callable without state (a lambda that captures nothing) is made here rather than looked up.
  constexpr bool Stateless = std::is_empty_v<F> && std::is_default_constructible_v<F>;
  struct None {};
  [[maybe_unused]] std::conditional_t<Stateless, F, None> blank{};
  void* target = &blank;
  if constexpr (!Stateless) {
    target = (*static_cast<FunctionData**>(lua_touserdata(L, lua_upvalueindex(1))))->overloads[0].target;
  }
  // The Lua error is raised after the handler has finished: nothing of the C++ exception is alive
  // while Lua unwinds.
  bool caught = false;
  {
    try {
      const int results = callTarget<F>(L, target, 1);
      if (results != NotTaken) return results;
    } catch (...) {
      if (!pushCaughtException(L)) throw;
      caught = true;
    }
  }
  return caught ? lua_error(L) : raiseRefused(L, &refusalOf<F>, 1);
}

template <class... F>
FunctionPtr makeFunction(F&&... f) {
  FunctionPtr data = std::make_unique<FunctionData>();
  data->overloads.reserve(sizeof...(F));
  (data->overloads.push_back(makeOverload(std::forward<F>(f))), ...);
  if constexpr (sizeof...(F) == 1) data->single = &callSingle<std::decay_t<F>...>;
  return data;
}

// A data member of a usertype read and written in place, without an overload set: what `field`
// and `readonly` bind. The object is checked against `owner`, the type that declared the member,
// and an assigned value like the parameter of a setter.
struct FieldAccess {
  // How a script's own code may read the member in place (and assign it, for floating-point
  // members): the member's scalar kind and byte offset in the owner, when the owner declares it.
  enum Kind : uint8_t { Other, Float, Double, Int8, Uint8, Int16, Uint16, Int32, Uint32, Bool };
  Kind kind = Other;
  int32_t offset = 0;
  TypeInfo* owner = nullptr;
  int (*get)(lua_State* L, void* object, const void* member) = nullptr;  // pushes the member
  // False, with nothing changed, when the value at `value` is not one the member takes.
  bool (*set)(lua_State* L, void* object, const void* member, int value) = nullptr;
  const char* (*expected)() = nullptr;  // what the member takes, for the error that refuses a value
  alignas(std::max_align_t) unsigned char member[16] = {};  // the pointer to member, as bytes
};

template <class M>
constexpr FieldAccess::Kind fieldKind() {
  using U = std::remove_cv_t<M>;
  if constexpr (std::is_enum_v<U>) {
    return fieldKind<std::underlying_type_t<U>>();
  } else if constexpr (std::is_same_v<U, bool>) {
    return FieldAccess::Bool;
  } else if constexpr (std::is_same_v<U, float>) {
    return FieldAccess::Float;
  } else if constexpr (std::is_same_v<U, double>) {
    return FieldAccess::Double;
  } else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) {
    constexpr FieldAccess::Kind Signed[] = {FieldAccess::Int8, FieldAccess::Int16, FieldAccess::Other, FieldAccess::Int32};
    constexpr FieldAccess::Kind Unsigned[] = {FieldAccess::Uint8, FieldAccess::Uint16, FieldAccess::Other,
                                              FieldAccess::Uint32};
    return std::is_signed_v<U> ? Signed[sizeof(U) - 1] : Unsigned[sizeof(U) - 1];
  } else {
    return FieldAccess::Other;
  }
}

template <class T, bool Writable, class M, class C>
FieldAccess makeField(M C::*member) {
  using Member = M C::*;
  static_assert(sizeof(Member) <= sizeof(FieldAccess::member), "a pointer to a data member fits");
  FieldAccess access;
  access.owner = &typeFor<T>();
  std::memcpy(access.member, &member, sizeof member);
  // A pointer to a data member holds the member's offset in the class that declares it (the
  // Itanium C++ ABI): read in place only when that class is the usertype itself.
  if constexpr (std::is_same_v<T, C> && sizeof(Member) == sizeof(ptrdiff_t)) {
    ptrdiff_t offset = 0;
    std::memcpy(&offset, &member, sizeof offset);
    access.kind = fieldKind<M>();
    access.offset = static_cast<int32_t>(offset);
  }
  access.get = [](lua_State* L, void* object, const void* bytes) -> int {
    Member m;
    std::memcpy(&m, bytes, sizeof m);
    return push<M&>(L, static_cast<T*>(object)->*m);
  };
  if constexpr (Writable) {
    access.expected = &expectedName<const M&>;
    access.set = [](lua_State* L, void* object, const void* bytes, int value) -> bool {
      if (!check<const M&>(L, value)) return false;
      Member m;
      std::memcpy(&m, bytes, sizeof m);
      static_cast<T*>(object)->*m = get<const M&>(L, value);
      return true;
    };
  }
  return access;
}

// Calls the set with its arguments from `first` on, inside the exception boundary: a C++
// exception becomes a Lua error carrying its text (through the state's exception handler).
int invoke(lua_State* L, const FunctionData& function, int first);
// Pushes a C closure that owns the set. A unary one sees only its first argument (Lua passes the
// operand of `-x` and `#x` twice).
void pushFunction(lua_State* L, FunctionPtr function, bool unary = false);

template <class T, class Sig>
struct Constructor;
template <class T, class... A>
struct Constructor<T, T(A...)> {
  static T make(A... args) {
    if constexpr (std::is_constructible_v<T, A...>) return T(std::forward<A>(args)...);
    else return T{std::forward<A>(args)...};
  }
};

}  // namespace detail

// Picks one overload of a member or free function by its signature:
// resolve<void(FrameTime)>(&Timer::update).
template <class Sig, class C>
constexpr auto resolve(Sig C::*member) {
  return member;
}
template <class Sig>
constexpr auto resolve(Sig* function) {
  return function;
}

}  // namespace torvo::binding
