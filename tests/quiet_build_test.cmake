# The CMake build prints no warning or note: the plug-ins (for the test host and for Octave)
# are configured and built afresh under WORK with the compiler of the build that runs the
# test, and the output of both steps is read.
#   cmake -DSOURCE=checkout -DWORK=dir -DCXX=compiler -P tests/quiet_build_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/build_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
numplug_build_quietly("configuring the CMake build" "${WORK}" "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}"
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_COMPILER=${CXX}" -DNUMPLUG_TESTS=OFF -DNUMPLUG_BENCH=OFF)
numplug_build_quietly("building the plug-ins with CMake" "${WORK}" "${CMAKE_COMMAND}" --build "${WORK}" -j 4)
file(REMOVE_RECURSE "${WORK}")
