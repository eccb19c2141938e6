// Every plug-in DLL carries the string table of host/version.rc, read back through the
// system's own resource loader (the DLL is mapped as data, none of its code runs), as a
// Windows tool reads a DLL's strings. Elsewhere the strings live in a section of their own,
// which tests/check_version.cmake reads with readelf.
#if defined(_WIN32)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/interface.h"

namespace {

// String `id` of the module's table; empty when it has none.
std::string resourceString(HMODULE module, unsigned id) {
  char text[256];
  const int n = LoadStringA(module, id, text, sizeof text);
  return n > 0 ? std::string(text, n) : std::string();
}

TEST(VersionStrings, EveryPluginCarriesTheStringTable) {
  for (const std::string& name : iface::listedPlugins()) {
    const std::string path = std::string(NUMPLUG_PLUGIN_DIR) + "/" + name + NUMPLUG_PLUGIN_SUFFIX;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
      ADD_FAILURE() << "cannot map " << path << " as data: error " << GetLastError();
      continue;
    }
    EXPECT_EQ(resourceString(module, 100), "MATLAB R11 native") << path;
    EXPECT_EQ(resourceString(module, 101), "not inlined") << path;
    EXPECT_EQ(resourceString(module, 102), "") << path << " has a string 102";
    FreeLibrary(module);
  }
}

}  // namespace
#endif
