#pragma once

// Memory for the small objects the entity store makes by the hundred thousand (entities and their
// components): blocks of a few size classes, carved from large slabs and kept on per-thread free
// lists. A load makes every entity anew right after the last scene's were freed; with the pool
// that is a pop off a list per object instead of a trip through the general allocator.
//
// A block may be freed on any thread: it joins that thread's list. Slabs are never given back;
// the lists of a thread that ends go to a shared list that other threads draw on. Sanitizer builds
// take every block from the general allocator, so that its checks see each object.
//
//   struct Thing {
//     static void* operator new(std::size_t size) { return blockpool::allocate(size); }
//     static void operator delete(void* block, std::size_t size) { blockpool::release(block, size); }
//   };

#include <cstddef>

namespace torvo::blockpool {

// A block of at least `size` bytes, aligned for any object; sizes above the largest class come
// from the general allocator.
void* allocate(std::size_t size);
// Gives back a block from allocate with the same size.
void release(void* block, std::size_t size) noexcept;

}  // namespace torvo::blockpool
