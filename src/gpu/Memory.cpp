/*
 * Builds the blocks that carry bytes into the layer and takes them apart again: a block is one
 * malloc with the Block header in front, callers see just its Memory base, and releaseMemory casts
 * back to the header, so it must be given a pointer made here.
 */
#include "gpu/MemoryBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace torvo::gpu {
namespace {

// The header of every block; the bytes of an allocated block follow it in the same allocation.
struct Block : Memory {
  ReleaseFunction release;
  void* userData;
  bool reference;
};

Block* allocateBlock(uint32_t size) {
  void* storage = std::malloc(sizeof(Block) + size);
  if (!storage) throw std::bad_alloc();
  Block* block = new (storage) Block{};
  block->data = reinterpret_cast<uint8_t*>(block + 1);
  block->size = size;
  return block;
}

}  // namespace

const Memory* alloc(uint32_t size) { return allocateBlock(size); }

const Memory* copy(const void* data, uint32_t size) {
  Block* block = allocateBlock(size);
  // With size 0 data may be null, which memcpy does not allow even for no bytes.
  if (size) std::memcpy(block->data, data, size);
  return block;
}

const Memory* makeRef(const void* data, uint32_t size, ReleaseFunction release, void* userData) {
  Block* block = allocateBlock(0);
  block->data = static_cast<uint8_t*>(const_cast<void*>(data));
  block->size = size;
  block->release = release;
  block->userData = userData;
  block->reference = true;
  return block;
}

void releaseMemory(const Memory* memory) {
  const Block* block = static_cast<const Block*>(memory);
  // A reference's bytes stay the caller's: they are handed to release, not freed here.
  if (block->reference && block->release) block->release(block->data, block->userData);
  block->~Block();
  std::free(const_cast<Block*>(block));
}

}  // namespace torvo::gpu
