/*
 * Moves C++ objects and numbers across the Lua stack. A pushed object is a userdata that starts
 * with a Box giving its type, its address and how to destroy it; reading one back checks the box,
 * then walks the type's base links to reach the wanted class. The type table is process-wide:
 * registration changes it under a mutex, while casts read base lists through atomics without
 * locking.
 */
#include "binding/detail/Core.h"

#include "binding/detail/Stack.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

namespace torvo::binding::detail {
namespace {

struct TypeTable {
  std::mutex mutex;
  std::vector<TypeInfo*> types;
};

// Grows each time a base list is published, so a reader that saved an earlier value can tell that
// inheritance data has changed since.
std::atomic<uint64_t> baseListEpoch{1};

// Allocated once and not freed, so lookups made while static objects are being destroyed still
// find it.
TypeTable& typeTable() {
  static TypeTable* table = new TypeTable;
  return *table;
}

// The box must come first, since code holding a Box* casts it back to this type.
struct SharedBox {
  Box box;
  std::shared_ptr<void> owner;
};

void destroyShared(Box* box) {
  reinterpret_cast<SharedBox*>(box)->owner.~shared_ptr();
}

struct TrackedBox {
  Box box;
  Tracker* tracker;
};

// Whether the type is `wanted` or derives from it; answers for objects that are gone too.
bool isA(TypeInfo& type, TypeInfo& wanted) {
  if (&type == &wanted) return true;
  // Follows type records without touching an object pointer, unlike castTo.
  const int count = type.baseCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    if (isA(*type.bases[i].type(), wanted)) return true;
  }
  return false;
}

[[noreturn]] void throwGone(int index, TypeInfo& type) {
  throw Error("bad argument #" + std::to_string(index) + " (" + type.displayName() + " expected, got a destroyed " +
              type.displayName() + ")");
}

}  // namespace

const char* TypeInfo::displayName() const {
  const char* lua = name.load(std::memory_order_acquire);
  return lua ? lua : "userdata";
}

TypeInfo* findType(const std::type_info& id) {
  TypeTable& table = typeTable();
  std::lock_guard lock(table.mutex);
  for (TypeInfo* type : table.types) {
    if (type->id == id) return type;
  }
  return nullptr;
}

void addBases(TypeInfo& type, const BaseLink* bases, int count) {
  TypeTable& table = typeTable();
  std::lock_guard lock(table.mutex);
  if (type.baseCount.load(std::memory_order_relaxed) != 0) return;  // the same list every time
  if (count > TypeInfo::MaxBases) count = TypeInfo::MaxBases;
  for (int i = 0; i < count; ++i) type.bases[i] = bases[i];
  // Stored after the entries are filled: the release pairs with the acquire loads in isA and
  // castTo, which read the array without the mutex.
  type.baseCount.store(count, std::memory_order_release);
  baseListEpoch.fetch_add(1, std::memory_order_release);
}

uint64_t basesEpoch() {
  return baseListEpoch.load(std::memory_order_acquire);
}

// Called by registerUsertype: makes the type findable by its dynamic type.
void rememberType(TypeInfo& type, const char* name) {
  TypeTable& table = typeTable();
  std::lock_guard lock(table.mutex);
  const char* expected = nullptr;
  // Only the first name wins the exchange, so a type enters the table once. The pointer is kept,
  // not a copy, so the text must stay valid.
  if (type.name.compare_exchange_strong(expected, name)) table.types.push_back(&type);
}

// Searches depth first, letting each link adjust the pointer, because a base can lie at another
// address: one 16 bytes in turns 0x1000 into 0x1010. Needs a live object; null means no path to
// the wanted type.
void* castTo(TypeInfo& type, void* object, TypeInfo& wanted) {
  if (&type == &wanted) return object;
  const int count = type.baseCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    const BaseLink& link = type.bases[i];
    if (void* found = castTo(*link.type(), link.up(object), wanted)) return found;
  }
  return nullptr;
}

const char* typeNameAt(lua_State* L, int index) {
  if (Box* box = toBox(L, index)) return box->type->displayName();
  return lua_typename(L, lua_type(L, index));
}

void throwArgument(lua_State* L, int index, const char* expected) {
  throw Error("bad argument #" + std::to_string(index) + " (" + expected + " expected, got " + typeNameAt(L, index) + ")");
}

// Each userdata pushReference makes for a tracked type is one holder; dropping the last frees the
// tracker.
void releaseTracker(Tracker* tracker) {
  if (--tracker->holders == 0) delete tracker;
}

void dropTracked(Box* box) {
  releaseTracker(reinterpret_cast<TrackedBox*>(box)->tracker);
}

void* objectAt(lua_State* L, int index, TypeInfo& wanted) {
  if (Box* box = toBox(L, index)) {
    // Tested before any cast, which would work on a dead pointer. A destroyed object of an
    // unrelated type gets the ordinary mismatch error.
    if (isGone(*box)) {
      if (isA(*box->type, wanted)) throwGone(index, *box->type);
      throwArgument(L, index, wanted.displayName());
    }
    if (box->type == &wanted) return box->object;
    if (void* object = castTo(*box->type, box->object, wanted)) return object;
  }
  throwArgument(L, index, wanted.displayName());
}

