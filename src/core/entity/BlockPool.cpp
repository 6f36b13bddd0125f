#include "core/entity/BlockPool.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TORVO_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVO_BLOCK_POOL 0
#endif
#endif
#ifndef TORVO_BLOCK_POOL
#define TORVO_BLOCK_POOL 1
#endif

namespace torvo::blockpool {

namespace {

constexpr std::size_t Granule = 16;  // the general allocator's alignment
constexpr std::size_t ClassCount = 32;  // up to 512 bytes: an entity is some 300
constexpr std::size_t LargestBlock = Granule * ClassCount;
constexpr std::size_t SlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / Granule; }

// The blocks of threads that ended, and every slab (kept for the process's life: a block may be
// freed long after the thread that carved it has gone). Never destroyed, so that objects freed
// while the process ends still find it.
struct Shared {
  std::mutex mutex;
  FreeBlock* lists[ClassCount] = {};
  std::vector<std::unique_ptr<std::byte[]>> slabs;
};
Shared& shared() {
  static Shared* instance = new Shared;
  return *instance;
}

// The calling thread's lists: plain data, usable at any point of the thread's life. `gone` is set
// when the thread's destructors ran; from then on its blocks go through the shared lists.
struct ThreadLists {
  FreeBlock* lists[ClassCount];
  bool registered;
  bool gone;
};
thread_local ThreadLists threadLists{};

void push(FreeBlock*& list, void* block) {
  auto* free = static_cast<FreeBlock*>(block);
  free->next = list;
  list = free;
}

// Hands a list over to the shared one; the caller holds the shared lock.
void spliceShared(std::size_t c, FreeBlock* list) {
  if (list == nullptr) return;
  FreeBlock* tail = list;
  while (tail->next != nullptr) tail = tail->next;
  tail->next = shared().lists[c];
  shared().lists[c] = list;
}

// Gives the thread's lists to the shared ones when the thread ends.
struct ThreadExit {
  ~ThreadExit() {
    std::lock_guard lock(shared().mutex);
    for (std::size_t c = 0; c < ClassCount; ++c) spliceShared(c, std::exchange(threadLists.lists[c], nullptr));
    threadLists.gone = true;
  }
};

void registerThread() {
  thread_local ThreadExit farewell;
  threadLists.registered = true;
}

// Fills the thread's empty list of class c: the shared list when it has blocks, else a new slab.
FreeBlock* refill(std::size_t c) {
  if (!threadLists.registered) registerThread();
  Shared& pool = shared();
  std::lock_guard lock(pool.mutex);
  if (pool.lists[c] != nullptr) return std::exchange(pool.lists[c], nullptr);
  const std::size_t blockSize = (c + 1) * Granule;
  std::byte* slab = pool.slabs.emplace_back(new std::byte[SlabBytes]).get();
  FreeBlock* list = nullptr;
  for (std::size_t at = SlabBytes / blockSize; at-- > 0;) push(list, slab + at * blockSize);
  return list;
}

}  // namespace

void* allocate(std::size_t size) {
  if (!TORVO_BLOCK_POOL || size > LargestBlock) return ::operator new(size);
  const std::size_t c = classOf(size);
  if (threadLists.gone) {
    Shared& pool = shared();
    std::lock_guard lock(pool.mutex);
    if (FreeBlock* block = pool.lists[c]) {
      pool.lists[c] = block->next;
      return block;
    }
    return ::operator new((c + 1) * Granule);  // a whole block of the class: it joins the pool when freed
  }
  FreeBlock*& list = threadLists.lists[c];
  if (list == nullptr) list = refill(c);
  FreeBlock* block = list;
  list = block->next;
  return block;
}

void release(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (!TORVO_BLOCK_POOL || size > LargestBlock) {
    ::operator delete(block);  // unsized: clang declares the sized form only with -fsized-deallocation
    return;
  }
  const std::size_t c = classOf(size);
  if (threadLists.gone) {
    std::lock_guard lock(shared().mutex);
    push(shared().lists[c], block);
    return;
  }
  if (!threadLists.registered) registerThread();
  push(threadLists.lists[c], block);
}

}  // namespace torvo::blockpool
