# The Octave package test: makes the archive with package/make_package.cmake, checks what
# its src/Makefile will run, then installs, uses and uninstalls it in a new octave-cli
# (tests/octave/package_check.m). Everything happens under WORK, wiped first, and HOME
# points there too, so the user's packages and settings are never touched.
#   cmake -DSOURCE=checkout -DWORK=dir -DOCTAVE=octave-cli -P tests/package_test.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/run" "${WORK}/unpacked")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${SOURCE} -DOUTDIR=${WORK}
  -P "${SOURCE}/package/make_package.cmake" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the package archive failed")
endif()
file(STRINGS "${SOURCE}/VERSION" version LIMIT_COUNT 1)
string(STRIP "${version}" version)
set(archive "${WORK}/numplug-${version}.tar.gz")

# The archive's Makefile builds each listed plug-in once, with the project's flags, with its
# string table and exporting mexFunction only.
file(STRINGS "${SOURCE}/plugins/LIST" lines REGEX "^[a-z]")
list(LENGTH lines nplugins)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${archive}" WORKING_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND make -n -C "${WORK}/unpacked/numplug-${version}/src"
  OUTPUT_VARIABLE plan RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make -n failed in the archive's src/:\n${plan}")
endif()
string(REGEX MATCHALL "[^\n]*mkoctfile --mex[^\n]*" builds "${plan}")
list(LENGTH builds nbuilds)
if(NOT nbuilds EQUAL nplugins)
  message(FATAL_ERROR "the archive's Makefile builds ${nbuilds} plug-ins, plugins/LIST has ${nplugins}:\n${plan}")
endif()
foreach(b IN LISTS builds)
  foreach(flag "-std=c++17" "-ffp-contract=off" "-fno-fast-math" "-Wl,--version-script=host/exports.map" "host/version.cc")
    string(FIND "${b}" " ${flag}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the archive's Makefile builds without ${flag}:\n${b}")
    endif()
  endforeach()
endforeach()

# pkg install runs make with one job per core unless OMP_NUM_THREADS says otherwise; keep
# it to a few beside the other tests that ctest runs at the same time.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env HOME=${WORK}/home OMP_NUM_THREADS=4
    "${OCTAVE}" --norc --no-gui --no-history --quiet
    --eval "addpath('${SOURCE}/tests/octave'); exit(runtest('package_check', '${archive}', '${WORK}', '${SOURCE}'))"
  WORKING_DIRECTORY "${WORK}/run" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "package_check failed")
endif()
