// The seeded-call record: a fixed set of calls of every plug-in, each written as one line
// of text (its outputs to the last bit, or the message it ended with, and its count of
// warnings), so that a build on any platform can compare its own outcome with the record
// made on another (tests/record/seeded_calls.txt, written by tests/record/make_record.cc,
// checked by tests/seeded_record_test.cc).
//
// The calls are those of the hostile-call generator (valid calls and calls a user gets
// wrong); large valid calls of each plug-in (its interface's `large` sizes: hundreds of
// problems, orders up to 40, a few special values among ordinary ones), so that the lane
// forms run full groups of every width; and for the functions that call the C library's
// exp or log also a dense set of arguments over the ranges where they do. A NaN is written as "nan" whatever
// its sign and payload, which the processor chooses; every other value as the 16 hex digits of its bits.
//
// The hostile-call generator draws with the standard library's distributions, which are the
// same wherever libstdc++ is the library (GCC and Clang on Linux, MinGW-w64); with another
// standard library (libc++, MSVC's) it would make other calls, and the record would have to
// be drawn without them.
#ifndef NUMPLUG_TESTS_RECORD_SEEDED_CALLS_H
#define NUMPLUG_TESTS_RECORD_SEEDED_CALLS_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/calls.h"

namespace record {

constexpr std::uint64_t seed = 20261225;
constexpr std::uint64_t hostileCalls = 300, largeCalls = 16;
constexpr std::size_t denseCalls = 128, denseLength = 64, maxWritten = 256;

// The plug-ins whose results pass through the C library's exp or log: these bits are
// that library's, and a platform's own may differ in the last place.
inline bool usesLibm(const std::string& name) { return name == "gaussprob" || name == "gaussquant"; }

// FNV-1a over the lines, each ended by a newline.
inline std::uint64_t hash(const std::vector<std::string>& lines) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const std::string& s : lines)
    for (unsigned char c : s + "\n") h = (h ^ c) * 1099511628211ULL;
  return h;
}

inline std::string hex(std::uint64_t h) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

inline std::string token(double v) {
  if (std::isnan(v)) return "nan";
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(tu::bits(v)));
  return b;
}

inline std::string outcome(const th::CallResult& r) {
  std::string s;
  if (!r.ok) {
    s = "error \"" + r.error + "\"";
  } else {
    s = "ok";
    for (const th::Array& a : r.out) {
      s += " |";
      for (std::size_t d : a.dims()) s += " " + std::to_string(d);
      s += ":";
      if (a.cls() != th::Class::Double) {
        s += " class" + std::to_string(static_cast<int>(a.cls()));
        continue;
      }
      std::string values;
      for (double v : a.re()) values += " " + token(v);
      if (a.isComplex())
        for (double v : a.im()) values += " i" + token(v);
      // An output of many elements is written as its count and the hash of its values.
      s += a.re().size() <= maxWritten
               ? values
               : " " + std::to_string(a.re().size()) + "-values-hashed-" + hex(hash({values}));
    }
  }
  s += " warnings " + std::to_string(r.warnings.size());
  if (!r.faults.empty()) s += " fault \"" + r.faults[0] + "\"";
  return s;
}

// Arguments spread over a plug-in's exp and log ranges, made from the generator's raw
// 64-bit words alone (a library's distributions may differ from another's).
inline std::vector<double> denseArgs(const std::string& name, std::size_t call) {
  std::mt19937_64 g(seed + call);
  std::vector<double> x(denseLength);
  for (double& v : x) {
    const std::uint64_t u = g();
    const double unit = double(u >> 11) * 0x1p-53;  // [0, 1) in steps of 2^-53
    if (name == "gaussprob") {
      v = 80.0 * unit - 40.0;
    } else {  // p from 2^-64 to 1, about evenly in its exponent, on both sides of 1/2
      const double p = std::ldexp(unit + 0x1p-53, -int(u & 63));
      v = (u & 64) ? 1.0 - p : p;
    }
  }
  return x;
}

// The record lines of one plug-in, in order.
inline std::vector<std::string> lines(const iface::Interface& f) {
  const th::Plugin plugin(f.name);
  const std::size_t limit = th::allocLimit();
  th::setAllocLimit(std::size_t(64) << 20);  // as the hostile-call test: huge requests end the call
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < hostileCalls; ++i) {
    const calls::Call c = calls::generate(f, seed, i);
    std::vector<th::Array> arrays;
    for (const calls::Arg& a : c.args) arrays.push_back(calls::build(a));
    out.push_back("call " + std::to_string(i) + ": " + outcome(plugin.call(c.nlhs, arrays)));
  }
  for (std::uint64_t i = 0; i < largeCalls && !f.large.empty(); ++i) {
    const calls::Call c = calls::generateLarge(f, seed, i);
    std::vector<th::Array> arrays;
    for (const calls::Arg& a : c.args) arrays.push_back(calls::build(a));
    out.push_back("large " + std::to_string(i) + ": " + outcome(plugin.call(c.nlhs, arrays)));
  }
  if (usesLibm(f.name))
    for (std::size_t i = 0; i < denseCalls; ++i) {
      const th::Array x = th::Array::real({1, denseLength}, denseArgs(f.name, i));
      out.push_back("dense " + std::to_string(i) + ": " + outcome(plugin.call(1, {&x})));
    }
  th::setAllocLimit(limit);
  return out;
}

}  // namespace record

#endif
