# The toolbox folder: build_plugins builds it under WORK in a new octave-cli (HOME there
# too, so nothing of the user's is read or written); the build prints no compiler warning
# or note, every plug-in exports mexFunction alone, and tests/octave/toolbox_check.m checks
# what the folder holds and that it works from the path.
#   cmake -DSOURCE=checkout -DWORK=dir -DOCTAVE=octave-cli [-DNM=nm] -P tests/toolbox_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/quiet.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(folder "${WORK}/numplug")
set(octave "${CMAKE_COMMAND}" -E env HOME=${WORK}/home "${OCTAVE}" --norc --no-gui --no-history --quiet)

execute_process(COMMAND ${octave} --eval "addpath('${SOURCE}'); build_plugins('${folder}')"
  WORKING_DIRECTORY "${WORK}" OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build_plugins failed")
endif()
numplug_require_quiet("the toolbox folder with build_plugins" "${out}")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${SOURCE} -DDIR=${folder} -DSUFFIX=mex -DNM=${NM}
  -P "${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the toolbox folder's plug-ins export more than mexFunction")
endif()

execute_process(COMMAND ${octave}
  --eval "addpath('${SOURCE}'); addpath('${SOURCE}/tests/octave'); exit(runtest('toolbox_check', '${folder}', '${SOURCE}'))"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "toolbox_check failed")
endif()
file(REMOVE_RECURSE "${WORK}")
