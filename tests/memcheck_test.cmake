# One shard of the test-host suite under valgrind's memcheck: fails on any invalid read or
# write and on any block lost (the suppressions aside). The shard is chosen by googletest's
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX in the environment.
#
# A shard takes up to a minute, so a passing run is recorded in WORK/memcheck.K.passed with
# the hash of everything it depends on: the suite's binary, every plug-in it loads and every
# shared library either loads (the test host's among them), the files it reads
# (plugins/LIST, each interface.txt, the seeded-call record), the suppressions, this
# script, the filter, the environment (the shard, the call count), and valgrind's version. While all of
# these are unchanged the shard is not repeated and passes at once, saying so;
# NUMPLUG_MEMCHECK_RERUN=1 in the environment, or removing WORK, runs it again.
#   cmake -DSOURCE=checkout -DWORK=dir -DSUITE=numplug_tests -DPLUGINS=dir -DVALGRIND=valgrind
#     -DSUPPRESSIONS=file -DFILTER=pattern -P tests/memcheck_test.cmake
set(shard "$ENV{GTEST_SHARD_INDEX}")
include("${CMAKE_CURRENT_LIST_DIR}/passed_before.cmake")
file(MAKE_DIRECTORY "${WORK}")
set(stamp "${WORK}/memcheck.${shard}.passed")

execute_process(COMMAND "${VALGRIND}" --version OUTPUT_VARIABLE valgrind_version)
file(GLOB plugin_files "${PLUGINS}/*")
file(GLOB interfaces "${SOURCE}/plugins/*/interface.txt")
passed_before_loaded(loaded EXECUTABLES "${SUITE}" MODULES ${plugin_files})
set(inputs "${SUITE}" ${plugin_files} ${loaded} "${SOURCE}/plugins/LIST" ${interfaces}
  "${SOURCE}/tests/record/seeded_calls.txt" "${SUPPRESSIONS}" "${CMAKE_CURRENT_LIST_FILE}")
list(SORT inputs)
list(REMOVE_DUPLICATES inputs)
passed_before("${stamp}" NUMPLUG_MEMCHECK_RERUN "${valgrind_version}\n${FILTER}\n" key done ${inputs})
if(done)
  message("memcheck.${shard}: passed before with this suite, these plug-ins and this valgrind "
    "(key ${key}); not run again (NUMPLUG_MEMCHECK_RERUN=1 runs it)")
  return()
endif()

execute_process(COMMAND "${VALGRIND}" --quiet --error-exitcode=1 --leak-check=full
    "--suppressions=${SUPPRESSIONS}" --show-leak-kinds=definite,indirect
    --errors-for-leak-kinds=definite,indirect
    "${SUITE}" --gtest_brief=1 "--gtest_filter=-${FILTER}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "memcheck.${shard}: the suite under valgrind failed (exit ${rc})")
endif()
file(WRITE "${stamp}" "${key}")
