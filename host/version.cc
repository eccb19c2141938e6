// The version text every plug-in binary carries, as a string table with entries 100 and
// 101. On ELF and Mach-O it lives in a read-only section of its own, one NUL-terminated
// "id=text" entry after another, so standard tools read it back:
//   readelf -p .numplug_strings batchsolve.mex
// Windows builds carry the same entries as a STRINGTABLE resource (version.rc).
#include "shared/compiler.h"

#if defined(__ELF__)
#define NUMPLUG_STRINGS_SECTION ".numplug_strings"
#elif defined(__APPLE__)
#define NUMPLUG_STRINGS_SECTION "__TEXT,__numplug_str"
#endif

#if defined(NUMPLUG_STRINGS_SECTION)
extern "C" NUMPLUG_KEPTIN(NUMPLUG_STRINGS_SECTION) const char numplug_string_table[] =
    "100=MATLAB R11 native\0"
    "101=not inlined";
#endif
