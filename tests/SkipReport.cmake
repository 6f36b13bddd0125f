# Runs the suite SkipProbe of test_base through CTest, as ctest runs every suite (cmake -P), and
# checks what CTest makes of it: a suite whose cases pass passes, one with a skipped case shows as
# skipped, and one with a skipped and a failing case fails.
#
# In: CTEST (the ctest program), TESTS (test_base's generated CTest file), WORK (a folder of its own).
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${TESTS}")
  message(FATAL_ERROR "${TESTS} is missing: build test_base first")
endif()
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/CTestTestfile.cmake" "include([==[${TESTS}]==])\n")

# probe: what TORVO_SKIP_PROBE asks of the suite; shows: a regular expression ctest's output must
# match; fails: whether ctest must report a failure.
function(expect probe shows fails)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TORVO_SKIP_PROBE=${probe}"
                          "${CTEST}" --test-dir "${WORK}" -R "^base:SkipProbe$" --no-tests=error
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT output MATCHES "${shows}")
    message(SEND_ERROR "TORVO_SKIP_PROBE=${probe}: ctest does not show '${shows}':\n${output}${errors}")
  endif()
  if(fails AND status EQUAL 0)
    message(SEND_ERROR "TORVO_SKIP_PROBE=${probe}: ctest passed a failing suite:\n${output}${errors}")
  elseif(NOT fails AND NOT status EQUAL 0)
    message(SEND_ERROR "TORVO_SKIP_PROBE=${probe}: ctest failed (${status}):\n${output}${errors}")
  endif()
endfunction()

expect("" "base:SkipProbe [.]+ +Passed" OFF)
expect("skip" "base:SkipProbe [.]+[*]+Skipped.*did not run:.*base:SkipProbe \\(Skipped\\)" OFF)
expect("skip,fail" "base:SkipProbe [.]+[*]+Failed" ON)
