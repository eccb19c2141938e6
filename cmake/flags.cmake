# numplug_read_flags(DIR [ROOT]) reads DIR/flags.mk, the one file of the plug-ins' compiler
# and linker flags, and sets NUMPLUG_FLAGS_<NAME> in the caller's scope for each of its
# lines "NAME = value", as a list of arguments, with the $(NAME) of earlier lines replaced
# and $(ROOT) replaced by ROOT (DIR when not given).
function(numplug_read_flags dir)
  set(root "${dir}")
  if(ARGC GREATER 1)
    set(root "${ARGV1}")
  endif()
  file(STRINGS "${dir}/flags.mk" lines)
  set(known "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Z][A-Z0-9_]*)[ \t]*=[ \t]*(.*)$")
      message(FATAL_ERROR "flags.mk: not a line NAME = value: '${line}'")
    endif()
    set(key "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" value)
    foreach(k IN LISTS known)
      string(REPLACE "$(${k})" "${value_${k}}" value "${value}")
    endforeach()
    string(REPLACE "$(ROOT)" "@ROOT@" value "${value}")
    if(value MATCHES "\\$\\(")
      message(FATAL_ERROR "flags.mk: ${key} names a line that is not above it: '${value}'")
    endif()
    set(value_${key} "${value}")
    list(APPEND known ${key})
    # Split into arguments before the source folder goes in, so that a folder with blanks
    # stays one argument.
    separate_arguments(args UNIX_COMMAND "${value}")
    string(REPLACE "@ROOT@" "${root}" args "${args}")
    set(NUMPLUG_FLAGS_${key} ${args} PARENT_SCOPE)
  endforeach()
endfunction()

# numplug_mkoctfile_flags(VAR MKOCTFILE) sets VAR to the flags with which `MKOCTFILE --mex -c`
# compiles a source, as a list of arguments: Octave's preprocessor flags, its flag for
# position-independent code, its include folders, its CXXFLAGS (-g -O2 and the rest) and the
# MEX_DEBUG that --mex defines, read from a dry run (-n prints the command and runs nothing)
# with none of the variables of the environment that mkoctfile would take instead of its own.
# Left out are what belongs to one compilation (the compiler, -c, -o and the file names) and
# the "-I." that names the folder it runs in, which here is the project root given by each
# target. The package (package/Makefile) compiles every source so, with flags.mk's after them.
function(numplug_mkoctfile_flags var mkoctfile)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CXX --unset=CXXFLAGS --unset=CPPFLAGS
      ${mkoctfile} --mex -n -c -o numplug_probe.o numplug_probe.cc
    OUTPUT_VARIABLE cmd ERROR_VARIABLE err RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${mkoctfile} --mex -n -c failed: ${err}")
  endif()
  separate_arguments(args UNIX_COMMAND "${cmd}")
  list(POP_FRONT args compiler)
  set(flags "")
  set(skip OFF)
  foreach(a IN LISTS args)
    if(skip)
      set(skip OFF)
    elseif(a STREQUAL "-o")
      set(skip ON)
    elseif(NOT a MATCHES "^(-c|-I\\.|numplug_probe\\.cc)$")
      list(APPEND flags "${a}")
    endif()
  endforeach()
  set(${var} ${flags} PARENT_SCOPE)
  set(${var}_COMPILER "${compiler}" PARENT_SCOPE)
endfunction()