// Has three outcomes: null for a wrong type, the goneObject() marker for a destroyed object of a
// fitting type, else the cast pointer. Callers must recognise the marker before using the result.
void* checkedBox(const Box& box, TypeInfo& wanted) {
  if (isGone(box)) return isA(*box.type, wanted) ? goneObject() : nullptr;
  if (box.type == &wanted) return box.object;
  return castTo(*box.type, box.object, wanted);
}

void* pointerAt(lua_State* L, int index, TypeInfo& wanted) {
  if (lua_isnoneornil(L, index)) return nullptr;
  return objectAt(L, index, wanted);
}

// A destroyed object still passes as its type, so that using it raises the error that says so.
bool isObject(lua_State* L, int index, TypeInfo& wanted) {
  Box* box = toBox(L, index);
  if (!box) return false;
  if (isGone(*box)) return isA(*box->type, wanted);
  return box->type == &wanted || castTo(*box->type, box->object, wanted);
}

void pushReference(lua_State* L, TypeInfo& type, void* object) {
  if (type.tracker) {
    auto* box = static_cast<TrackedBox*>(lua_newuserdata(L, sizeof(TrackedBox)));
    Tracker& tracker = type.tracker(object);
    // Counted after the userdata is allocated, so a failed allocation leaves no stray holder.
    ++tracker.holders;
    *box = TrackedBox{{Box::Magic, &type, object, &dropTracked}, &tracker};
    pushMetatable(L, type, true);
    lua_setmetatable(L, -2);
    return;
  }
  // Without a tracker Lua holds a bare pointer and no destroy function, so the object must outlive
  // the userdata.
  Box* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box)));
  *box = Box{Box::Magic, &type, object, nullptr};
  pushMetatable(L, type);
  lua_setmetatable(L, -2);
}

void* beginValue(lua_State* L, size_t size, size_t align, Box** boxOut, TypeInfo& type, bool collected) {
  // Rounds the box size up to the alignment: a 32-byte box with align 64 gives 64.
  const size_t offset = (sizeof(Box) + align - 1) / align * align;
  // Userdata is 8-aligned; larger alignments are found inside a larger block.
  const size_t slack = align > 8 ? align : 0;
  auto* block = static_cast<unsigned char*>(lua_newuserdata(L, offset + size + slack));
  Box* box = reinterpret_cast<Box*>(block);
  *box = Box{Box::Magic, nullptr, nullptr, nullptr};
  *boxOut = box;
  // The box is still empty here. Its destroy function arrives with finishValue, so a constructor
  // that throws in between leaves none to run on an unbuilt value.
  pushMetatable(L, type, collected);
  lua_setmetatable(L, -2);
  uintptr_t at = reinterpret_cast<uintptr_t>(block) + offset;
  // Uses up part of the slack: a block at 0x1008 with offset and align 64 gives 0x1048, moved up
  // 56 bytes to 0x1080.
  at = (at + align - 1) / align * align;
  return reinterpret_cast<void*>(at);
}

void pushShared(lua_State* L, TypeInfo& type, void* object, std::shared_ptr<void> owner) {
  Box* box;
  void* storage = beginValue(L, sizeof(std::shared_ptr<void>), alignof(std::shared_ptr<void>), &box, type, true);
  static_assert(offsetof(SharedBox, owner) == sizeof(Box), "the owner follows the box as a value would");
  // The owner must exist before finishValue installs destroyShared, which runs its destructor.
  new (storage) std::shared_ptr<void>(std::move(owner));
  finishValue(box, type, object, &destroyShared);
}

// The destroy function identifies a shared box. The result points into the userdata, so it is
// valid only while that lives.
const std::shared_ptr<void>* sharedOwner(const Box& box) {
  if (box.destroy != &destroyShared) return nullptr;
  return &reinterpret_cast<const SharedBox&>(box).owner;
}

int64_t toInteger(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  // 2^63 itself is excluded because the largest int64_t is one less; casting an out-of-range
  // double is undefined, so such values give 0.
  if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) return 0;
  return static_cast<int64_t>(rounded);
}

uint64_t toUnsigned(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  // Handles the upper half that int64_t cannot hold. The rest goes through toInteger, so -1 wraps
  // to 18446744073709551615 and 2^64 gives 0.
  if (rounded >= 9223372036854775808.0 && rounded < 18446744073709551616.0) return static_cast<uint64_t>(rounded);
  return static_cast<uint64_t>(toInteger(value));
}

double numberAt(lua_State* L, int index) {
  int isNumber = 0;
  const double number = lua_tonumberx(L, index, &isNumber);  // numeric strings convert too
  if (!isNumber) throwArgument(L, index, "number");
  return number;
}

}  // namespace torvo::binding::detail

namespace torvo::binding {

std::string_view Trait<std::string_view>::get(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) detail::throwArgument(L, index, "string");
  size_t size = 0;
  // A number is turned into a string in its stack slot. The view points into Lua's memory, so the
  // value must stay reachable while the view is used.
  const char* text = lua_tolstring(L, index, &size);
  return std::string_view(text, size);
}

}  // namespace torvo::binding
