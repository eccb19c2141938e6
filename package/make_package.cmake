# Makes the Octave package archive OUTDIR/numplug-VERSION.tar.gz from the source tree:
#
#   cmake [-DSOURCE=checkout] [-DOUTDIR=dir] -P package/make_package.cmake
#
# The archive holds one folder numplug-VERSION/ with
#   DESCRIPTION  from package/DESCRIPTION.in, with the version from VERSION
#   COPYING      the licence
#   NEWS         CHANGELOG.md (Octave shows it with `news numplug`)
#   INDEX        every plug-in of plugins/LIST
#   inst/        the help file NAME.m of every plug-in
#   src/         package/Makefile, plugins/LIST and the sources: host/, shared/ and the
#                folder of every listed plug-in
# `pkg install` runs make in src/ and installs the NAME.mex files it builds beside inst/.
# Everything listed follows plugins/LIST; nothing here names a plug-in.

get_filename_component(here "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
if(NOT SOURCE)
  get_filename_component(SOURCE "${here}/.." ABSOLUTE)
endif()
if(NOT OUTDIR)
  set(OUTDIR "${SOURCE}/build")
endif()
get_filename_component(OUTDIR "${OUTDIR}" ABSOLUTE)

file(STRINGS "${SOURCE}/VERSION" NUMPLUG_VERSION LIMIT_COUNT 1)
string(STRIP "${NUMPLUG_VERSION}" NUMPLUG_VERSION)
if(NOT NUMPLUG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION must hold one version number MAJOR.MINOR.PATCH, not '${NUMPLUG_VERSION}'")
endif()

# A release without its entry in the changelog is refused.
string(REPLACE "." "\\." version_re "${NUMPLUG_VERSION}")
file(STRINGS "${SOURCE}/CHANGELOG.md" entry REGEX "^## \\[?${version_re}\\]?( |$)")
if(NOT entry)
  message(FATAL_ERROR "CHANGELOG.md has no entry '## ${NUMPLUG_VERSION} ...' for the version in VERSION")
endif()

# The date of the archive (SOURCE_DATE_EPOCH, when set, fixes it for reproducible builds).
string(TIMESTAMP NUMPLUG_DATE "%Y-%m-%d" UTC)

file(STRINGS "${SOURCE}/plugins/LIST" lines REGEX "^[a-z]")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[a-z][a-z0-9_]*" name "${line}")
  foreach(f "${name}.cc" "${name}.m")
    if(NOT EXISTS "${SOURCE}/plugins/${name}/${f}")
      message(FATAL_ERROR "plugins/LIST names ${name}, but plugins/${name}/${f} is missing")
    endif()
  endforeach()
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "plugins/LIST names no plug-in")
endif()

set(pkgname "numplug-${NUMPLUG_VERSION}")
set(stage "${OUTDIR}/${pkgname}")
set(archive "${OUTDIR}/${pkgname}.tar.gz")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${archive}")
file(MAKE_DIRECTORY "${stage}/inst" "${stage}/src/plugins")

configure_file("${here}/DESCRIPTION.in" "${stage}/DESCRIPTION" @ONLY)
configure_file("${SOURCE}/COPYING" "${stage}/COPYING" COPYONLY)
configure_file("${SOURCE}/CHANGELOG.md" "${stage}/NEWS" COPYONLY)

file(STRINGS "${stage}/DESCRIPTION" title REGEX "^Title: ")
string(REGEX REPLACE "^Title: " "" title "${title}")
set(index "numplug >> ${title}\nFunctions\n")
foreach(name IN LISTS names)
  string(APPEND index " ${name}\n")
endforeach()
file(WRITE "${stage}/INDEX" "${index}")

configure_file("${here}/Makefile" "${stage}/src/Makefile" COPYONLY)
configure_file("${SOURCE}/plugins/LIST" "${stage}/src/plugins/LIST" COPYONLY)
file(COPY "${SOURCE}/host" "${SOURCE}/shared" DESTINATION "${stage}/src")
foreach(name IN LISTS names)
  file(COPY "${SOURCE}/plugins/${name}" DESTINATION "${stage}/src/plugins"
    FILES_MATCHING PATTERN "*.cc" PATTERN "*.h")
  configure_file("${SOURCE}/plugins/${name}/${name}.m" "${stage}/inst/${name}.m" COPYONLY)
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${archive}" "${pkgname}"
  WORKING_DIRECTORY "${OUTDIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${archive}")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "Octave package: ${archive}")
