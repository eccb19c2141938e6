# The export test of the CMake build's own binaries:
#   cmake -DSOURCE=checkout -DDIR=folder -DSUFFIX=mex [-DNM=nm] -P tests/check_exports.cmake
# (for Windows DLLs -DSUFFIX=mexw64 and NM naming objdump)
include("${CMAKE_CURRENT_LIST_DIR}/build_checks.cmake")
numplug_check_exports("${SOURCE}" "${DIR}" "${SUFFIX}" "${NM}")
