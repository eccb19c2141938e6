# A check that takes long records a passing run in a stamp file with the hash of everything
# it depends on, so that a re-run with none of it changed passes at once instead of
# repeating it. Used by memcheck_test.cmake and octave_leak_test.cmake:
#
#   passed_before(STAMP RERUN TEXT KEY DONE FILE...)
#
# sets KEY to the run's key, the SHA-256 of TEXT, of the environment variables NUMPLUG_* and
# GTEST_* (which the suite, the drivers and googletest read; not those that only steer
# scripts/test.sh, NUMPLUG_TARGETS and NUMPLUG_JOBS, nor any NUMPLUG_*_RERUN) and of the hash and
# name of each FILE (this file among them), and DONE to TRUE when STAMP holds that key and
# the environment variable named RERUN is not 1. Otherwise STAMP is removed; the check
# writes KEY into it once it has passed. The FILEs are everything the run reads and
# executes: its programs and plug-ins with the shared libraries they load (see
# passed_before_loaded), its scripts and its data.
#
#   passed_before_loaded(VAR [EXECUTABLES FILE...] [MODULES FILE...])
#
# sets VAR to the shared libraries that the programs (EXECUTABLES) and the plug-ins loaded at
# run time (MODULES) take from the system's loader, as it resolves them here, the test
# host's library among them.
set(passed_before_file "${CMAKE_CURRENT_LIST_FILE}")

function(passed_before_loaded var)
  file(GET_RUNTIME_DEPENDENCIES ${ARGN} RESOLVED_DEPENDENCIES_VAR loaded
    UNRESOLVED_DEPENDENCIES_VAR missing)
  if(missing)
    message(FATAL_ERROR "libraries the run loads that are not found: ${missing}")
  endif()
  list(SORT loaded)
  set(${var} ${loaded} PARENT_SCOPE)
endfunction()

function(passed_before stamp rerun text key_var done_var)
  set(key "${text}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE environment)
  string(REGEX MATCHALL "(^|\n)(NUMPLUG|GTEST)_[^\n]*" variables "${environment}")
  list(SORT variables)
  foreach(v IN LISTS variables)
    string(STRIP "${v}" v)
    if(NOT v MATCHES "^(NUMPLUG_TARGETS|NUMPLUG_JOBS|NUMPLUG_[A-Z_]*_RERUN)=")
      string(APPEND key "${v}\n")
    endif()
  endforeach()
  foreach(f IN LISTS ARGN passed_before_file)
    file(SHA256 "${f}" h)
    string(APPEND key "${h} ${f}\n")
  endforeach()
  string(SHA256 key "${key}")
  set(${key_var} "${key}" PARENT_SCOPE)
  set(${done_var} FALSE PARENT_SCOPE)
  if(EXISTS "${stamp}" AND NOT "$ENV{${rerun}}" STREQUAL "1")
    file(READ "${stamp}" passed)
    if(passed STREQUAL key)
      set(${done_var} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  file(REMOVE "${stamp}")
endfunction()
