# Makes the Octave package archive OUTDIR/numplug-VERSION.tar.gz from the source tree:
#
#   cmake [-DSOURCE=checkout] [-DOUTDIR=dir] -P package/make_package.cmake
#
# The archive holds one folder numplug-VERSION/ with
#   DESCRIPTION  from package/DESCRIPTION.in, with the version from VERSION
#   COPYING      the licence
#   NEWS         the users' news (Octave shows it with `news numplug`)
#   INDEX        every plug-in of plugins/LIST and every function of toolbox/
#   inst/        the help file NAME.m of every plug-in, every toolbox/*.m, examples/ (every
#                examples/*.m), and numplug/Contents.m (the text `help numplug` shows) with
#                the PKG_ADD and PKG_DEL that put its folder on the path and take it off
#   src/         package/Makefile, flags.mk, plugins/LIST and the sources: host/, shared/ and
#                the folder of every listed plug-in
# `pkg install` runs make in src/ and installs the NAME.mex files it builds beside inst/.
# Everything listed follows plugins/LIST and the files in toolbox/ and examples/; nothing
# here names a plug-in.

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

# A release without its entry in the users' news is refused.
string(REPLACE "." "\\." version_re "${NUMPLUG_VERSION}")
file(STRINGS "${SOURCE}/NEWS" entry REGEX "^Summary of .* changes for numplug ${version_re}( |:)")
if(NOT entry)
  message(FATAL_ERROR "NEWS has no entry 'Summary of ... changes for numplug ${NUMPLUG_VERSION} ...' for the version in VERSION")
endif()

# The date of the archive (SOURCE_DATE_EPOCH, when set, fixes it for reproducible builds).
string(TIMESTAMP NUMPLUG_DATE "%Y-%m-%d" UTC)

include("${SOURCE}/cmake/lists.cmake")
numplug_read_list("${SOURCE}")
numplug_read_toolbox("${SOURCE}")
set(names ${NUMPLUG_PLUGINS})
set(functions "")
foreach(f IN LISTS NUMPLUG_TOOLBOX)
  get_filename_component(fname "${f}" NAME_WE)
  list(APPEND functions ${fname})
endforeach()

include("${SOURCE}/cmake/contents.cmake")

set(pkgname "numplug-${NUMPLUG_VERSION}")
set(stage "${OUTDIR}/${pkgname}")
set(archive "${OUTDIR}/${pkgname}.tar.gz")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${archive}")
file(MAKE_DIRECTORY "${stage}/inst/examples" "${stage}/inst/numplug" "${stage}/src/plugins")

configure_file("${here}/DESCRIPTION.in" "${stage}/DESCRIPTION" @ONLY)
configure_file("${SOURCE}/COPYING" "${stage}/COPYING" COPYONLY)
configure_file("${SOURCE}/NEWS" "${stage}/NEWS" COPYONLY)

file(STRINGS "${stage}/DESCRIPTION" title REGEX "^Title: ")
string(REGEX REPLACE "^Title: " "" title "${title}")
set(index "numplug >> ${title}\nCompiled plug-ins\n")
foreach(name IN LISTS names)
  string(APPEND index " ${name}\n")
endforeach()
if(functions)
  string(APPEND index "M-file functions\n")
  foreach(name IN LISTS functions)
    string(APPEND index " ${name}\n")
  endforeach()
endif()
file(WRITE "${stage}/INDEX" "${index}")

# inst/numplug/Contents.m: the text of `help numplug`, one line per function with the
# summary of its H1 line. Octave's help shows the Contents.m of a folder on the path named
# after the topic, as it does for the toolbox folder; the package's own folder is named after
# its version, so PKG_ADD puts the folder numplug/ inside it on the path when the package is
# loaded, and PKG_DEL takes it off again. (A file numplug.m would be found too, but help
# then announces it as a script.)
numplug_contents(contents "${SOURCE}" "${title}" "${NUMPLUG_VERSION}" "${NUMPLUG_DATE}" PLUGINS ${names}
  FUNCTIONS ${functions})
file(WRITE "${stage}/inst/numplug/Contents.m" "${contents}")
set(contents_dir "fullfile(fileparts(mfilename(\"fullpath\")), \"numplug\")")
file(WRITE "${stage}/inst/PKG_ADD" "addpath(${contents_dir});\n")
file(WRITE "${stage}/inst/PKG_DEL" "rmpath(${contents_dir});\n")

configure_file("${here}/Makefile" "${stage}/src/Makefile" COPYONLY)
configure_file("${SOURCE}/plugins/LIST" "${stage}/src/plugins/LIST" COPYONLY)
configure_file("${SOURCE}/flags.mk" "${stage}/src/flags.mk" COPYONLY)
file(COPY "${SOURCE}/host" "${SOURCE}/shared" DESTINATION "${stage}/src")
foreach(name IN LISTS names)
  file(COPY "${SOURCE}/plugins/${name}" DESTINATION "${stage}/src/plugins"
    FILES_MATCHING PATTERN "*.cc" PATTERN "*.h")
  configure_file("${SOURCE}/plugins/${name}/${name}.m" "${stage}/inst/${name}.m" COPYONLY)
endforeach()
foreach(f IN LISTS NUMPLUG_TOOLBOX)
  file(COPY "${f}" DESTINATION "${stage}/inst")
endforeach()
file(GLOB examples "${SOURCE}/examples/*.m")
file(COPY ${examples} DESTINATION "${stage}/inst/examples")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${archive}" "${pkgname}"
  WORKING_DIRECTORY "${OUTDIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${archive}")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "Octave package: ${archive}")
