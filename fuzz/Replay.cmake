# Ordinary builds link each fuzz target (fuzz/<Name>.cpp) with a plain driver, fuzz_replay_<Name>,
# and replay its committed seeds (fuzz/seeds/<Name>) as the test FuzzSeeds.<Name>: the targets keep
# compiling, and the inputs that once crashed the engine keep running, without clang or libFuzzer.
# The fuzz build (TORVO_FUZZ) makes the real fuzzers instead.
add_library(torvo_fuzz_replay OBJECT ${CMAKE_CURRENT_LIST_DIR}/support/Replay.cpp)
target_compile_options(torvo_fuzz_replay PRIVATE ${TORVO_WARNINGS})

file(GLOB TORVO_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
foreach(source IN LISTS TORVO_FUZZ_TARGETS)
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_replay_${name} ${source})
  target_compile_options(fuzz_replay_${name} PRIVATE ${TORVO_WARNINGS})
  target_link_libraries(fuzz_replay_${name} PRIVATE torvo_fuzz_replay torvo)
  set_target_properties(fuzz_replay_${name} PROPERTIES
    ENABLE_EXPORTS ON
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_test(NAME FuzzSeeds.${name} COMMAND fuzz_replay_${name} ${CMAKE_CURRENT_LIST_DIR}/seeds/${name})
endforeach()
