# Checks of a build path, shared by the tests of all three (check_exports.cmake,
# quiet_build_test.cmake, package_test.cmake, toolbox_test.cmake).

# numplug_require_quiet(WHAT OUTPUT) ends the test with an error quoting every line of OUTPUT
# (the output of WHAT) that is a compiler's or a linker's warning or note: "file:line:col:
# warning: ...", "ld: warning: ...", MSVC's "file(line): warning C4244: ...".
function(numplug_require_quiet what output)
  string(REGEX MATCHALL "[^\n]*[^ \n] ?: (warning|note)( [A-Z]+[0-9]+)?: [^\n]*" found "${output}")
  if(found)
    string(REPLACE ";" "\n" found "${found}")
    message(FATAL_ERROR "${what} printed warnings or notes:\n${found}")
  endif()
endfunction()

# numplug_build_quietly(WHAT DIR COMMAND...) runs COMMAND in DIR, shows its output, and ends
# the test with an error when it fails or prints a warning or note. No argument of COMMAND
# may hold a ";" (CMake would split it there).
function(numplug_build_quietly what dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  message(STATUS "${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed")
  endif()
  numplug_require_quiet("${what}" "${out}")
endfunction()

# numplug_check_exports(SOURCE DIR SUFFIX TOOL): every plug-in binary DIR/NAME.SUFFIX of
# SOURCE/plugins/LIST exports the one symbol of the EXPORT line of SOURCE/flags.mk and
# nothing else. TOOL reads what a binary exports: for an ELF or Mach-O binary nm (its
# dynamic symbol table defines that symbol alone), for a Windows DLL (SUFFIX mexw64)
# objdump (its export table names that symbol alone).
function(numplug_check_exports source dir suffix tool)
  include("${source}/cmake/lists.cmake")
  include("${source}/cmake/flags.cmake")
  numplug_read_list("${source}")
  numplug_read_flags("${source}")
  set(pe OFF)
  set(read -D --defined-only)
  set(default_tool nm)
  if(suffix STREQUAL "mexw64")
    set(pe ON)
    set(read -p)
    set(default_tool objdump)
  endif()
  if(NOT tool)
    set(tool ${default_tool})
  endif()
  set(failures "")
  foreach(name IN LISTS NUMPLUG_PLUGINS)
    set(file "${dir}/${name}.${suffix}")
    if(NOT EXISTS "${file}")
      string(APPEND failures "${file} is missing\n")
      continue()
    endif()
    execute_process(COMMAND "${tool}" ${read} "${file}"
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      string(APPEND failures "${tool} failed on ${file}: ${err}\n")
      continue()
    endif()
    if(pe)
      # The export table's name list: a line "[Ordinal/Name Pointer] Table", then one line
      # "[ index] name" per exported name, up to a blank line.
      set(table "")
      string(FIND "${out}" "[Ordinal/Name Pointer] Table" at)
      if(at GREATER_EQUAL 0)
        string(SUBSTRING "${out}" ${at} -1 table)
        string(FIND "${table}" "\n\n" end)
        if(end GREATER 0)
          string(SUBSTRING "${table}" 0 ${end} table)
        endif()
      endif()
      string(REGEX MATCHALL "\n[ \t]*\\[ *[0-9]+\\] [^\n]+" lines "${table}")
    else()
      # Lines "address type name".
      string(REGEX MATCHALL "[^\n]+" lines "${out}")
    endif()
    # The names alone: the last word of each line.
    set(symbols "")
    foreach(l IN LISTS lines)
      string(REGEX REPLACE "^.* " "" s "${l}")
      list(APPEND symbols "${s}")
    endforeach()
    if(NOT symbols STREQUAL NUMPLUG_FLAGS_EXPORT)
      string(REPLACE ";" " " symbols "${symbols}")
      string(APPEND failures "${file} exports '${symbols}', not ${NUMPLUG_FLAGS_EXPORT} alone\n")
    endif()
  endforeach()
  if(failures)
    message(FATAL_ERROR "${failures}")
  endif()
  list(LENGTH NUMPLUG_PLUGINS n)
  message(STATUS "${n} plug-ins in ${dir} export ${NUMPLUG_FLAGS_EXPORT} alone")
endfunction()

# numplug_compiler_cache(OUT): the environment assignments (for "cmake -E env") that make a
# build compile through the compiler cache CCACHE, kept in the folder CACHE, when the test
# was given both; empty otherwise. A compilation that the cache has seen with the same
# preprocessed source, compiler and flags is not run again: its object and its compiler
# output, warnings and notes included, are replayed, so a build's output reads the same
# either way. The build directory is left out of the key (mkoctfile compiles with -g, and
# pkg install builds in a new temporary folder each time); the debugging information of a
# replayed object then names the folder of the build that first made it.
function(numplug_compiler_cache out)
  set(env "")
  if(CCACHE AND CACHE)
    set(env "CCACHE_DIR=${CACHE}" "CCACHE_NOHASHDIR=1" "CCACHE_MAXSIZE=2G")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# numplug_cached_mkoctfile(OUT OCTAVE): numplug_compiler_cache's assignments, and CXX set
# to the cache in front of the compiler of the mkoctfile beside the octave-cli OCTAVE.
function(numplug_cached_mkoctfile out octave)
  numplug_compiler_cache(env)
  if(env)
    get_filename_component(bindir "${octave}" DIRECTORY)
    find_program(numplug_mkoctfile NAMES mkoctfile HINTS "${bindir}")
    execute_process(COMMAND "${numplug_mkoctfile}" -p CXX OUTPUT_VARIABLE cxx OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND cxx)
      list(APPEND env "CXX=${CCACHE} ${cxx}")
    else()
      set(env "")
    endif()
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()
