# One googletest shard of the test-host suite under an emulated x86-64 processor,
# `EMULATOR -cpu MODEL SUITE` (qemu-x86_64), for the processors without the build machine's
# vector features (Nehalem: SSE4.2 alone; Haswell: AVX2 and FMA, no AVX-512): fails when the
# suite fails. Its output is shown, the line of the widths run naming the model.
#
# A shard takes minutes emulated, so a passing run is recorded in WORK/MODEL.K.passed with the
# hash of everything it runs and reads: the suite, every plug-in it loads and the shared
# libraries both load (the test host's among them), the emulator's program and version, the
# model, the files the suite reads (plugins/LIST, each interface.txt, the seeded-call record),
# the environment (the shard, the call counts) and this script. While all of these are
# unchanged the shard is not repeated: it passes at once, saying so, and shows again the
# output of the run it recorded; NUMPLUG_EMULATED_RERUN=1 in the environment, or removing
# WORK, runs it again.
#   cmake -DSOURCE=checkout -DWORK=dir -DSUITE=numplug_tests -DPLUGINS=dir -DEMULATOR=qemu-x86_64
#     -DMODEL=Nehalem -DSHARD=k -DSHARDS=n -P tests/emulated_test.cmake
set(ENV{GTEST_TOTAL_SHARDS} "${SHARDS}")
set(ENV{GTEST_SHARD_INDEX} "${SHARD}")
include("${CMAKE_CURRENT_LIST_DIR}/passed_before.cmake")
file(MAKE_DIRECTORY "${WORK}")
set(stamp "${WORK}/${MODEL}.${SHARD}.passed")
set(output "${WORK}/${MODEL}.${SHARD}.out")

find_program(emulator_program "${EMULATOR}" REQUIRED)
get_filename_component(emulator_program "${emulator_program}" REALPATH)
execute_process(COMMAND "${emulator_program}" --version OUTPUT_VARIABLE emulator_version)
file(GLOB plugin_files "${PLUGINS}/*")
file(GLOB interfaces "${SOURCE}/plugins/*/interface.txt")
passed_before_loaded(loaded EXECUTABLES "${SUITE}" MODULES ${plugin_files})
set(inputs "${SUITE}" ${plugin_files} ${loaded} "${emulator_program}" "${SOURCE}/plugins/LIST" ${interfaces}
  "${SOURCE}/tests/record/seeded_calls.txt" "${CMAKE_CURRENT_LIST_FILE}")
list(SORT inputs)
list(REMOVE_DUPLICATES inputs)
passed_before("${stamp}" NUMPLUG_EMULATED_RERUN "${emulator_version}\n${MODEL}\n" key done ${inputs})
if(done AND EXISTS "${output}")
  file(READ "${output}" out)
  message("${MODEL} shard ${SHARD}: passed before with this suite, these plug-ins and this emulator "
    "(key ${key}); not run again (NUMPLUG_EMULATED_RERUN=1 runs it). Its output then:\n${out}")
  return()
endif()

execute_process(COMMAND "${emulator_program}" -cpu "${MODEL}" "${SUITE}" --gtest_brief=1
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
string(REPLACE "[ widths   ] widths run:" "[ widths   ] ${MODEL}: widths run:" out "${out}")
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${MODEL} shard ${SHARD}: the suite under ${EMULATOR} -cpu ${MODEL} failed (exit ${rc})")
endif()
file(WRITE "${output}" "${out}")
file(WRITE "${stamp}" "${key}")
