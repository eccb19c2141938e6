# Reads the string table of a built plug-in back with readelf and checks both entries.
execute_process(COMMAND "${READELF}" -p .numplug_strings "${FILE}"
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${FILE}")
endif()
foreach(entry "100=MATLAB R11 native" "101=not inlined")
  string(FIND "${out}" "${entry}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FILE}: string table entry '${entry}' missing:\n${out}")
  endif()
endforeach()
message(STATUS "${FILE}: ${out}")
