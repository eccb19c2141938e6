# The leak check of one plug-in in Octave: runs tests/octave/leak_calls.m in octave-cli under
# valgrind's memcheck and fails on any block definitely lost, and on any memory error, whose
# stack passes through the plug-in call. Octave loses blocks of its own that no plug-in call
# reaches (at start-up, in its class system), so the records are told apart by their stacks,
# never by a count: a record belongs to the plug-in when one of its frames is in NAME.mex
# (mexFunction and every function of the plug-in, by object or by source file) or is a
# function of the host's C interface (mxGetNumberOfDimensions, mexErrMsgTxt, ...) or of its
# mxArray classes, which only a plug-in's calls reach.
#
# A run under valgrind takes up to a minute, so a passing run is recorded in WORK/NAME.passed
# with the hash of everything it depends on: the plug-in file, octave-cli and the shared
# libraries both load, the Octave test files and numplug_plugins.m, the plug-in's
# interface.txt, this script, the call count and the versions of Octave and valgrind. While all of these are unchanged the check is not repeated and passes at once,
# saying so; NUMPLUG_LEAK_RERUN=1 in the environment, or removing WORK, runs it again.
#   cmake -DSOURCE=checkout -DWORK=dir -DNAME=plug-in -DMEX=dir/NAME.mex -DOCTAVE=octave-cli
#     -DVALGRIND=valgrind [-DCALLS=n] -P tests/octave_leak_test.cmake
if(NOT DEFINED CALLS)
  set(CALLS 200)
endif()
get_filename_component(octave_dir "${MEX}" DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/passed_before.cmake")
file(MAKE_DIRECTORY "${WORK}")
set(stamp "${WORK}/${NAME}.passed")
set(log "${WORK}/${NAME}.valgrind.log")

# The key of this run.
execute_process(COMMAND "${OCTAVE}" --version OUTPUT_VARIABLE octave_version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OCTAVE} --version failed")
endif()
execute_process(COMMAND "${VALGRIND}" --version OUTPUT_VARIABLE valgrind_version)
file(GLOB inputs "${SOURCE}/tests/octave/*.m")
list(SORT inputs)
get_filename_component(octave_program "${OCTAVE}" REALPATH)
passed_before_loaded(loaded EXECUTABLES "${octave_program}" MODULES "${MEX}")
list(APPEND inputs "${SOURCE}/numplug_plugins.m" "${SOURCE}/plugins/${NAME}/interface.txt"
  "${CMAKE_CURRENT_LIST_FILE}" "${MEX}" "${octave_program}" ${loaded})
list(REMOVE_DUPLICATES inputs)
passed_before("${stamp}" NUMPLUG_LEAK_RERUN "${CALLS}\n${octave_version}\n${valgrind_version}\n" key done ${inputs})
if(done)
  message("${NAME}: passed before with this plug-in file, these test files and these versions "
    "of Octave and valgrind (key ${key}); not run again (NUMPLUG_LEAK_RERUN=1 runs it)")
  return()
endif()

# The calls, in an address space bounded to 8 GiB as in the hostile-call tests: a call that
# rightly asks for many gigabytes fails to allocate.
set(eval "addpath('${octave_dir}'); addpath('${SOURCE}/tests/octave'); addpath('${SOURCE}'); exit(runtest('leak_calls', '${NAME}', ${CALLS}, []))")
execute_process(COMMAND sh -c "ulimit -v 8388608 && exec \"\$@\"" leak "${VALGRIND}"
    --leak-check=full --show-leak-kinds=definite --keep-debuginfo=yes --num-callers=40
    --error-limit=no "--log-file=${log}"
    "${OCTAVE}" --norc --no-gui --no-history --quiet --eval "${eval}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME}: the calls under valgrind failed (exit status ${rc}); valgrind's log: ${log}")
endif()

# valgrind's records, one per blank-line-separated block once the "==pid== " prefixes are
# gone. Characters that CMake's lists treat specially are swapped out while the log is split.
file(READ "${log}" text)
string(REGEX REPLACE "==[0-9]+== ?" "" text "${text}")
string(REPLACE "\\" "<backslash>" text "${text}")
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<lbracket>" text "${text}")
string(REPLACE "]" "<rbracket>" text "${text}")
string(REPLACE "\n\n" ";" records "${text}")
if(NOT text MATCHES "LEAK SUMMARY")
  message(FATAL_ERROR "${NAME}: valgrind's log has no leak summary: ${log}")
endif()

# The plug-in's frames: its file, its entry routine, its sources; the host's C interface and
# mxArray classes.
file(GLOB sources RELATIVE "${SOURCE}" "${SOURCE}/plugins/${NAME}/*.cc" "${SOURCE}/plugins/${NAME}/*.h"
  "${SOURCE}/shared/*.cc" "${SOURCE}/shared/*.h" "${SOURCE}/host/*.cc" "${SOURCE}/host/*.h")
set(files "")
foreach(s IN LISTS sources)
  get_filename_component(s "${s}" NAME)
  string(REPLACE "." "\\." s "${s}")
  list(APPEND files "${s}")
endforeach()
string(REPLACE ";" "|" files "${files}")
set(frame "(\\(in [^)]*/${NAME}\\.mex\\)|: mexFunction |: (mx|mex)[A-Z][A-Za-z]* \\(|: mxArray[A-Za-z_]*::|\\((${files}):[0-9]+\\))")

set(found "")
set(nfound 0)
foreach(r IN LISTS records)
  string(STRIP "${r}" r)
  if(r STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^[^\n]+" first "${r}")
  # Other kinds of leak are not counted: blocks only possibly lost, still reachable, or
  # lost through a definitely lost block (shown with that block's record).
  if(first MATCHES " lost in loss record " AND NOT first MATCHES "definitely lost")
    continue()
  endif()
  if(r MATCHES "${frame}")
    math(EXPR nfound "${nfound} + 1")
    # The record's head and its first frames, where the plug-in's call is; the log has all.
    string(REGEX MATCH "^[^\n]*(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?(\n[^\n]*)?" head "${r}")
    string(APPEND found "\n${head}\n")
  endif()
endforeach()
if(nfound GREATER 0)
  string(REPLACE "<semicolon>" ";" found "${found}")
  string(REPLACE "<lbracket>" "[" found "${found}")
  string(REPLACE "<rbracket>" "]" found "${found}")
  string(REPLACE "<backslash>" "\\" found "${found}")
  message(FATAL_ERROR "${NAME}: ${nfound} valgrind record(s) through the plug-in call "
    "(valgrind's log: ${log}):${found}")
endif()
file(WRITE "${stamp}" "${key}")
message("${NAME}: no block lost and no memory error through the plug-in call")
