# Run after a test program is built (cmake -P): lists its tests and writes a CTest file with one test
# per GoogleTest suite, or per case for programs whose cases each start a whole game. Starting one
# process per suite instead of per case saves most of a test run on a small machine; a failure still
# names its suite here and its case in the output.
#
# In: PROGRAM, AREA, PER_CASE (bool), WHOLE_SUITES (suites that share one expensive set-up and stay
# in one process even with PER_CASE), SKIP_RETURN_CODE (the exit code of a run that skipped a case
# and failed none; empty for none), OUTPUT, WORKING_DIRECTORY, ENVIRONMENT (;-lists passed with "|"
# in place of ";").
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "|" ";" whole_suites "${WHOLE_SUITES}")
# Value parameters print after a '#': they never name a test, and may hold any character.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(tests "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.[ ]*$")
    set(suite "${CMAKE_MATCH_1}")
    set(per_case ${PER_CASE})
    if(suite IN_LIST whole_suites)
      set(per_case OFF)
    endif()
    if(NOT per_case AND NOT suite MATCHES "^DISABLED_")
      list(APPEND tests "${AREA}:${suite}" "${suite}.*")
    endif()
  elseif(per_case AND line MATCHES "^  ([^ ]+)[ ]*$")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND tests "${AREA}:${suite}.${name}" "${suite}.${name}")
    endif()
  endif()
endforeach()

# A skip is told by the exit code, never by matching the output: CTest lets a matching skip
# expression win over a failing exit code, which would hide a failure beside a skipped case.
set(skip "")
if(NOT SKIP_RETURN_CODE STREQUAL "")
  set(skip " SKIP_RETURN_CODE ${SKIP_RETURN_CODE}")
endif()

set(script "")
list(LENGTH tests count)
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
  math(EXPR next "${index} + 1")
  list(GET tests ${index} name)
  list(GET tests ${next} filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT [==[${environment}]==]${skip})\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
