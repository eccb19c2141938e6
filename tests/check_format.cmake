# Every C++ source of the project follows .clang-format: clang-format changes nothing in
# any of them. On a failure the files that differ are named, with the command that
# reformats them.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}"
  "${SOURCE}/host/*.h" "${SOURCE}/host/*.cc" "${SOURCE}/shared/*.h" "${SOURCE}/shared/*.cc"
  "${SOURCE}/plugins/*.h" "${SOURCE}/plugins/*.cc" "${SOURCE}/testhost/*.h" "${SOURCE}/testhost/*.cc"
  "${SOURCE}/tests/*.h" "${SOURCE}/tests/*.cc" "${SOURCE}/bench/*.h" "${SOURCE}/bench/*.cc")
list(SORT sources)
set(differ "")
foreach(f IN LISTS sources)
  execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror "${f}" WORKING_DIRECTORY "${SOURCE}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND differ "${f}")
  endif()
endforeach()
list(LENGTH sources checked)
if(differ)
  list(JOIN differ " " names)
  message(FATAL_ERROR "Not in the layout of .clang-format: ${names}\nReformat with: clang-format -i ${names}")
endif()
message(STATUS "${checked} sources follow .clang-format")
