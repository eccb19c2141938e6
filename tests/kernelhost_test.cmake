# The CMake build compiles every kernel once, with the host declarations of
# host/kernelhost.h (NUMPLUG_TEST_HOST), and links the same object into the test-host
# plug-in and into the Octave plug-in. That holds only while each operation the header
# declares is the symbol Octave's mex.h declares: same name, C linkage. This test shows it:
#  - a probe that takes the address of every operation the header declares for the test
#    host is compiled with those declarations and with Octave's mex.h: both objects must
#    refer to the same undefined symbols, one per operation;
#  - each source of KERNELS is compiled both ways with the tree's flags: the undefined
#    symbols of the two objects must be the same;
#  - every symbol that the tree's kernel objects (OBJECTS) take from the test host library
#    (TESTHOST) must be one of those operations.
#   cmake -DSOURCE=checkout -DWORK=dir -DCXX=compiler "-DFLAGS=flags" -DOCTAVE_INCLUDE=dir
#     -DNM=nm -DTESTHOST=lib "-DKERNELS=src;..." "-DOBJECTS=obj|..." -P tests/kernelhost_test.cmake
cmake_minimum_required(VERSION 3.18)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The operations declared for the test host: every name called in the header's
# NUMPLUG_TEST_HOST block.
file(READ "${SOURCE}/host/kernelhost.h" header)
string(FIND "${header}" "#if defined(NUMPLUG_TEST_HOST)" from)
string(FIND "${header}" "#else  // a real host" to)
if(from EQUAL -1 OR to EQUAL -1)
  message(FATAL_ERROR "host/kernelhost.h: its NUMPLUG_TEST_HOST block was not found")
endif()
math(EXPR length "${to} - ${from}")
string(SUBSTRING "${header}" ${from} ${length} block)
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(" calls "${block}")
string(REPLACE "(" "" operations "${calls}")
list(REMOVE_ITEM operations defined)
list(REMOVE_DUPLICATES operations)
list(LENGTH operations count)
if(count EQUAL 0)
  message(FATAL_ERROR "host/kernelhost.h declares no host operation for the test host")
endif()

set(probe "#include \"host/kernelhost.h\"\n")
foreach(op IN LISTS operations)
  string(APPEND probe "void* numplug_probe_${op} = reinterpret_cast<void*>(&${op});\n")
endforeach()
file(WRITE "${WORK}/probe.cc" "${probe}")

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(testhost_way -DNUMPLUG_TEST_HOST "-I${SOURCE}")
set(octave_way "-I${SOURCE}" "-I${OCTAVE_INCLUDE}")

# undefined(OUT OBJECT...): the sorted undefined symbols of the objects.
function(undefined out)
  execute_process(COMMAND "${NM}" -u ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} -u ${ARGN} failed")
  endif()
  string(REGEX MATCHALL "U [^\n]+" lines "${text}")
  string(REPLACE "U " "" symbols "${lines}")
  list(REMOVE_DUPLICATES symbols)
  list(SORT symbols)
  set(${out} ${symbols} PARENT_SCOPE)
endfunction()

function(compile src obj)
  execute_process(COMMAND "${CXX}" ${flags} ${ARGN} -c "${src}" -o "${obj}"
    OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "compiling ${src} (${ARGN}) failed:\n${text}")
  endif()
endfunction()

compile("${WORK}/probe.cc" "${WORK}/probe_testhost.o" ${testhost_way})
compile("${WORK}/probe.cc" "${WORK}/probe_octave.o" ${octave_way})
undefined(probe_testhost "${WORK}/probe_testhost.o")
undefined(probe_octave "${WORK}/probe_octave.o")
list(SORT operations)
if(NOT probe_testhost STREQUAL operations)
  message(FATAL_ERROR "the host operations of host/kernelhost.h (${operations}) are not the "
    "symbols its test-host declarations refer to (${probe_testhost})")
endif()
if(NOT probe_octave STREQUAL probe_testhost)
  message(FATAL_ERROR "Octave's mex.h names the host operations otherwise than the test host's "
    "declarations:\n  test host: ${probe_testhost}\n  Octave:    ${probe_octave}")
endif()

foreach(src IN LISTS KERNELS)
  get_filename_component(base "${src}" NAME_WE)
  compile("${src}" "${WORK}/${base}_testhost.o" ${testhost_way})
  compile("${src}" "${WORK}/${base}_octave.o" ${octave_way})
  undefined(with_testhost "${WORK}/${base}_testhost.o")
  undefined(with_octave "${WORK}/${base}_octave.o")
  if(NOT with_testhost STREQUAL with_octave)
    message(FATAL_ERROR "${src} refers to other symbols with Octave's mex.h than with the test "
      "host's declarations:\n  test host: ${with_testhost}\n  Octave:    ${with_octave}")
  endif()
  message(STATUS "${src}: the same ${with_testhost} both ways")
endforeach()

# What the tree's kernel objects take from the test host library.
string(REPLACE "|" ";" objects "${OBJECTS}")
undefined(used ${objects})
execute_process(COMMAND "${NM}" -D --defined-only "${TESTHOST}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${TESTHOST} failed")
endif()
string(REGEX MATCHALL "[^ \n]+\n" provided "${text}")
string(REPLACE "\n" "" provided "${provided}")
set(foreign "")
set(taken "")
foreach(s IN LISTS used)
  if(s IN_LIST provided)
    if(s IN_LIST operations)
      list(APPEND taken ${s})
    else()
      list(APPEND foreign ${s})
    endif()
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "kernel objects take from the test host what host/kernelhost.h does not "
    "declare: ${foreign}")
endif()
if(NOT taken)
  message(FATAL_ERROR "no kernel object takes a host operation: the objects were not read")
endif()
message(STATUS "the kernel objects take ${taken}, the same symbols with either host")
