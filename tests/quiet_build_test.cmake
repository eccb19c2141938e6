# The CMake build prints no warning or note: the plug-ins (for the test host and for Octave)
# are configured and built afresh under WORK with the compiler of the build that runs the
# test, and the output of both steps is read.
# With -DCCACHE=ccache -DCACHE=dir the build compiles through that compiler cache.
#   cmake -DSOURCE=checkout -DWORK=dir -DCXX=compiler [-DCCACHE=ccache -DCACHE=dir]
#     -P tests/quiet_build_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/build_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
numplug_compiler_cache(cached)
set(launcher "")
if(cached)
  set(launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE}")
endif()
numplug_build_quietly("configuring the CMake build" "${WORK}" "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}"
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_COMPILER=${CXX}" ${launcher} -DNUMPLUG_TESTS=OFF -DNUMPLUG_BENCH=OFF)
numplug_build_quietly("building the plug-ins with CMake" "${WORK}" "${CMAKE_COMMAND}" -E env ${cached}
  "${CMAKE_COMMAND}" --build "${WORK}" -j 4)
file(REMOVE_RECURSE "${WORK}")
