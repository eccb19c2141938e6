# Builds every plug-in listed in plugins/LIST twice over the same kernel objects:
#  - for the project's test host: testhost-plugins/NAME.so (NAME.mexw64 on Windows, where
#    the DLL takes the host operations from the test host's DLL and carries the string
#    table of host/version.rc);
#  - for Octave, when its development files are there: octave/NAME.mex, beside a copy of the
#    help file plugins/NAME/NAME.m, and with the functions of toolbox/ beside them.
# Both export mexFunction alone (the linker flags of flags.mk, NUMPLUG_PLUGIN_LDFLAGS).
#
# Each source is compiled once per build tree. The kernels of plugins/NAME/ (every .cc but
# the entry routine NAME.cc) form the object library numplug_kernels_NAME, each shared
# source shared/S.cc the object library numplug_shared_S, and host/version.cc (with
# host/version.rc on Windows) the object library numplug_version; the two plug-ins of a
# name, the C++ tests and the benchmarks link those same objects. Only the entry routine is
# compiled per host, since it includes the host's mex.h. The kernels are compiled with the
# host declarations of host/kernelhost.h (NUMPLUG_TEST_HOST): the operations there are
# those Octave's mex.h declares, with C linkage and under the same names, so the objects
# refer to the same symbols whichever host loads them (the test octave.kernelhost compares
# them).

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
  # A shared source that no plug-in names yet is still compiled (once) for the tests.
  file(GLOB shared CONFIGURE_DEPENDS "${root}/shared/*.cc")
  foreach(f IN LISTS shared)
    get_filename_component(s "${f}" NAME_WE)
    numplug_add_shared(${s})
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

# The object library of shared/S.cc, made by the first plug-in that names it.
function(numplug_add_shared s)
  if(NOT TARGET numplug_shared_${s})
    add_library(numplug_shared_${s} OBJECT "${PROJECT_SOURCE_DIR}/shared/${s}.cc")
    numplug_kernel_target(numplug_shared_${s})
    set_property(GLOBAL APPEND PROPERTY NUMPLUG_KERNEL_LIBRARIES numplug_shared_${s})
  endif()
endfunction()

# The settings of every kernel object library: the root as the one include folder and the
# host declarations of host/kernelhost.h; in a tree of the build type Package, Octave's mex.h
# (whose folder is among mkoctfile's flags), as the package compiles them.
function(numplug_kernel_target target)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  if(NOT NUMPLUG_PACKAGE_BUILD)
    target_compile_definitions(${target} PRIVATE NUMPLUG_TEST_HOST)
  endif()
endfunction()

function(numplug_add_plugin name)
  set(dir "${PROJECT_SOURCE_DIR}/plugins/${name}")
  file(GLOB kernels CONFIGURE_DEPENDS "${dir}/*.cc")
  list(REMOVE_ITEM kernels "${dir}/${name}.cc")
  set(objlibs numplug_version)
  if(NOT TARGET numplug_version)
    # The string table: on Windows the resource of host/version.rc as well.
    set(version "${PROJECT_SOURCE_DIR}/host/version.cc")
    if(WIN32)
      list(APPEND version "${PROJECT_SOURCE_DIR}/host/version.rc")
    endif()
    add_library(numplug_version OBJECT ${version})
    target_include_directories(numplug_version PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
  if(kernels)
    add_library(numplug_kernels_${name} OBJECT ${kernels})
    numplug_kernel_target(numplug_kernels_${name})
    list(APPEND objlibs numplug_kernels_${name})
    set_property(GLOBAL APPEND PROPERTY NUMPLUG_KERNEL_LIBRARIES numplug_kernels_${name})
  endif()
  foreach(s IN LISTS ARGN)
    numplug_add_shared(${s})
    list(APPEND objlibs numplug_shared_${s})
  endforeach()
  set(objects "")
  foreach(lib IN LISTS objlibs)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(entry "${dir}/${name}.cc")

  add_library(${name}_testhost MODULE ${entry} ${objects})
  # Headers are included by their path from the project root, the one include folder.
  target_include_directories(${name}_testhost PRIVATE "${PROJECT_SOURCE_DIR}")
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
    add_library(${name}_octave MODULE ${entry} ${objects})
    target_include_directories(${name}_octave PRIVATE "${PROJECT_SOURCE_DIR}" "${NUMPLUG_OCTAVE_INCLUDE}")
    target_link_options(${name}_octave PRIVATE ${NUMPLUG_PLUGIN_LDFLAGS})
    set_target_properties(${name}_octave PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
      LIBRARY_OUTPUT_DIRECTORY "${NUMPLUG_OCTAVE_DIR}")
  endif()
endfunction()

# The kernel objects of every plug-in and the shared objects, for the tests and benchmarks
# that link the kernels directly: numplug_link_kernels(TARGET) links them into TARGET.
function(numplug_link_kernels target)
  get_property(libs GLOBAL PROPERTY NUMPLUG_KERNEL_LIBRARIES)
  foreach(lib IN LISTS libs)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
endfunction()
