// Hostile calls through the test host: every plug-in is called many times with generated
// argument lists, some valid and most of them wrong in one or more ways (input and output
// counts, classes, sparse and complex storage, N-d shapes, element counts one off, empty
// arrays with huge other dimensions, size and mode arguments that are fractional, negative,
// NaN, infinite or outside the 32-bit range).
//
// Every call must return normally or end with one of the plug-in's own messages; a valid
// call must return outputs of the sizes the function documents. Any contract fault the test
// host sees (scratch left allocated, an input written, a slot written past those allowed, a
// read of non-double or sparse data) fails the test, and in the sanitizer build so does any
// read or write outside an array.
//
// Environment: NUMPLUG_HOSTILE_CALLS (calls per plug-in), NUMPLUG_HOSTILE_SEED,
// NUMPLUG_HOSTILE_TIMEOUT (seconds one call may take before the run is ended), and
// NUMPLUG_HOSTILE_INDEX to run one call only, as printed by a failure; NUMPLUG_HOSTILE_STATS=1
// also prints how many calls ended with each message.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace {

using th::Array;
using th::Class;
using Dims = std::vector<std::size_t>;
using Rng = std::mt19937_64;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const char* const kSingular = "Backslash: Matrix is singular to working precision.";
const char* const kOutOfMemory = "Out of memory.";

// ---- Arguments ----------------------------------------------------------------------------

// One argument as the generator builds it; turned into a host array just before the call.
struct Arg {
  Class cls = Class::Double;
  Dims dims{0, 0};
  bool sparse = false;
  bool complex = false;
  std::vector<double> re, im;  // double data only
};

std::size_t numel(const Dims& d) {
  std::size_t n = 1;
  for (std::size_t x : d) n *= x;
  return n;
}

// The shape a host reports: trailing singleton dimensions past the second dropped.
Dims normal(Dims d) {
  while (d.size() > 2 && d.back() == 1) d.pop_back();
  while (d.size() < 2) d.push_back(1);
  return d;
}

Array build(const Arg& a) {
  Array r;
  if (a.cls != Class::Double) r = Array::of(a.cls, a.dims);
  else if (a.complex) r = Array::complex(a.dims, a.re, a.im);
  else r = Array::real(a.dims, a.re);
  if (a.sparse) r = std::move(r).sparse();
  return r;
}

const char* className(Class c) {
  switch (c) {
    case Class::Double: return "double";
    case Class::Single: return "single";
    case Class::Char: return "char";
    case Class::Logical: return "logical";
    case Class::Int8: return "int8";
    case Class::UInt8: return "uint8";
    case Class::Int16: return "int16";
    case Class::UInt16: return "uint16";
    case Class::Int32: return "int32";
    case Class::UInt32: return "uint32";
    case Class::Int64: return "int64";
    case Class::UInt64: return "uint64";
    case Class::Cell: return "cell";
    case Class::Struct: return "struct";
    case Class::Function: return "function_handle";
  }
  return "?";
}

