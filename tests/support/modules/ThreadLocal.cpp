// A library with a thread-local variable, loaded at run time the way Mesa's llvmpipe loads LLVM:
// a thread's first use of the variable makes the dynamic loader allocate the thread's block of the
// library's thread-local storage (with malloc), and the address returned is that block.
extern "C" void** torvoThreadLocalSlot() {
  static thread_local void* slot = nullptr;
  return &slot;
}
