# Rebuilds of unchanged sources come from ccache when it is installed (it is optional: nothing
# installs it). A launcher given on the command line wins.
find_program(TORVO_CCACHE ccache)
if(TORVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${TORVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TORVO_CCACHE})
endif()
