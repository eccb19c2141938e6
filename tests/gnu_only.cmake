# The plug-ins' sources are standard C++ where a compiler without GNU extensions (MSVC) builds
# them, which is what the build without vector extensions compiles: there no attribute,
# builtin, GCC pragma, typeof, statement expression, asm or other GNU-only construct is
# written anywhere but in shared/compiler.h, which spells each for every compiler.
# Each source of the plug-ins (plugins/, shared/, host/) is run through the compiler's
# preprocessor as that build runs it (NUMPLUG_NO_VECTOR), handling the directives only, so
# that the lines of the project's files it compiles are read as written, with no macro
# expanded; the GNU vector code (behind NUMPLUG_LANES_VECTOR, shared/lanes.h) drops out.
#   cmake -DSOURCE=checkout -DCXX=g++ -P tests/gnu_only.cmake
cmake_policy(SET CMP0007 NEW)
file(GLOB sources "${SOURCE}/plugins/*/*.cc" "${SOURCE}/shared/*.cc" "${SOURCE}/host/*.cc")
set(gnu "__attribute__|__builtin_|__asm|__extension__|__int128|__restrict|__label__|__thread"
  "|__typeof|#[ \t]*pragma[ \t]+GCC|_Pragma|(^|[^A-Za-z0-9_])(typeof|asm)[ \t]*\\("
  "|\\([ \t]*\\{[^}]*;|\\([ \t]*\\{[ \t]*$|(^|[^A-Za-z0-9_])case[ \t][^:]*[^.]\\.\\.\\.[^.]")
string(CONCAT gnu ${gnu})
set(found "")
foreach(src IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE}" "${src}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/gnu_only.i")
  execute_process(COMMAND "${CXX}" -std=c++17 -E -fdirectives-only -DNUMPLUG_NO_VECTOR -DNUMPLUG_TEST_HOST
      "-I${SOURCE}" "${src}" -o "${out}"
    WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "preprocessing ${name} failed:\n${err}")
  endif()
  # The line markers ("# LINE "FILE" ...") say whose lines follow.
  file(STRINGS "${out}" lines REGEX "^# [0-9]+ \"|${gnu}")
  file(REMOVE "${out}")
  set(file "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^# [0-9]+ \"([^\"]*)\"")
      set(file "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^(\\./)+" "" file "${file}")
      string(REPLACE "${SOURCE}/" "" file "${file}")
    elseif(file MATCHES "^(plugins|shared|host)/" AND NOT file STREQUAL "shared/compiler.h")
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      list(APPEND found "${file}: ${line}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES found)
if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "GNU-only constructs outside shared/compiler.h in what a compiler without "
    "GNU extensions builds (spell them through shared/compiler.h):\n  ${found}")
endif()
