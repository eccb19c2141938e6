# numplug_require_quiet(WHAT OUTPUT) ends the test with an error quoting every line of OUTPUT
# (the output of building WHAT) that is a compiler's or a linker's warning or note.
function(numplug_require_quiet what output)
  string(REGEX MATCHALL "[^\n]*(warning|note|Warning|Note): [^\n]*" found "${output}")
  if(found)
    string(REPLACE ";" "\n" found "${found}")
    message(FATAL_ERROR "building ${what} printed warnings or notes:\n${found}")
  endif()
endfunction()
