# What the library ships, read from the source tree; used by the build (CMakeLists.txt), the
# package script (package/make_package.cmake) and the package test, in project and in script
# mode alike.
#
# numplug_read_list(ROOT) reads ROOT/plugins/LIST: one line per plug-in, its name (the name of
# its folder under plugins/) followed by the sources of shared/ it is compiled with; lines
# that do not start with a lower-case letter are comments. It sets, in the caller's scope,
#   NUMPLUG_PLUGINS          the names, in the order of the file
#   NUMPLUG_SHARED_<name>    the shared sources of plug-in <name>, without ".cc"
# and ends with an error naming the line when a plug-in's folder lacks NAME.cc or NAME.m.
function(numplug_read_list root)
  set(listfile "${root}/plugins/LIST")
  if(NOT EXISTS "${listfile}")
    message(FATAL_ERROR "${listfile} is missing")
  endif()
  file(STRINGS "${listfile}" lines REGEX "^[a-z]")
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words name)
    if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
      message(FATAL_ERROR "plugins/LIST: '${name}' is not a plug-in name (lower-case letters, digits, _)")
    endif()
    foreach(f "${name}.cc" "${name}.m")
      if(NOT EXISTS "${root}/plugins/${name}/${f}")
        message(FATAL_ERROR "plugins/LIST names ${name}, but plugins/${name}/${f} is missing")
      endif()
    endforeach()
    foreach(s IN LISTS words)
      if(NOT EXISTS "${root}/shared/${s}.cc")
        message(FATAL_ERROR "plugins/LIST: ${name} needs shared/${s}.cc, which is missing")
      endif()
    endforeach()
    list(APPEND names ${name})
    set(NUMPLUG_SHARED_${name} ${words} PARENT_SCOPE)
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "plugins/LIST names no plug-in")
  endif()
  set(NUMPLUG_PLUGINS ${names} PARENT_SCOPE)
endfunction()

# numplug_read_toolbox(ROOT) sets NUMPLUG_TOOLBOX to the full paths of ROOT/toolbox/*.m in
# name order: the functions written in the host's language that ship beside the plug-ins.
function(numplug_read_toolbox root)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB files "${root}/toolbox/*.m")
  else()
    file(GLOB files CONFIGURE_DEPENDS "${root}/toolbox/*.m")
  endif()
  list(SORT files)
  set(NUMPLUG_TOOLBOX ${files} PARENT_SCOPE)
endfunction()
