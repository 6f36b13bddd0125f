#pragma once

#include "gpu/Gpu.h"

namespace torvo::gpu {

// Gives a block handed to the layer back: frees its copy or calls the reference's release.
void releaseMemory(const Memory* memory);

// Releases the block when the scope ends, whatever path the consuming call takes.
class MemoryGuard {
public:
  explicit MemoryGuard(const Memory* memory) : memory_(memory) {}
  ~MemoryGuard() {
    if (memory_) releaseMemory(memory_);
  }
  MemoryGuard(const MemoryGuard&) = delete;
  MemoryGuard& operator=(const MemoryGuard&) = delete;

private:
  const Memory* memory_;
};

}  // namespace torvo::gpu
