# The CMake build prints no warning or note: the plug-ins (for the test host and for Octave)
# are configured and built afresh under WORK with the compiler of the build that runs the
# test, and the output of both steps is read.
#   cmake -DSOURCE=checkout -DWORK=dir -DCXX=compiler -P tests/quiet_build_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/quiet.cmake")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_COMPILER=${CXX}" -DNUMPLUG_TESTS=OFF -DNUMPLUG_BENCH=OFF
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}")
endif()
numplug_require_quiet("the CMake configuration" "${out}")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}" -j 4
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building failed:\n${out}")
endif()
numplug_require_quiet("the plug-ins with CMake" "${out}")
file(REMOVE_RECURSE "${WORK}")
