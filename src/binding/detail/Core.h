#pragma once

// The run-time core under the binding: type records, the userdata layout and the few untyped
// functions every template calls. Nothing here depends on a bound type.

#include <lua.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace torvo::binding {

// A Lua error carried through C++: the text raised by the panic function, and bad arguments met
// while converting (raised in Lua as they are, without the exception handler).
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace detail {

struct TypeInfo;
struct ContainerOps;
struct FunctionData;

// Whether a tracked object still lives, shared by the object and every Lua reference to it; freed
// when none of them holds it any more.
struct Tracker {
  bool live;
  uint32_t holders;
};
void releaseTracker(Tracker* tracker);

}  // namespace detail

// A base for classes whose objects scripts may keep past their life (entities, which their store
// frees and makes anew): Lua refers to such an object through a tracker that the object clears
// when it goes, so a script using a kept reference afterwards gets an error, never freed memory.
// The object and the Lua states that refer to it belong to one thread.
class Tracked {
public:
  Tracked() = default;
  Tracked(const Tracked&) noexcept {}  // a copy is another object
  Tracked& operator=(const Tracked&) noexcept { return *this; }
  ~Tracked() {
    if (tracker_ != nullptr) {
      tracker_->live = false;
      detail::releaseTracker(tracker_);
    }
  }

  // Made on first use.
  detail::Tracker& tracker() const {
    if (tracker_ == nullptr) tracker_ = new detail::Tracker{true, 1};
    return *tracker_;
  }

private:
  mutable detail::Tracker* tracker_ = nullptr;
};

namespace detail {

// A base class of a bound type: how to find its record and how to move a pointer up to it.
struct BaseLink {
  TypeInfo* (*type)();
  void* (*up)(void*);
};

// One record per C++ type, process-wide. The Lua side of a type (metatable, members) lives in each
// state; the record only knows what C++ knows.
struct TypeInfo {
  static constexpr int MaxBases = 8;

  explicit constexpr TypeInfo(const std::type_info& id) : id(id) {}

  const std::type_info& id;
  std::atomic<const char*> name{nullptr};  // the first Lua name given to the type
  const ContainerOps* container = nullptr;  // set for engine lists and maps
  // For types derived from enable_shared_from_this: the owner of an object of this type.
  std::shared_ptr<void> (*sharedFromThis)(void* object) = nullptr;
  // For types derived from Tracked: the tracker of an object of this type.
  Tracker& (*tracker)(void* object) = nullptr;
  BaseLink bases[MaxBases] = {};
  std::atomic<int> baseCount{0};
  // Registry keys of the type's two metatables: boxes that own a non-trivial object need __gc,
  // the others stay cheap to collect. Both hold the same members.
  char plainKey = 0, collectedKey = 0;

  const char* displayName() const;
};

// Built before any code runs, so its address is a constant: checking an argument's type compares
// with it directly, with no guard to test on every call.
template <class T>
inline constinit TypeInfo typeRecord{typeid(T)};

template <class T>
TypeInfo& typeOf() {
  return typeRecord<T>;
}

// Every userdata the binding makes starts with a Box. `object` points at the C++ object, which is
// of type `type` (the most-derived registered type when the object was pushed). A reference to a
// tracked object has `destroy` dropTracked and the object's tracker right after the box.
struct Box {
  static constexpr uint64_t Magic = 0x74766f72626f7831ull;
  uint64_t magic;
  TypeInfo* type;
  void* object;
  void (*destroy)(Box*);  // null for references the binding does not own
};

// The box of a userdata made by the binding, or null for any other value. Inline: every call
// with an object argument starts here.
inline Box* toBox(lua_State* L, int index) {
  Box* box = static_cast<Box*>(lua_touserdata(L, index));
  // A light userdata has length 0, a full userdata its size.
  if (!box || lua_objlen(L, index) < sizeof(Box)) return nullptr;
  return box->magic == Box::Magic && box->type ? box : nullptr;
}
void dropTracked(Box* box);
// The tracker of a reference to a tracked object, else null.
inline Tracker* trackerOf(const Box& box) {
  return box.destroy == &dropTracked ? *reinterpret_cast<Tracker* const*>(&box + 1) : nullptr;
}
inline bool isGone(const Box& box) {
  const Tracker* tracker = trackerOf(box);
  return tracker != nullptr && !tracker->live;
}
// The object of the box; null when it refers to a tracked object that is gone.
inline void* boxObject(const Box& box) { return isGone(box) ? nullptr : box.object; }
// `object` moved to `wanted` through the base lists, or null when it is not one.
void* castTo(TypeInfo& type, void* object, TypeInfo& wanted);
// The object at `index` as `wanted`; throws Error naming the argument when it is not one.
void* objectAt(lua_State* L, int index, TypeInfo& wanted);
inline char goneMarker;
inline void* goneObject() { return &goneMarker; }
// checkedObject for a box that is not simply an untracked `wanted`.
void* checkedBox(const Box& box, TypeInfo& wanted);
// The object at `index` as `wanted` for a call that checks all its arguments before reading any:
// null when the value is no such object, `goneObject()` for a reference to one that is gone
// (objectAt then raises the error that says so). The common case, an untracked box of `wanted`
// itself, is decided inline.
inline void* checkedObject(lua_State* L, int index, TypeInfo& wanted) {
  Box* box = toBox(L, index);
  if (box == nullptr) return nullptr;
  if (box->type == &wanted && box->destroy != &dropTracked) return box->object;
  return checkedBox(*box, wanted);
}
// Like objectAt, but nil gives null.
void* pointerAt(lua_State* L, int index, TypeInfo& wanted);
bool isObject(lua_State* L, int index, TypeInfo& wanted);

// The registered record of a dynamic type, when that type was registered anywhere.
TypeInfo* findType(const std::type_info& id);
void addBases(TypeInfo& type, const BaseLink* bases, int count);
// Advanced whenever a type's base list is set: what states resolved from the lists is stale then.
uint64_t basesEpoch();

// Pushing: a reference, a value under construction, a shared owner.
void pushReference(lua_State* L, TypeInfo& type, void* object);
// A value is pushed in two steps: the userdata with the type's metatable (the one with __gc when
// `collected`), then, once the object is built in it, the box filled in. Until then the box names
// no type and no destructor, so a constructor that throws leaves a userdata nothing reads.
void* beginValue(lua_State* L, size_t size, size_t align, Box** box, TypeInfo& type, bool collected);
inline void finishValue(Box* box, TypeInfo& type, void* object, void (*destroy)(Box*)) {
  box->type = &type;
  box->object = object;
  box->destroy = destroy;
}
void pushOwned(lua_State* L, TypeInfo& type, void* object, void (*destroy)(Box*));
// A userdata owning a shared pointer; the owner of the box at `index`, or null when the box does
// not share ownership.
void pushShared(lua_State* L, TypeInfo& type, void* object, std::shared_ptr<void> owner);
const std::shared_ptr<void>* sharedOwner(const Box& box);
// The metatable of `type` in this state (the one with __gc when `collected`), made bare when the
// type was never registered here.
void pushMetatable(lua_State* L, TypeInfo& type, bool collected = false);

[[noreturn]] void throwArgument(lua_State* L, int index, const char* expected);
const char* typeNameAt(lua_State* L, int index);

}  // namespace detail
}  // namespace torvo::binding
