// Every platform reproduces the committed seeded-call record (tests/record): the hash of
// each plug-in whose results pass through neither exp nor log, to the last bit (a NaN as
// a NaN). For the plug-ins that call them, the C library's own exp and log decide some last
// bits: their messages and warnings must match, and the count of results that differ from
// the record is printed, not failed.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/record/seeded_calls.h"
#include "tests/test_util.h"

namespace {

struct Recorded {
  std::string name, hash;
  bool libm = false;
  std::vector<std::string> lines;
};

std::vector<Recorded> readRecord() {
  std::ifstream in(iface::sourceDir() + "/tests/record/seeded_calls.txt", std::ios::binary);
  std::vector<Recorded> r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 7, "plugin ") == 0) {
      std::istringstream s(line.substr(7));
      Recorded p;
      std::size_t count = 0;
      std::string libm;
      s >> p.name >> count >> p.hash >> libm;
      p.libm = libm == "libm";
      r.push_back(p);
    } else if (!r.empty()) {
      r.back().lines.push_back(line);
    }
  }
  return r;
}

// The value tokens of a line that differ from those of the recorded one, those that stand for
// a whole output by its hash ("N-values-hashed-H") counted in *hashed instead; -1 when the
// lines differ in anything else (shape, message, warning count).
long differing(const std::string& got, const std::string& want, long* hashed) {
  std::istringstream a(got), b(want);
  std::string x, y;
  long n = 0;
  for (;;) {
    const bool ga = bool(a >> x), gb = bool(b >> y);
    if (ga != gb) return -1;
    if (!ga) return n;
    if (x == y) continue;
    const bool value = x.size() >= 3 && y.size() >= 3 && x.find_first_of(":\"|") == std::string::npos &&
                       y.find_first_of(":\"|") == std::string::npos && x != "warnings";
    if (!value) return -1;
    if (x.find("-values-hashed-") != std::string::npos) ++*hashed;
    else ++n;
  }
}

TEST(SeededRecord, EveryPluginIsRecorded) {
  const std::vector<Recorded> rec = readRecord();
  std::vector<std::string> names;
  for (const Recorded& p : rec) names.push_back(p.name);
  EXPECT_EQ(names, iface::listedPlugins())
      << "regenerate: build/tests/numplug_make_record tests/record/seeded_calls.txt";
}

TEST(SeededRecord, HashesMatchAndLibmDifferencesAreCounted) {
  for (const Recorded& p : readRecord()) {
    const std::vector<std::string> got = record::lines(iface::readInterface(p.name));
    ASSERT_EQ(p.libm, record::usesLibm(p.name)) << p.name;
    ASSERT_EQ(got.size(), p.lines.size()) << p.name;
    if (!p.libm) {
      if (record::hex(record::hash(got)) == p.hash) continue;
      for (std::size_t k = 0; k < got.size(); ++k)
        if (got[k] != p.lines[k]) {
          ADD_FAILURE() << p.name << ": hash " << record::hex(record::hash(got)) << ", recorded " << p.hash
                        << "; first difference:\n  got:      " << got[k] << "\n  recorded: " << p.lines[k];
          break;
        }
      continue;
    }
    long diff = 0, values = 0, hasheddiff = 0, hashed = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
      const long d = differing(got[k], p.lines[k], &hasheddiff);
      EXPECT_GE(d, 0) << p.name << ": not a difference of values alone:\n  got:      " << got[k]
                      << "\n  recorded: " << p.lines[k];
      diff += d > 0 ? d : 0;
      std::istringstream s(p.lines[k]);
      std::string t;
      while (s >> t) {
        values += t.size() == 16 || t == "nan";
        hashed += t.find("-values-hashed-") != std::string::npos;
      }
    }
    std::cout << "[ record   ] " << p.name << ": " << diff << " of " << values << " results"
              << (hashed > 0 ? " and " + std::to_string(hasheddiff) + " of " + std::to_string(hashed) +
                                   " outputs recorded by their hash"
                             : "")
              << " differ from the record (this C library's exp and log)"
              << (record::hex(record::hash(got)) == p.hash ? "; hash reproduced" : "") << "\n";
    RecordProperty(p.name + "_differing", std::to_string(diff));
  }
}

}  // namespace
