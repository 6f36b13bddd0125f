// Repeatable frames for comparing pictures between builds, loaded with LD_PRELOAD into a game run
// (or a test program that starts the game): the main thread's steady clock moves exactly 1/60 s per
// presented frame, whatever the frames really take, so the game's clocks and animations reach the
// same state at the same frame in every run. Other threads keep the real clock.
//   cc -O2 -shared -fPIC -o libframeclock.so frameclock.c -ldl
//   LD_PRELOAD=$PWD/libframeclock.so build/tests/test_game --gtest_filter='Pictures.*'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int (*realClock)(clockid_t, struct timespec*);
static void (*realSwap)(void*);
static uint64_t frames;

int clock_gettime(clockid_t id, struct timespec* t) {
  if (!realClock) *(void**)&realClock = dlsym(RTLD_NEXT, "clock_gettime");
  if ((id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW) && syscall(SYS_gettid) == getpid()) {
    const uint64_t ns = 1000000000ull + frames * 16666667ull;
    t->tv_sec = (time_t)(ns / 1000000000ull);
    t->tv_nsec = (long)(ns % 1000000000ull);
    return 0;
  }
  return realClock(id, t);
}

void SDL_GL_SwapWindow(void* window) {
  if (!realSwap) *(void**)&realSwap = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  ++frames;
  realSwap(window);
}
