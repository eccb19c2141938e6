// Writes the seeded-call record (see seeded_calls.h) of every plug-in in plugins/LIST:
//   build/tests/numplug_make_record tests/record/seeded_calls.txt
// For each plug-in a line "plugin NAME COUNT HASH" (HASH over its COUNT lines, "libm" after
// it for a plug-in whose results pass through exp or log), then its lines.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tests/record/seeded_calls.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: numplug_make_record FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "# The outcome of seeded calls of every plug-in, as tests/seeded_record_test.cc checks\n"
         "# them on each platform; written by tests/record/make_record.cc (numplug_make_record).\n";
  for (const std::string& name : iface::listedPlugins()) {
    const std::vector<std::string> lines = record::lines(iface::readInterface(name));
    out << "plugin " << name << " " << lines.size() << " " << record::hex(record::hash(lines))
        << (record::usesLibm(name) ? " libm" : "") << "\n";
    for (const std::string& s : lines) out << s << "\n";
  }
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