std::string show(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

std::string show(const Arg& a) {
  std::ostringstream s;
  s << (a.sparse ? "sparse " : "") << (a.complex ? "complex " : "") << className(a.cls) << "[";
  for (std::size_t k = 0; k < a.dims.size(); ++k) s << (k ? "x" : "") << a.dims[k];
  s << "]";
  if (a.cls == Class::Double && !a.re.empty()) {
    s << " {";
    for (std::size_t k = 0; k < a.re.size(); ++k) {
      s << (k ? ", " : "") << show(a.re[k]);
      if (a.complex) s << (a.im[k] < 0 ? "" : "+") << show(a.im[k]) << "i";
    }
    s << "}";
  }
  return s.str();
}

// ---- Random pieces ------------------------------------------------------------------------

std::size_t pick(Rng& g, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); }
int between(Rng& g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
bool chance(Rng& g, double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }

// Data values: mostly ordinary, sometimes the values where arithmetic goes special.
double value(Rng& g) {
  static const double special[] = {0.0, -0.0, nan, inf, -inf, 1e300, -1e300, 1e-310, 1.0, -1.0};
  if (chance(g, 0.1)) return special[pick(g, std::size(special))];
  return std::uniform_real_distribution<double>(-3, 3)(g);
}

// A size or mode argument's value set to what a careless or hostile caller passes.
double sizeValue(Rng& g) {
  static const double v[] = {0.5,  2.9,  -0.7, -1.0,         -3.0,         0.0,          -0.0,
                             nan,  inf,  -inf, 2147483647.0, 2147483648.0, 4294967296.0, 4294967297.0,
                             1e300, -2147483648.0, -2147483649.0, 65536.0, 46341.0, 1e10};
  return v[pick(g, std::size(v))];
}

Arg real(Rng& g, Dims dims) {
  Arg a;
  a.dims = std::move(dims);
  a.re.resize(numel(a.dims));
  for (double& x : a.re) x = value(g);
  return a;
}
Arg scalar(double v) {
  Arg a;
  a.dims = {1, 1};
  a.re = {v};
  return a;
}

// A shape with exactly n elements: a row, a column, or a matrix or 3-d array that divides n.
Dims shapeOf(Rng& g, std::size_t n) {
  switch (pick(g, 4)) {
    case 0: return {1, n};
    case 1: return {n, 1};
    case 2:
      for (std::size_t r = std::size_t(between(g, 2, 4)); r > 1; --r)
        if (n % r == 0) return {r, n / r};
      return {n, 1};
    default:
      if (n == 0) return std::vector<Dims>{{0, 0}, {0, 3}, {2, 0, 2}}[pick(g, 3)];
      for (std::size_t r = 2; r <= 3; ++r)
        if (n % r == 0 && (n / r) % 2 == 0) return {r, 2, n / r / 2};
      return {1, n};
  }
}

// ---- The functions ------------------------------------------------------------------------

// A valid call: the arguments, the outputs requested and the sizes the function documents.
struct Call {
  std::vector<Arg> args;
  int nlhs = 1;
  std::vector<Dims> out;  // one per filled slot; empty once the call has been mutated
};

struct Function {
  const char* name;
  int maxIn;                              // the most inputs it takes
  std::vector<int> sizeArgs;              // positions (0-based) of size and mode arguments
  std::vector<std::string> messages;      // every message the function may end with
  std::vector<std::string> warnings;      // every warning it may issue
  std::function<Call(Rng&)> valid;
};

// The number of outputs for a valid call: 0 up to the most the function makes.
int outputs(Rng& g, int maxOut) { return between(g, 0, maxOut); }
std::vector<Dims> same(int nlhs, const Dims& d) { return std::vector<Dims>(std::max(nlhs, 1), d); }

// One of the given values.
double oneOf(Rng& g, std::initializer_list<double> v) { return *(v.begin() + pick(g, v.size())); }
// A 2-d shape with n elements (row, column or matrix).
Dims flatShape(Rng& g, std::size_t n) {
  Dims d = shapeOf(g, n);
  return d.size() == 2 ? d : Dims{n, 1};
}
// An array whose first dimension is m, with m·k elements in all (k ≥ 1 whenever m > 0).
Dims rowsShape(Rng& g, std::size_t m, std::size_t k) {
  if (k % 2 == 0 && k > 0 && chance(g, 0.3)) return {m, 2, k / 2};
  return {m, k};
}

Call batchsolve(Rng& g) {
  const std::size_t m = between(g, 0, 4), n = between(g, 0, 4);
  Call c;
  c.args = {real(g, {m, n}), real(g, shapeOf(g, m * n * n))};
  if (m == 0 && chance(g, 0.3)) c.args[0].dims = {0, std::size_t(1) << 40};
  c.nlhs = outputs(g, 1);
  c.out = {c.args[0].dims};
  return c;
}

Call boxstep(Rng& g) {
  const std::size_t m = between(g, 0, 4), n = between(g, 0, 4);
  Call c;
  c.args = {real(g, {m, n}), real(g, shapeOf(g, m * n * n)), real(g, shapeOf(g, m * n)),
            real(g, shapeOf(g, m * n)), real(g, shapeOf(g, m * n))};
  c.nlhs = outputs(g, 1);
  c.out = {{m, n}};
  return c;
}

Call boxclip(Rng& g) {
  const std::size_t m = between(g, 0, 4), n = between(g, 0, 4);
  Call c;
  c.args = {real(g, {m, n}), real(g, shapeOf(g, m * n)), real(g, shapeOf(g, m * n)), real(g, shapeOf(g, m * n))};
  const bool jacobian = chance(g, 0.6);
  if (jacobian) c.args.push_back(real(g, shapeOf(g, m * n * n)));
  c.nlhs = outputs(g, jacobian ? 2 : 1);
  c.out = {c.args[3].dims};
  if (c.nlhs == 2) c.out.push_back({m, n});
  return c;
}

Call boxsmooth(Rng& g) {
  const std::size_t n = between(g, 0, 8);
  Call c;
  c.args = {real(g, shapeOf(g, n)), real(g, chance(g, 0.3) ? Dims{1, 1} : shapeOf(g, n)),
            real(g, chance(g, 0.3) ? Dims{1, 1} : shapeOf(g, n)), real(g, shapeOf(g, n))};
  if (n == 0 && chance(g, 0.3)) c.args[0].dims = c.args[3].dims = {std::size_t(1) << 40, 0};
  c.nlhs = outputs(g, 3);
  c.out = same(c.nlhs, c.args[3].dims);
  return c;
}

// gaussprob and gaussquant: one array of any shape.
Call elementwise(Rng& g) {
  Call c;
  const std::size_t n = between(g, 0, 12);
  c.args = {real(g, shapeOf(g, n))};
  if (n == 0 && chance(g, 0.3)) c.args[0].dims = {std::size_t(1) << 40, 0};
  c.nlhs = outputs(g, 1);
  c.out = {c.args[0].dims};
  return c;
}

Call seriesmatrix(Rng& g) {
  const std::size_t m = between(g, 0, 5);
  const int n = between(g, 0, 6);
  Call c;
  const double nv = n + (chance(g, 0.3) ? 0.7 : 0.0);
  Arg x = real(g, rowsShape(g, m, m == 0 ? between(g, 0, 2) : between(g, 1, 3)));
  c.args = {scalar(nv), real(g, {1, 1}), real(g, {1, 1}), x};
  c.nlhs = outputs(g, 1);
  c.out = {{m, std::size_t(n)}};
  if (m == 0 && chance(g, 0.2)) {  // no points, the most columns
    c.args[0].re[0] = 2147483647.0;
    c.out = {{0, 2147483647}};
  }
  return c;
}

Call seriessum(Rng& g) {
  const std::size_t d = between(g, 0, 3), M = between(g, 0, 4), K = between(g, 0, 3);
  Call c;
  std::vector<double> n(d), a(d), b(d);
  std::size_t P = 1;
  for (std::size_t k = 0; k < d; ++k) {
    const int nk = between(g, 1, 4);
    P *= nk;
    n[k] = nk + (chance(g, 0.2) ? 0.5 : 0.0);
    a[k] = value(g);
    b[k] = chance(g, 0.9) ? a[k] + 1.5 : value(g);
  }
  Arg na, aa, ba;
  na.dims = aa.dims = ba.dims = chance(g, 0.5) ? Dims{1, d} : Dims{d, 1};
  na.re = n;
  aa.re = a;
  ba.re = b;
  c.args = {real(g, rowsShape(g, P, K)), real(g, {M, d}), na, aa, ba};
  if (K == 0 && d == 2 && chance(g, 0.5)) {  // no series, with more coefficients than 32 bits count
    c.args[2].re = {65536, 65536};
    c.args[0].dims = {std::size_t(1) << 32, 0};
  }
  c.nlhs = outputs(g, 1);
  c.out = {{M, K}};
  return c;
}

Call grampack(Rng& g) {
  const std::size_t l = between(g, 0, 4), m = between(g, 0, 4), n = between(g, 0, 4);
  Call c;
  c.args = {real(g, rowsShape(g, l, m * n)), scalar(m + (chance(g, 0.2) ? 0.9 : 0.0)),
            scalar(n + (chance(g, 0.2) ? 0.2 : 0.0))};
  c.nlhs = outputs(g, 1);
  c.out = {{l, m * (m + 1) / 2}};
  if (l == 0 && chance(g, 0.3)) {  // no rows, with a Gram matrix too large to allocate
    c.args = {real(g, {0, std::size_t(1) << 32}), scalar(65536), scalar(65536)};
    c.out = {{0, std::size_t(65536) * 65537 / 2}};
  }
  return c;
}

Call trifill(Rng& g) {
  const std::size_t l = between(g, 0, 5);
  Call c;
  Arg v = real(g, flatShape(g, l * (l + 1) / 2));
  if (chance(g, 0.3)) {
    v.complex = true;
    v.im.resize(v.re.size());
    for (double& x : v.im) x = value(g);
  }
  c.args = {v};
  if (chance(g, 0.6)) {
    Arg mode = scalar(oneOf(g, {0, 1, 2, 1.7, 2.5, 0.9, 3, -1, nan, inf, 1e300}));
    if (chance(g, 0.2)) mode = real(g, {1, 3}), mode.re[0] = oneOf(g, {1, 2});
    c.args.push_back(mode);
  }
  c.nlhs = outputs(g, 1);
  c.out = {{l, l}};
  return c;
}

const std::vector<Function>& functions() {
  static const std::vector<std::string> counts = {"Not enough input arguments.", "Too many input arguments.",
                                                  "Too many output arguments."};
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  static const std::vector<Function> fns = {
      {"batchsolve", 2, {},
       {"Two arguments must be passed", "BatchSolve produces only one output", "Input arguments of inproper type",
        "Inputs are not compatible", kOutOfMemory},
       {kSingular}, batchsolve},
      {"boxstep", 5, {},
       {"Five arguments must be passed", "BatchSolve produces only one output", "Input arguments of inproper type",
        "Inputs are not compatible", "x is of improper size", "xl is of improper size", "xu is of improper size",
        kOutOfMemory},
       {kSingular}, boxstep},
      {"boxclip", 5, {},
       {"Four or five arguments must be passed", "BatchSolve produces at most two outputs",
        "Input arguments of inproper type", "Must pass a Jacobian to compute the newton step",
        "xl is of improper size", "xu is of improper size", "fx is of improper size", "Inputs are not compatible",
        kOutOfMemory},
       {kSingular}, boxclip},
      {"boxsmooth", 4, {},
       {"4 input arguments must be passed", "All inputs must be full matrices",
        "Only three output arguments are produced", "Lower bound matrix is improperly specified",
        "Upper bound matrix is improperly specified", "Function value matrix is improperly specified",
        kOutOfMemory},
       {}, boxsmooth},
      {"gaussprob", 1, {},
       with(counts, {"Function not defined for variables of input class", "X must be real.", kOutOfMemory}), {},
       elementwise},
      {"gaussquant", 1, {},
       with(counts, {"Function not defined for variables of input class", "X must be real.", kOutOfMemory}), {},
       elementwise},
      {"seriesmatrix", 4, {0},
       {"Four arguments must be passed", "seriesmatrix produces only one output", "Input arguments of inproper type",
        "n, a and b must be scalars", "n must not be NaN", "n must lie in the 32-bit integer range",
        "n must not be negative", "x has rows but no column of points", "Output would have too many elements.",
        kOutOfMemory},
       {}, seriesmatrix},
      {"seriessum", 5, {2},
       with(counts, {"Function not defined for variables of input class", "Arguments must be real.",
                     "n has improper dimension", "each element of n must not be NaN",
                     "each element of n must lie in the 32-bit integer range", "each element of n must be 1 or more", "a has improper dimension", "b has improper dimension",
                     "c has improper number of rows", "c has more than 2147483647 elements",
                     "Output would have too many elements.", kOutOfMemory}),
       {}, seriessum},
      {"grampack", 3, {1, 2},
       {"Three arguments must be passed", "GRAMPACK produce only on  output", "Inputs must be full double matrices",
        "m must be a scalar", "n must be a scalar", "m must not be NaN", "m must lie in the 32-bit integer range",
        "n must not be NaN", "n must lie in the 32-bit integer range", "Inputs are incompatible", "m must not be negative",
        "n must not be negative", "Output would have too many elements.", kOutOfMemory},
       {}, grampack},
      {"trifill", 2, {1},
       with(counts, {"Function 'trifill' not defined for variables of input class",
                     "Input vector must be full, not sparse.", "Input arguments must be 2-D.",
                     "Input vector is of improper size.", "Output would have too many elements.",
                     "Mode must be of class double.", "Mode must be full, not sparse.", "Mode must not be empty.",
                     kOutOfMemory}),
       {}, trifill},
  };
  return fns;
}

// ---- Mutations ----------------------------------------------------------------------------

Arg anyArg(Rng& g) {
  static const Dims shapes[] = {{1, 1}, {0, 0}, {1, 3}, {3, 1}, {2, 2}, {2, 1, 2}, {0, 5}};
  Arg a = real(g, shapes[pick(g, std::size(shapes))]);
  if (chance(g, 0.3)) {
    a.cls = static_cast<Class>(1 + pick(g, 14));
    a.re.clear();
  }
  return a;
}

void resize(Rng& g, Arg& a, Dims dims) {
  a.dims = std::move(dims);
  if (a.cls == Class::Double) {
    const std::size_t n = numel(a.dims);
    a.re.resize(n);
    for (double& x : a.re) x = value(g);
    if (a.complex) {
      a.im.resize(n);
      for (double& x : a.im) x = value(g);
    }
  }
}

// Changes the call in one way a user could get wrong.
void mutate(Rng& g, const Function& f, Call& c) {
  const auto target = [&]() -> Arg* { return c.args.empty() ? nullptr : &c.args[pick(g, c.args.size())]; };
  switch (pick(g, 12)) {
    case 0: c.nlhs = between(g, 0, 4); break;
    case 1:  // one input dropped
      if (!c.args.empty()) c.args.erase(c.args.begin() + pick(g, c.args.size()));
      break;
    case 2:  // one input more, anywhere
      c.args.insert(c.args.begin() + pick(g, c.args.size() + 1), anyArg(g));
      break;
    case 3:  // another class, same dimensions
      if (Arg* a = target()) {
        a->cls = static_cast<Class>(1 + pick(g, 14));
        a->complex = false;
        a->re.clear();
        a->im.clear();
      }
      break;
    case 4:
      if (Arg* a = target()) a->sparse = true;
      break;
    case 5:
      if (Arg* a = target(); a && a->cls == Class::Double) {
        a->complex = true;
        a->im.resize(a->re.size());
        for (double& x : a->im) x = value(g);
      }
      break;
    case 6:  // the same elements in more dimensions
      if (Arg* a = target()) {
        Dims d = a->dims;
        d.insert(d.begin() + 1 + pick(g, d.size()), 1);
        if (chance(g, 0.5)) d = {d[0], 1, numel(a->dims) / std::max<std::size_t>(d[0], 1), 1, 1};
        if (numel(d) == numel(a->dims)) a->dims = d;
      }
      break;
    case 7:  // one element more or less
      if (Arg* a = target()) {
        std::size_t n = numel(a->dims);
        n = (n == 0 || chance(g, 0.5)) ? n + 1 : n - 1;
        resize(g, *a, chance(g, 0.5) ? Dims{n, 1} : shapeOf(g, n));
      }
      break;
    case 8:  // empty, with a huge other dimension
      if (Arg* a = target()) {
        static const std::size_t huge[] = {std::size_t(1) << 31, (std::size_t(1) << 32) + 1, std::size_t(1) << 40};
        Dims d = {0, huge[pick(g, 3)]};
        if (chance(g, 0.5)) std::swap(d[0], d[1]);
        if (chance(g, 0.3)) d = {0, huge[pick(g, 3)], 2};
        resize(g, *a, d);
      }
      break;
    case 9:  // empty
      if (Arg* a = target()) resize(g, *a, std::vector<Dims>{{0, 0}, {1, 0}, {0, 1}, {0, 3}}[pick(g, 4)]);
      break;
    case 11: {  // any input count from none to one more than the most the function takes
      const std::size_t n = between(g, 0, f.maxIn + 1);
      c.args.resize(std::min(n, c.args.size()));
      while (c.args.size() < n) c.args.push_back(anyArg(g));
      break;
    }
    default:  // a size or mode argument (or any data element) set to a special value
      if (!f.sizeArgs.empty() && chance(g, 0.8)) {
        const int k = f.sizeArgs[pick(g, f.sizeArgs.size())];
        if (k < int(c.args.size()) && c.args[k].cls == Class::Double && !c.args[k].re.empty())
          c.args[k].re[pick(g, c.args[k].re.size())] = sizeValue(g);
      } else if (Arg* a = target(); a && !a->re.empty()) {
        a->re[pick(g, a->re.size())] = sizeValue(g);
      }
      break;
  }
  c.out.clear();
}

// The call with this index: valid about one time in four, else mutated one to three times.
Call generate(const Function& f, std::uint64_t seed, std::uint64_t index) {
  std::vector<std::uint32_t> words = {std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(index),
                                      std::uint32_t(index >> 32)};
  for (const char* p = f.name; *p; ++p) words.push_back(static_cast<unsigned char>(*p));
  std::seed_seq ss(words.begin(), words.end());
  Rng g(ss);
  Call c = f.valid(g);
  if (!chance(g, 0.25))
    for (int k = between(g, 1, 3); k > 0; --k) mutate(g, f, c);
  return c;
}

std::string describe(const Function& f, const Call& c) {
  std::ostringstream s;
  s << "nlhs=" << c.nlhs << " " << f.name << "(";
  for (std::size_t k = 0; k < c.args.size(); ++k) s << (k ? ", " : "") << show(c.args[k]);
  s << ")";
  return s.str();
}

// What is wrong with the outcome of a call; empty when it is acceptable.
std::string judge(const Function& f, const Call& c, const th::CallResult& r) {
  if (!r.faults.empty()) return "fault: " + r.faults[0];
  for (const std::string& w : r.warnings)
    if (std::find(f.warnings.begin(), f.warnings.end(), w) == f.warnings.end()) return "warning \"" + w + "\"";
  if (!r.ok) {
    if (std::find(f.messages.begin(), f.messages.end(), r.error) == f.messages.end())
      return "message \"" + r.error + "\" is not one of the function's own";
    if (!c.out.empty() && r.error != kOutOfMemory) return "valid call ended with \"" + r.error + "\"";
    return "";
  }
  const std::size_t filled = std::max(c.nlhs, 1);
  if (r.out.size() != filled) return std::to_string(r.out.size()) + " slot(s) filled for nlhs=" + std::to_string(c.nlhs);
  for (std::size_t k = 0; k < r.out.size(); ++k) {
    if (r.out[k].cls() != Class::Double) return "output " + std::to_string(k + 1) + " is not double";
    if (!c.out.empty() && normal(r.out[k].dims()) != normal(c.out[k])) {
      std::ostringstream s;
      s << "output " << k + 1 << " is ";
      for (std::size_t d : r.out[k].dims()) s << d << " ";
      s << "where the call documents ";
      for (std::size_t d : c.out[k]) s << d << " ";
      return s.str();
    }
  }
  return "";
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Ends the run when a call has not returned within the limit, printing the call: a plug-in
// that loops over a huge empty dimension would otherwise hang the test until CTest's timeout.
class Watchdog {
 public:
  explicit Watchdog(double seconds) : limit_(seconds), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void arm(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = std::move(what);
    start_ = std::chrono::steady_clock::now();
    armed_ = true;
  }
  void disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(100));
      if (armed_ && std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() > limit_) {
        std::fprintf(stderr, "hostile call has not returned after %g s\n  %s\n", limit_, what_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const double limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false, armed_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;  // last: started once the members it reads exist
};

class Hostile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Hostile, EveryCallReturnsOrEndsWithItsOwnMessage) {
  const Function& f = functions()[GetParam()];
  const th::Plugin plugin(f.name);
  const std::uint64_t calls = envNumber("NUMPLUG_HOSTILE_CALLS", 20000);
  const std::uint64_t seed = envNumber("NUMPLUG_HOSTILE_SEED", 20261222);
  const char* only = std::getenv("NUMPLUG_HOSTILE_INDEX");

  // A modest allocation limit: a size argument that asks for gigabytes ends the call with
  // the host's out-of-memory error instead of slowing the run down.
  const std::size_t limit = th::allocLimit();
  th::setAllocLimit(std::size_t(64) << 20);
  std::size_t failures = 0, valid = 0, errors = 0;
  Watchdog watchdog(double(envNumber("NUMPLUG_HOSTILE_TIMEOUT", 30)));
  std::map<std::string, std::size_t> endings;  // how the calls ended, for NUMPLUG_HOSTILE_STATS
  const std::uint64_t first = only && *only ? std::strtoull(only, nullptr, 10) : 0;
  const std::uint64_t last = only && *only ? first + 1 : calls;
  for (std::uint64_t i = first; i < last && failures < 10; ++i) {
    const Call c = generate(f, seed, i);
    std::vector<Array> arrays;
    for (const Arg& a : c.args) arrays.push_back(build(a));
    std::vector<const Array*> in;
    for (const Array& a : arrays) in.push_back(&a);
    const std::string replay = "replay: NUMPLUG_HOSTILE_SEED=" + std::to_string(seed) +
                               " NUMPLUG_HOSTILE_INDEX=" + std::to_string(i) + " numplug_tests --gtest_filter='*Hostile*" +
                               f.name + "*'";
    watchdog.arm(replay + "\n  call: " + describe(f, c));
    const auto t0 = std::chrono::steady_clock::now();
    const th::CallResult r = plugin.call(c.nlhs, in);
    watchdog.disarm();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    valid += !c.out.empty();
    errors += !r.ok;
    ++endings[r.ok ? "(returned)" : r.error];
    // Every generated call needs at most a few million operations; one that takes seconds
    // loops over a huge empty dimension.
    std::string wrong = judge(f, c, r);
    if (wrong.empty() && seconds > 5.0) wrong = "call took " + std::to_string(seconds) + " s";
    if (!wrong.empty()) {
      ++failures;
      ADD_FAILURE() << wrong << "\n  " << replay << "\n  call: " << describe(f, c)
                    << (r.ok ? "" : "\n  error: " + r.error);
    }
  }
  th::setAllocLimit(limit);
  if (std::getenv("NUMPLUG_HOSTILE_STATS"))
    for (const auto& [how, count] : endings) std::printf("  %7zu  %s\n", count, how.c_str());
  std::printf("%s: %llu calls (%zu valid, %zu ended with a message), seed %llu\n", f.name,
              static_cast<unsigned long long>(last - first), valid, errors, static_cast<unsigned long long>(seed));
}

// Every plug-in the build makes must have a description here.
TEST(Hostile, EveryPluginIsDescribed) {
  std::istringstream list(NUMPLUG_PLUGIN_NAMES);
  std::string name;
  while (list >> name) {
    bool found = false;
    for (const Function& f : functions()) found = found || name == f.name;
    EXPECT_TRUE(found) << name << " has no description in hostile_test.cc";
  }
}

std::vector<std::size_t> built() {
  std::vector<std::size_t> v;
  const std::string names = std::string(" ") + NUMPLUG_PLUGIN_NAMES + " ";
  for (std::size_t k = 0; k < functions().size(); ++k)
    if (names.find(std::string(" ") + functions()[k].name + " ") != std::string::npos) v.push_back(k);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Plugins, Hostile, ::testing::ValuesIn(built()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) { return functions()[i.param].name; });

}  // namespace
