#pragma once

// The component interface. A component is one piece of an entity's state; an entity holds at most
// one per kind, keyed by the kind's component id: hash_str32 of the kind's type name.
//
// A built-in kind derives from ComponentKind and names its type and the fields that make up its
// state; comparing and patching then go field by field, so kinds that own storage (texts, lists,
// shared objects, Lua references) compare and patch their values, never their addresses:
//
//   struct DrillComponent : ComponentKind<DrillComponent, Saved::Yes> {
//     static constexpr std::string_view TypeName = "drill";
//     static constexpr uint32_t Cid = hash_str32(TypeName);
//     static constexpr auto fields() { return std::tuple{&DrillComponent::speed, &DrillComponent::name}; }
//     float speed = 1.0f;
//     std::string name;
//   };

#include "base/HashedString.h"
#include "binding/Binding.h"
#include "core/entity/BlockPool.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>

namespace torvo {

class Entity;
class ReadStream;
class WriteStream;

struct Component {
  virtual ~Component() = default;

  // Components live in the entity store's block pool: a load makes hundreds of thousands at once.
  static void* operator new(std::size_t size) { return blockpool::allocate(size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block, std::size_t size) noexcept { blockpool::release(block, size); }
  // The unsized form: clang declares the sized global ones only with -fsized-deallocation.
  static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(block, align);
  }

  virtual std::string_view getType() const = 0;
  virtual uint32_t getCid() const = 0;
  // Whether components of the kind are written into a save.
  virtual bool isSerializable() const = 0;
  // Same kind and the same state.
  virtual bool equals(const Component& other) const = 0;
  // Three-way merge of a prototype change: every part of the state that still has the old
  // prototype's value takes the new prototype's value; parts this component changed are kept.
  virtual void patch(const Component& oldPrototype, const Component& newPrototype) {
    (void)oldPrototype;
    (void)newPrototype;
  }
  // A new reference to the component as a Lua value of its own kind's usertype (not owned by Lua:
  // it must not outlive the component).
  virtual binding::Object toLua(lua_State* L) = 0;
  // The field `name` of that Lua value as a script reads it; empty when reading it raised.
  virtual binding::Object luaField(lua_State* L, const char* name);
  // Init hook: once on a clone made for a new entity, after the clone is complete.
  virtual void create(Entity& entity) { (void)entity; }
  // Detach hook: when the entity is freed, and when the component is removed or replaced through
  // the entity store, so that whatever it registered elsewhere goes with it.
  virtual void destroy(Entity& entity) { (void)entity; }
  virtual void simulate(uint32_t steps) { (void)steps; }
  // Lets go of the Lua references the component holds into the state L, which is closing.
  virtual void releaseScripts(lua_State* L) { (void)L; }
  virtual void serialize(WriteStream& out) { (void)out; }
  virtual void deserialize(ReadStream& in) { (void)in; }
};

using ComponentPtr = std::unique_ptr<Component>;

// Makes a copy of a component of one kind; the clone registry holds one per component id.
using CloneFunction = ComponentPtr (*)(const Component& source);

enum class Saved : bool { No = false, Yes = true };

namespace detail {

// Floats compare by their bits, as an exact copy would (a NaN equals its copy, -0 is not +0).
template <class T>
bool fieldEquals(const T& a, const T& b) {
  if constexpr (std::is_array_v<T>) {
    for (size_t i = 0; i < std::extent_v<T>; ++i) {
      if (!fieldEquals(a[i], b[i])) return false;
    }
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

template <class T>
void fieldAssign(T& to, const T& from) {
  if constexpr (std::is_array_v<T>) {
    for (size_t i = 0; i < std::extent_v<T>; ++i) fieldAssign(to[i], from[i]);
  } else {
    to = from;
  }
}

}  // namespace detail

// The shared part of every built-in kind. Derived provides TypeName, Cid and fields().
template <class Derived, Saved saved>
struct ComponentKind : Component {
  std::string_view getType() const override { return Derived::TypeName; }
  uint32_t getCid() const override { return Derived::Cid; }
  bool isSerializable() const override { return saved == Saved::Yes; }

  bool equals(const Component& other) const override {
    if (other.getCid() != Derived::Cid) return false;
    const auto* that = dynamic_cast<const Derived*>(&other);
    if (that == nullptr) return false;
    const auto& self = static_cast<const Derived&>(*this);
    return std::apply([&](auto... member) { return (detail::fieldEquals(self.*member, that->*member) && ...); },
                      Derived::fields());
  }

  void patch(const Component& oldPrototype, const Component& newPrototype) override {
    const auto* before = dynamic_cast<const Derived*>(&oldPrototype);
    const auto* after = dynamic_cast<const Derived*>(&newPrototype);
    if (before == nullptr || after == nullptr) return;
    auto& self = static_cast<Derived&>(*this);
    std::apply(
        [&](auto... member) {
          ((!detail::fieldEquals(before->*member, after->*member) && detail::fieldEquals(self.*member, before->*member)
                ? detail::fieldAssign(self.*member, after->*member)
                : void()),
           ...);
        },
        Derived::fields());
  }

  binding::Object toLua(lua_State* L) override {
    binding::detail::push<Derived&>(L, static_cast<Derived&>(*this));
    binding::Object result(L, -1);
    lua_pop(L, 1);
    return result;
  }

  // While the kind keeps the reference above as its Lua value, a field that every reference shares
  // is read without making one.
  binding::Object luaField(lua_State* L, const char* name) override {
    if constexpr (std::is_same_v<decltype(&Derived::toLua), binding::Object (ComponentKind::*)(lua_State*)>) {
      if (typeid(*this) == typeid(Derived) &&
          binding::detail::pushSharedMember(L, binding::detail::typeFor<Derived>(), name)) {
        binding::Object member(L, -1);
        lua_pop(L, 1);
        return member;
      }
    }
    return Component::luaField(L, name);
  }

  // The clone function of the kind: a copy of the source, which must be of this kind.
  static ComponentPtr clone(const Component& source);
};

[[noreturn]] void throwWrongKind();

// The source as a T, or null when it is none. The exact type is one compare; a dynamic_cast (for a
// subclass of T) only runs when that fails. Clones are made by the hundred thousand in a load.
template <class T>
const T* asKind(const Component& source) {
  if (typeid(source) == typeid(T)) return static_cast<const T*>(&source);
  return dynamic_cast<const T*>(&source);
}

template <class Derived, Saved saved>
ComponentPtr ComponentKind<Derived, saved>::clone(const Component& source) {
  const auto* original = asKind<Derived>(source);
  if (original == nullptr) throwWrongKind();
  return std::make_unique<Derived>(*original);
}

}  // namespace torvo
