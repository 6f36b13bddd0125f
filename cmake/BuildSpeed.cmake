# A fresh build has to fit a two-core CI machine, so the choices here trade nothing that a test or a
# stack trace needs for compile and link time.

# Line tables are all a stack trace or a sanitizer report reads; full debug information roughly
# doubles what every object and every link of the whole engine has to write.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)

# Test code is mostly assertion macros: optimising it costs compile time and buys no speed, since the
# work happens in the engine's objects.
set(TORVO_TEST_OPTIMISATION -O0)

# lld links the engine's objects into each test and benchmark program several times faster than the
# default linker.
find_program(TORVO_LLD ld.lld)
if(TORVO_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=lld)
endif()

# Headers that most engine and test files include, compiled once per target.
set(TORVO_COMMON_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <memory> <optional> <span>
  <stdexcept> <string> <string_view> <unordered_map> <utility> <vector>
  <absl/container/flat_hash_map.h> <absl/container/flat_hash_set.h>
  <fmt/format.h> <SDL2/SDL.h>
  "${PROJECT_SOURCE_DIR}/src/binding/Binding.h"
  "${PROJECT_SOURCE_DIR}/src/base/log/Log.h")

# Precompiles the common headers, and any more given, for a target.
function(torvo_precompile_common_headers target)
  target_precompile_headers(${target} PRIVATE ${TORVO_COMMON_HEADERS} ${ARGN})
endfunction()

# Engine files compile in batches: the binding's templates and the headers' inline functions are
# then instantiated and compiled once per batch instead of once per file. Anything a file keeps to
# itself must have a name no other file of the engine uses. TORVO_UNITY=OFF compiles file by file.
option(TORVO_UNITY "Compile the engine's files in batches" ON)
function(torvo_unity target)
  if(TORVO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A file's private types held by its class's private implementation are fine: the compiler
    # only warns because, batched, the file is included like a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
