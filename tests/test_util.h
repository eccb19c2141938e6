// Small helpers shared by the C++ tests.
#ifndef NUMPLUG_TESTS_TEST_UTIL_H
#define NUMPLUG_TESTS_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/batch_util.h"
#include "tests/interface.h"
#include "testhost/testhost.h"

namespace tu {

inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline const char* const singular = "Backslash: Matrix is singular to working precision.";

// The built plug-in of this name, opened once and kept for the whole run.
inline const th::Plugin& plugin(const std::string& name) {
  static std::map<std::string, std::unique_ptr<th::Plugin>> open;
  std::unique_ptr<th::Plugin>& p = open[name];
  if (!p) p = std::make_unique<th::Plugin>(name);
  return *p;
}

inline std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The rule for result bits on every platform: every bit of a result that is not a NaN is the
// same, the sign of a zero included; a NaN is compared as "is NaN", since its sign and
// payload are the processor's (x86-64 and ARM64 make the NaN of an invalid operation with
// different signs). Results that pass through the C library's exp or log (gaussprob,
// gaussquant) equal, on each platform, an oracle evaluated with that platform's own exp and
// log; tests/record holds what they give on x86-64 with glibc.
inline bool sameBit(double got, double want) {
  return (std::isnan(got) && std::isnan(want)) || bits(got) == bits(want);
}

// Element-wise equality by that rule.
inline ::testing::AssertionResult sameBits(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.size() << " != " << want.size();
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (!sameBit(got[k], want[k]))
      return ::testing::AssertionFailure() << "element " << k << ": " << got[k] << " != " << want[k];
  }
  return ::testing::AssertionSuccess();
}

// A call that must end with exactly this message, and cleanly.
inline ::testing::AssertionResult failsWith(const th::CallResult& r, const std::string& msg) {
  if (r.ok) return ::testing::AssertionFailure() << "call succeeded; expected \"" << msg << "\"";
  if (r.error != msg)
    return ::testing::AssertionFailure() << "error \"" << r.error << "\"; expected \"" << msg << "\"";
  if (!r.faults.empty()) return ::testing::AssertionFailure() << "fault: " << r.faults[0];
  return ::testing::AssertionSuccess();
}

// A call that must return normally with no contract fault.
inline ::testing::AssertionResult clean(const th::CallResult& r) {
  if (!r.ok) return ::testing::AssertionFailure() << "error \"" << r.error << "\"";
  if (!r.faults.empty()) return ::testing::AssertionFailure() << "fault: " << r.faults[0];
  return ::testing::AssertionSuccess();
}

// An argument list of owned arrays.
template <class... A>
std::vector<th::Array> ins(A&&... a) {
  std::vector<th::Array> v;
  (v.push_back(std::forward<A>(a)), ...);
  return v;
}

// Message k (from 1) of a plug-in: the k-th message line of plugins/NAME/interface.txt,
// which lists them in check order. A message that is not there reads as a text no call
// gives, so that the case fails and says why.
inline std::string message(const std::string& plugin, int k) {
  static std::map<std::string, std::vector<std::string>> read;
  auto it = read.find(plugin);
  if (it == read.end()) {
    std::vector<std::string> m;
    try {
      m = iface::readInterface(plugin).messages;
    } catch (const std::exception& e) {
      m.clear();
    }
    it = read.emplace(plugin, m).first;
  }
  if (k < 1 || std::size_t(k) > it->second.size())
    return "(no message " + std::to_string(k) + " in plugins/" + plugin + "/interface.txt)";
  return it->second[k - 1];
}

// A message by its place in the plug-in's list, as a case names it: msg(4).
struct Msg {
  int k;
};
constexpr Msg msg(int k) { return Msg{k}; }

// A call that must fail: its outputs requested, its inputs, the message it must end with and
// whether the message comes through mxErrMsgTxt rather than mexErrMsgTxt; the plug-in is
// filled in by errorsOf.
struct ErrorCase {
  const char* what;
  int nlhs;
  std::vector<th::Array> (*inputs)();
  Msg message;
  bool viaMx = false;
  const char* plugin = "";
};

inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.plugin << ": " << c.what; }

// The cases of one plug-in's checks, for INSTANTIATE_TEST_SUITE_P(Name, tu::Errors,
// ::testing::ValuesIn(tu::errorsOf("name", {...})), tu::ByWhat()).
inline std::vector<ErrorCase> errorsOf(const char* plugin, std::vector<ErrorCase> cases) {
  for (ErrorCase& c : cases) c.plugin = plugin;
  return cases;
}

// Every case must end with its message, through its error operation, and cleanly: no fault,
// so nothing read that is not double and full, no scratch or array left to the host that it
// would not reclaim (errors_test.cc holds the test).
class Errors : public ::testing::TestWithParam<ErrorCase> {};

// A test name made of a case's description: letters and digits, the rest as '_'.
inline std::string caseName(const std::string& what) {
  std::string s;
  for (char c : what) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}
// Names parameterised cases after their `what` field.
struct ByWhat {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return caseName(info.param.what);
  }
};

// Uniform values in [lo, hi) from their own seed.
using batch::uniform;

}  // namespace tu

#endif
