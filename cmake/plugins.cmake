# Builds every plug-in listed in plugins/LIST twice over the same sources:
#  - for the project's test host: testhost-plugins/NAME.so (NAME.mexw64 on Windows, where
#    the DLL takes the host operations from the test host's DLL and carries the string
#    table of host/version.rc);
#  - for Octave, when its development files are there: octave/NAME.mex, beside a copy of the
#    help file plugins/NAME/NAME.m, and with the functions of toolbox/ beside them.
# Both export mexFunction alone (the linker flags of flags.mk, NUMPLUG_PLUGIN_LDFLAGS).

set(NUMPLUG_TESTHOST_PLUGIN_DIR "${CMAKE_BINARY_DIR}/testhost-plugins")
set(NUMPLUG_OCTAVE_DIR "${CMAKE_BINARY_DIR}/octave")

set(NUMPLUG_HAVE_OCTAVE OFF)
if(NUMPLUG_OCTAVE)
  find_program(MKOCTFILE mkoctfile)
  if(MKOCTFILE)
    execute_process(COMMAND ${MKOCTFILE} -p OCTINCLUDEDIR
      OUTPUT_VARIABLE NUMPLUG_OCTAVE_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND EXISTS "${NUMPLUG_OCTAVE_INCLUDE}/mex.h")
      set(NUMPLUG_HAVE_OCTAVE ON)
      message(STATUS "Octave plug-ins: ${NUMPLUG_OCTAVE_DIR} (mex.h from ${NUMPLUG_OCTAVE_INCLUDE})")
    endif()
  endif()
  if(NOT NUMPLUG_HAVE_OCTAVE)
    message(STATUS "Octave development files not found: Octave plug-ins are not built")
  endif()
endif()

set(NUMPLUG_PLUGINS "")
include("${CMAKE_CURRENT_LIST_DIR}/lists.cmake")

# Builds every plug-in of ROOT/plugins/LIST and sets NUMPLUG_PLUGINS to their names; with
# Octave, also copies every function of ROOT/toolbox/ to octave/, beside the plug-ins.
function(numplug_add_plugins root)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${root}/plugins/LIST")
  numplug_read_list("${root}")
  foreach(name IN LISTS NUMPLUG_PLUGINS)
    numplug_add_plugin(${name} ${NUMPLUG_SHARED_${name}})
  endforeach()
  set(NUMPLUG_PLUGINS ${NUMPLUG_PLUGINS} PARENT_SCOPE)

  # The help file of every plug-in and every function of toolbox/ are copied to octave/,
  # each again whenever it changes.
  if(NUMPLUG_HAVE_OCTAVE)
    numplug_read_toolbox("${root}")
    set(copies "")
    set(mfiles "")
    foreach(name IN LISTS NUMPLUG_PLUGINS)
      list(APPEND mfiles "${root}/plugins/${name}/${name}.m")
    endforeach()
    foreach(f IN LISTS mfiles NUMPLUG_TOOLBOX)
      get_filename_component(fname "${f}" NAME)
      add_custom_command(OUTPUT "${NUMPLUG_OCTAVE_DIR}/${fname}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${NUMPLUG_OCTAVE_DIR}/${fname}"
        DEPENDS "${f}" VERBATIM)
      list(APPEND copies "${NUMPLUG_OCTAVE_DIR}/${fname}")
    endforeach()
    # octave/numplug.m: `help numplug` there lists the functions (cmake/contents.cmake).
    add_custom_command(OUTPUT "${NUMPLUG_OCTAVE_DIR}/numplug.m"
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${root} -DOUT=${NUMPLUG_OCTAVE_DIR}/numplug.m
        -P "${root}/cmake/contents.cmake"
      DEPENDS ${mfiles} ${NUMPLUG_TOOLBOX} "${root}/cmake/contents.cmake" "${root}/VERSION"
        "${root}/package/DESCRIPTION.in" "${root}/plugins/LIST" VERBATIM)
    list(APPEND copies "${NUMPLUG_OCTAVE_DIR}/numplug.m")
    add_custom_target(numplug_mfiles ALL DEPENDS ${copies})
  endif()
endfunction()

function(numplug_add_plugin name)
  set(dir "${PROJECT_SOURCE_DIR}/plugins/${name}")
  file(GLOB own CONFIGURE_DEPENDS "${dir}/*.cc")
  set(srcs ${own} "${PROJECT_SOURCE_DIR}/host/version.cc")
  if(WIN32)
    list(APPEND srcs "${PROJECT_SOURCE_DIR}/host/version.rc")
  endif()
  foreach(s IN LISTS ARGN)
    list(APPEND srcs "${PROJECT_SOURCE_DIR}/shared/${s}.cc")
  endforeach()
  # Headers are included by their path from the project root, the one include folder.
  set(incs "${PROJECT_SOURCE_DIR}")

  add_library(${name}_testhost MODULE ${srcs})
  target_include_directories(${name}_testhost PRIVATE ${incs})
  target_compile_definitions(${name}_testhost PRIVATE NUMPLUG_TEST_HOST)
  target_link_options(${name}_testhost PRIVATE ${NUMPLUG_PLUGIN_LDFLAGS})
  set_target_properties(${name}_testhost PROPERTIES OUTPUT_NAME ${name} PREFIX ""
    SUFFIX "${NUMPLUG_TESTHOST_SUFFIX}" LIBRARY_OUTPUT_DIRECTORY "${NUMPLUG_TESTHOST_PLUGIN_DIR}")
  if(WIN32)
    # A DLL resolves every symbol at link time: the host operations come from the test
    # host's DLL.
    target_link_libraries(${name}_testhost PRIVATE numplug_testhost)
  endif()

  if(NUMPLUG_HAVE_OCTAVE)
    add_library(${name}_octave MODULE ${srcs})
    target_include_directories(${name}_octave PRIVATE ${incs} "${NUMPLUG_OCTAVE_INCLUDE}")
    target_link_options(${name}_octave PRIVATE ${NUMPLUG_PLUGIN_LDFLAGS})
    set_target_properties(${name}_octave PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY "${NUMPLUG_OCTAVE_DIR}")
  endif()
endfunction()

# The kernel sources of every plug-in (all of plugins/NAME/*.cc but the entry routine
# plugins/NAME/NAME.cc) and the shared sources, for the tests and benchmarks that link the
# kernels directly.
function(numplug_kernel_sources out_srcs)
  file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/plugins/*/*.cc" "${PROJECT_SOURCE_DIR}/shared/*.cc")
  file(GLOB dirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/plugins/*")
  list(FILTER dirs EXCLUDE REGEX "LIST$")
  foreach(d IN LISTS dirs)
    get_filename_component(name "${d}" NAME)
    list(REMOVE_ITEM srcs "${d}/${name}.cc")
  endforeach()
  set(${out_srcs} ${srcs} PARENT_SCOPE)
endfunction()
