// The sanitizer build's leak check at exit, on thread-local blocks of libraries loaded at run time.
// Only that build has the check, so only it has the test.
#if defined(__SANITIZE_ADDRESS__)

#include "support/Process.h"

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torvo {
namespace {

using Slot = void** (*)();

constexpr uintptr_t PageSize = 4096;
// A block starting here was read as one with an older glibc's header in front of it.
constexpr uintptr_t MisreadOffset = 16;

// Makes the calling thread's first use of `slot` allocate the library's block 16 bytes into a
// page. Small allocations of one size come from the thread's cache one after another, so allocate
// until the next one would start there. False when the block went elsewhere all the same (the
// cache took a batch of recycled memory in between).
bool allocateBlockAtMisreadOffset(Slot slot) {
  constexpr int Limit = 4096;
  void* held[Limit];
  uintptr_t previous = 0;
  int count = 0;
  for (bool ready = false; count < Limit && !ready; ++count) {
    held[count] = std::malloc(sizeof(void*));
    const uintptr_t at = reinterpret_cast<uintptr_t>(held[count]);
    const uintptr_t step = at - previous;
    ready = previous != 0 && step < PageSize && (at + step) % PageSize == MisreadOffset;
    previous = at;
  }
  const uintptr_t block = reinterpret_cast<uintptr_t>(slot());
  for (int i = 0; i < count; ++i) std::free(held[i]);
  return block % PageSize == MisreadOffset;
}

// In a child process: a thread whose block starts at the misread place stays alive through a leak
// check of the whole process, the way the main thread's block of LLVM's variables stays until
// exit. Exits with 0 when the check came through, 2 when no thread's block could be put there.
[[noreturn]] void checkLeaksWithABlockAtMisreadOffset(Slot slot) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::atomic<int> placed{-1};
    std::atomic<bool> checked{false};
    std::thread thread([&] {
      placed = allocateBlockAtMisreadOffset(slot) ? 1 : 0;
      placed.notify_one();
      if (placed == 1) checked.wait(false);
    });
    placed.wait(-1);
    if (placed == 1) {
      __lsan_do_recoverable_leak_check();
      checked = true;
      checked.notify_one();
      thread.join();
      _exit(0);
    }
    thread.join();
  }
  _exit(2);
}

TEST(SanitizerOptions, LeakCheckSurvivesAThreadLocalBlockOfALoadedLibraryAtAnyAddress) {
  const std::filesystem::path path = test::binaryDirectory() / "tests" / "libtorvo_test_thread_local.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto slot = reinterpret_cast<Slot>(dlsym(library, "torvoThreadLocalSlot"));
  ASSERT_NE(slot, nullptr) << dlerror();

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) checkLeaksWithABlockAtMisreadOffset(slot);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 2) << "no thread's block could be put 16 bytes into a page";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the leak check failed; its message is above";
}

}  // namespace
}  // namespace torvo

#endif
