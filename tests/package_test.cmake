# The Octave package test: makes the archive with package/make_package.cmake, checks what
# its src/Makefile will run, then installs and uses it in a new octave-cli
# (tests/octave/package_check.m, step install), requires that the build printed no compiler
# warning or note and that every installed plug-in exports mexFunction alone, and
# uninstalls it in another octave-cli (step uninstall). Everything happens under WORK, wiped
# first, and HOME points there too, so the user's packages and settings are never touched.
# With -DCCACHE=ccache -DCACHE=dir the plug-ins compile through that compiler cache.
#   cmake -DSOURCE=checkout -DWORK=dir -DOCTAVE=octave-cli [-DNM=nm] [-DCCACHE=ccache -DCACHE=dir]
#     -P tests/package_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/build_checks.cmake")
include("${SOURCE}/cmake/lists.cmake")
include("${SOURCE}/cmake/flags.cmake")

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

# The archive's Makefile compiles every source of the listed plug-ins (host/version.cc
# among them) once, on its own, into obj/ under its path, with the compiler flags of
# flags.mk, and links each plug-in once with its linker flags (their $(ROOT) is src/
# itself) from the objects of its sources: a shared source named by several plug-ins is
# compiled once for them all.
numplug_read_list("${SOURCE}")
numplug_read_flags("${SOURCE}" ".")
list(LENGTH NUMPLUG_PLUGINS nplugins)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${archive}" WORKING_DIRECTORY "${WORK}/unpacked")
execute_process(COMMAND make -n -C "${WORK}/unpacked/numplug-${version}/src"
  OUTPUT_VARIABLE plan RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make -n failed in the archive's src/:\n${plan}")
endif()
# A recipe's shell separators would split the matches below, which are CMake lists.
string(REPLACE ";" " " plan "${plan}")
string(REGEX MATCHALL "[^\n]*mkoctfile --mex -c [^\n]*" compiles "${plan}")
string(REGEX MATCHALL "[^\n]*mkoctfile --mex -Wl[^\n]*" links "${plan}")
list(LENGTH links nlinks)
if(NOT nlinks EQUAL nplugins)
  message(FATAL_ERROR "the archive's Makefile links ${nlinks} plug-ins, plugins/LIST has ${nplugins}:\n${plan}")
endif()
foreach(b IN LISTS compiles)
  foreach(flag ${NUMPLUG_FLAGS_CXXFLAGS_GCC} ${NUMPLUG_FLAGS_NODEBUG_GCC})
    string(FIND "${b}" " ${flag}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the archive's Makefile compiles without ${flag}:\n${b}")
    endif()
  endforeach()
endforeach()
# compiled_once(SOURCE): the Makefile compiles SOURCE (a path under src/) exactly once,
# into obj/ under the same path.
function(compiled_once src)
  string(REGEX REPLACE "\\.cc$" ".o" obj "obj/${src}")
  string(REGEX MATCHALL " -o ${obj} ${src}( |;|$)" found "${compiles}")
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "the archive's Makefile compiles ${src} into ${obj} ${n} times, not once:\n${plan}")
  endif()
endfunction()
set(sources "host/version.cc")
foreach(name IN LISTS NUMPLUG_PLUGINS)
  file(GLOB own RELATIVE "${SOURCE}" "${SOURCE}/plugins/${name}/*.cc")
  set(objects "obj/host/version.o")
  foreach(src IN LISTS own)
    string(REGEX REPLACE "\\.cc$" ".o" obj "obj/${src}")
    list(APPEND objects "${obj}")
  endforeach()
  list(APPEND sources ${own})
  foreach(s IN LISTS NUMPLUG_SHARED_${name})
    list(APPEND sources "shared/${s}.cc")
    list(APPEND objects "obj/shared/${s}.o")
  endforeach()
  set(found "")
  foreach(b IN LISTS links)
    if(b MATCHES " -o \\.\\./inst/${name}\\.mex ")
      set(found "${b}")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "the archive's Makefile does not link ${name}.mex:\n${plan}")
  endif()
  foreach(flag ${NUMPLUG_FLAGS_LDFLAGS_ELF} ${objects})
    string(FIND "${found} " " ${flag} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the archive's Makefile links ${name} without ${flag}:\n${found}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES sources)
foreach(src IN LISTS sources)
  compiled_once("${src}")
endforeach()
list(LENGTH sources nsources)
list(LENGTH compiles ncompiles)
if(NOT ncompiles EQUAL nsources)
  message(FATAL_ERROR "the archive's Makefile makes ${ncompiles} compilations of ${nsources} sources:\n${plan}")
endif()

# pkg install runs make with one job per core unless OMP_NUM_THREADS says otherwise; keep
# it to a few beside the other tests that ctest runs at the same time.
numplug_cached_mkoctfile(cached "${OCTAVE}")
set(octave "${CMAKE_COMMAND}" -E env HOME=${WORK}/home OMP_NUM_THREADS=4 ${cached}
  "${OCTAVE}" --norc --no-gui --no-history --quiet)
# (The command holds no ";", which CMake would take for a list separator.)
set(check "addpath('${SOURCE}'), addpath('${SOURCE}/tests/octave'), exit(runtest('package_check'")
numplug_build_quietly("installing and checking the package (package_check install)" "${WORK}/run"
  ${octave} --eval "${check}, 'install', '${archive}', '${WORK}', '${SOURCE}'))")
numplug_check_exports("${SOURCE}" "${WORK}/prefix/numplug-${version}" mex "${NM}")

execute_process(COMMAND ${octave} --eval "${check}, 'uninstall', '${archive}', '${WORK}', '${SOURCE}'))"
  WORKING_DIRECTORY "${WORK}/run" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "package_check uninstall failed")
endif()
