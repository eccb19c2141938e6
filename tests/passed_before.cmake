# A check that takes long records a passing run in a stamp file with the hash of everything
# it depends on, so that a re-run with none of it changed passes at once instead of
# repeating it. Used by memcheck_test.cmake and octave_leak_test.cmake:
#
#   passed_before(STAMP RERUN TEXT KEY DONE FILE...)
#
# sets KEY to the run's key, the SHA-256 of TEXT and of the hash and name of each FILE (this
# file among them), and DONE to TRUE when STAMP holds that key and the environment variable
# named RERUN is not 1. Otherwise STAMP is removed; the check writes KEY into it once it
# has passed.
set(passed_before_file "${CMAKE_CURRENT_LIST_FILE}")

function(passed_before stamp rerun text key_var done_var)
  set(key "${text}")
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
