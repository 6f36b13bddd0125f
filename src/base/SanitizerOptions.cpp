// Defaults for AddressSanitizer in the sanitizer build (TORVO_SANITIZE) of every program: the game,
// its tools and the test programs. ASAN_OPTIONS still overrides each of them.
//
// intercept_tls_get_addr=0: the leak check at exit must not read the thread-local blocks that the
// dynamic loader allocates for libraries loaded at run time (Mesa's llvmpipe loads LLVM, whose
// thread-local variables the main thread uses while it compiles shaders). glibc allocates these
// blocks with malloc; this toolchain's LeakSanitizer still guesses their extent from an older
// glibc's allocation header and takes the allocator's own chunk header, 16 bytes before a block
// that starts 16 bytes into a page, for it. The range it then scans starts at a small number (the
// allocating thread's id and the allocation's stack id) and its tracer dies on it ("Tracer caught
// signal 11: addr=0x2ec8"), rarely, as the heap layout shifts with the load. Without the
// interception the blocks are still scanned, as allocations of the dynamic loader, which the leak
// check treats as reachable, so what they point to counts as reachable too.

#if defined(__SANITIZE_ADDRESS__)

extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

#endif
