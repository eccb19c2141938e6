# The toolbox folder: build_plugins builds it under WORK in a new octave-cli (HOME there
# too, so nothing of the user's is read or written); the build prints no compiler warning
# or note, every plug-in exports mexFunction alone, and tests/octave/toolbox_check.m checks
# what the folder holds and that it works from the path.
# With -DCCACHE=ccache -DCACHE=dir the plug-ins compile through that compiler cache.
#   cmake -DSOURCE=checkout -DWORK=dir -DOCTAVE=octave-cli [-DNM=nm] [-DCCACHE=ccache -DCACHE=dir]
#     -P tests/toolbox_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/build_checks.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(folder "${WORK}/numplug")
numplug_cached_mkoctfile(cached "${OCTAVE}")
# build_plugins compiles one file per core at a time unless OMP_NUM_THREADS says otherwise;
# keep it to a few beside the other tests that ctest runs at the same time.
set(octave "${CMAKE_COMMAND}" -E env HOME=${WORK}/home OMP_NUM_THREADS=4 ${cached} "${OCTAVE}" --norc --no-gui --no-history --quiet)

numplug_build_quietly("building the toolbox folder with build_plugins" "${WORK}"
  ${octave} --eval "addpath('${SOURCE}'), build_plugins('${folder}')")
numplug_check_exports("${SOURCE}" "${folder}" mex "${NM}")

execute_process(COMMAND ${octave}
  --eval "addpath('${SOURCE}'); addpath('${SOURCE}/tests/octave'); exit(runtest('toolbox_check', '${folder}', '${SOURCE}'))"
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "toolbox_check failed")
endif()
file(REMOVE_RECURSE "${WORK}")
