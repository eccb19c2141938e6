# The text of `help numplug`: the title and version, then one line "NAME - summary" per
# plug-in and per toolbox function, the summary taken from the H1 line of its help file.
#
# Included, it defines numplug_contents(OUT ROOT TITLE VERSION DATE PLUGINS names...
# FUNCTIONS names... [EXAMPLES folder]), which sets OUT to that text as comment lines
# ("% ..."); the package script writes it to the Contents.m of its folder numplug/. The last
# line names the folder of the examples: the folder given, else the one beside the plug-ins.
#
# Run as a script, it writes the function file OUT whose help is that text, for a folder
# named otherwise than numplug (the build's octave/), where no Contents.m is found by
# `help numplug`; calling numplug shows the same text:
#   cmake -DSOURCE=checkout -DOUT=dir/numplug.m -P cmake/contents.cmake

# The summary of the H1 line "%NAME  summary" (the first comment line) of the help file
# FILE of function NAME.
function(h1_summary out file name)
  file(STRINGS "${file}" first REGEX "^[ \t]*%" LIMIT_COUNT 1)
  string(TOUPPER "${name}" upper)
  if(NOT first MATCHES "^[ \t]*%[ \t]*${upper}[ \t]+([^ \t].*)$")
    message(FATAL_ERROR "${file}: its first comment line is not the H1 line '%${upper}  summary'")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" summary)
  set(${out} "${summary}" PARENT_SCOPE)
endfunction()

function(numplug_contents out root title version date)
  cmake_parse_arguments(PARSE_ARGV 5 arg "" "EXAMPLES" "PLUGINS;FUNCTIONS")
  set(width 0)
  foreach(name IN LISTS arg_PLUGINS arg_FUNCTIONS)
    string(LENGTH "${name}" l)
    if(l GREATER width)
      set(width ${l})
    endif()
  endforeach()
  set(contents "% numplug  ${title}.\n% Version ${version} ${date}\n")
  foreach(group "Compiled plug-ins" "M-file functions")
    if(group STREQUAL "Compiled plug-ins")
      set(members ${arg_PLUGINS})
    else()
      set(members ${arg_FUNCTIONS})
    endif()
    if(NOT members)
      continue()
    endif()
    string(APPEND contents "%\n% ${group}\n")
    foreach(name IN LISTS members)
      if(group STREQUAL "Compiled plug-ins")
        set(file "${root}/plugins/${name}/${name}.m")
      else()
        set(file "${root}/toolbox/${name}.m")
      endif()
      h1_summary(summary "${file}" ${name})
      string(LENGTH "${name}" l)
      math(EXPR pad "${width} - ${l}")
      string(REPEAT " " ${pad} blanks)
      string(APPEND contents "%   ${name}${blanks} - ${summary}\n")
    endforeach()
  endforeach()
  string(APPEND contents "%\n% help NAME shows the full help of a function. The examples are in the folder\n")
  if(arg_EXAMPLES)
    string(APPEND contents "% ${arg_EXAMPLES}.\n")
  else()
    list(GET arg_PLUGINS 0 first)
    string(APPEND contents "% fullfile(fileparts(which('${first}')), 'examples').\n")
  endif()
  set(${out} "${contents}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include("${CMAKE_CURRENT_LIST_DIR}/lists.cmake")
  numplug_read_list("${SOURCE}")
  numplug_read_toolbox("${SOURCE}")
  set(functions "")
  foreach(f IN LISTS NUMPLUG_TOOLBOX)
    get_filename_component(fname "${f}" NAME_WE)
    list(APPEND functions ${fname})
  endforeach()
  file(STRINGS "${SOURCE}/VERSION" version LIMIT_COUNT 1)
  string(STRIP "${version}" version)
  file(STRINGS "${SOURCE}/package/DESCRIPTION.in" title REGEX "^Title: ")
  string(REGEX REPLACE "^Title: " "" title "${title}")
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  numplug_contents(contents "${SOURCE}" "${title}" "${version}" "${date}" PLUGINS ${NUMPLUG_PLUGINS}
    FUNCTIONS ${functions} EXAMPLES "${SOURCE}/examples")
  file(WRITE "${OUT}" "function numplug()\n${contents}\n  help('numplug');\nend\n")
endif()
