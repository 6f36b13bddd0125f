# Registers a test program with CTest by its GoogleTest suites (see ListSuites.cmake): the list is
# written when the program is built, and CTest reads it when it runs. A run that exits with
# SKIP_RETURN_CODE shows as skipped.
function(torvo_add_suite_tests target area)
  cmake_parse_arguments(PARSE_ARGV 2 arg "PER_CASE" "SKIP_RETURN_CODE;WORKING_DIRECTORY" "ENVIRONMENT;WHOLE_SUITES")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
  string(REPLACE ";" "|" environment "${arg_ENVIRONMENT}")
  string(REPLACE ";" "|" whole_suites "${arg_WHOLE_SUITES}")
  set(per_case OFF)
  if(arg_PER_CASE)
    set(per_case ON)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "AREA=${area}"
      -D "PER_CASE=${per_case}" -D "WHOLE_SUITES=${whole_suites}" -D "SKIP_RETURN_CODE=${arg_SKIP_RETURN_CODE}"
      -D "OUTPUT=${output}" -D "WORKING_DIRECTORY=${arg_WORKING_DIRECTORY}"
      -D "ENVIRONMENT=${environment}" -P "${PROJECT_SOURCE_DIR}/cmake/ListSuites.cmake"
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include}"
    "if(EXISTS [==[${output}]==])\n"
    "  include([==[${output}]==])\n"
    "else()\n"
    "  add_test([==[${area}:NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
