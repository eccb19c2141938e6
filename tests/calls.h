// Generated calls of the plug-ins: arguments drawn from a seeded generator following each
// plug-in's interface file (plugins/NAME/interface.txt), valid calls and calls changed in
// the ways a user gets them wrong. The hostile-call test and the seeded-call record
// (tests/record) make their calls here.
#ifndef NUMPLUG_TESTS_CALLS_H
#define NUMPLUG_TESTS_CALLS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/interface.h"
#include "tests/test_util.h"

namespace calls {

using th::Array;
using th::Class;
using Dims = std::vector<std::size_t>;
using Rng = std::mt19937_64;

using tu::inf;
using tu::nan;
// What the test host's allocator ends a call with when a request is beyond its limit.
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

inline std::size_t numel(const Dims& d) {
  std::size_t n = 1;
  for (std::size_t x : d) n *= x;
  return n;
}

// The shape a host reports: trailing singleton dimensions past the second dropped.
inline Dims normal(Dims d) {
  while (d.size() > 2 && d.back() == 1) d.pop_back();
  while (d.size() < 2) d.push_back(1);
  return d;
}

inline Array build(const Arg& a) {
  Array r;
  if (a.cls != Class::Double) r = Array::of(a.cls, a.dims);
  else if (a.complex) r = Array::complex(a.dims, a.re, a.im);
  else r = Array::real(a.dims, a.re);
  if (a.sparse) r = std::move(r).sparse();
  return r;
}

inline const char* className(Class c) {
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

inline std::string show(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

inline std::string show(const Arg& a) {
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

inline std::size_t pick(Rng& g, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(g);
}
inline int between(Rng& g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
inline bool chance(Rng& g, double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }

// The values where arithmetic goes special.
inline const double specials[] = {0.0, -0.0, nan, inf, -inf, 1e300, -1e300, 1e-310, 1.0, -1.0};

// Data values: mostly ordinary, sometimes special.
inline double value(Rng& g) {
  if (chance(g, 0.1)) return specials[pick(g, std::size(specials))];
  return std::uniform_real_distribution<double>(-3, 3)(g);
}
// Ordinary data values alone (the record's large calls put their few special values in
// themselves, so that most of their problems stay regular).
inline double ordinary(Rng& g) { return std::uniform_real_distribution<double>(-3, 3)(g); }
using Draw = double (*)(Rng&);

// A size or mode argument's value set to what a careless or hostile caller passes.
inline double sizeValue(Rng& g) {
  static const double v[] = {0.5,           2.9,           -0.7,         -1.0,         -3.0,
                             0.0,           -0.0,          nan,          inf,          -inf,
                             2147483647.0,  2147483648.0,  4294967296.0, 4294967297.0, 1e300,
                             -2147483648.0, -2147483649.0, 65536.0,      46341.0,      1e10};
  return v[pick(g, std::size(v))];
}

inline Arg real(Rng& g, Dims dims, Draw draw = value) {
  Arg a;
  a.dims = std::move(dims);
  a.re.resize(numel(a.dims));
  for (double& x : a.re) x = draw(g);
  return a;
}

// A shape with exactly n elements: a row, a column, or a matrix or 3-d array that divides n.
inline Dims shapeOf(Rng& g, std::size_t n) {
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

// A valid call: the arguments, the outputs requested and the sizes the outputs must have.
struct Call {
  std::vector<Arg> args;
  int nlhs = 1;
  std::vector<Dims> out;  // one per filled slot; empty once the call has been mutated
};

inline void resize(Rng& g, Arg& a, Dims dims, Draw draw = value) {
  a.dims = std::move(dims);
  if (a.cls == Class::Double) {
    const std::size_t n = numel(a.dims);
    a.re.resize(n);
    for (double& x : a.re) x = draw(g);
    if (a.complex) {
      a.im.resize(n);
      for (double& x : a.im) x = draw(g);
    }
  }
}

// A 2-d shape with n elements (row, column or matrix).
inline Dims flatShape(Rng& g, std::size_t n) {
  Dims d = shapeOf(g, n);
  return d.size() == 2 ? d : Dims{n, 1};
}
// An array whose first dimension is m, with m·k elements in all (k ≥ 1 whenever m > 0).
inline Dims rowsShape(Rng& g, std::size_t m, std::size_t k) {
  if (k % 2 == 0 && k > 0 && chance(g, 0.3)) return {m, 2, k / 2};
  return {m, k};
}

using iface::Interface;
using iface::Value;
using iface::Words;

inline std::size_t count(double v, const std::string& what) {
  if (!(v >= 0) || v != std::floor(v) || v > 9007199254740992.0)
    throw std::runtime_error(what + " is not a count");
  return std::size_t(v);
}

// Runs the generator of an interface file: the statements in order, each drawing from g.
// A large generator draws the variables of the interface's `large` lines from the bounds
// given there, and ordinary data values alone.
class Generator {
 public:
  Generator(const Interface& f, Rng& g, bool large = false) : f_(f), g_(g), large_(large) {}

  Call run() {
    for (const Words& w : f_.program) {
      try {
        statement(w, 0);
      } catch (const std::exception& e) {
        std::string line;
        for (const std::string& t : w) line += (line.empty() ? "" : " ") + t;
        throw std::runtime_error(f_.name + "/interface.txt: \"" + line + "\": " + e.what());
      }
    }
    const auto it = vars_.find("nlhs");
    call_.nlhs = it == vars_.end() ? 1 : int(count(iface::scalarOf(it->second, "nlhs"), "nlhs"));
    if (std::size_t(std::max(call_.nlhs, 1)) > call_.out.size())
      throw std::runtime_error(f_.name + "/interface.txt: fewer outputs described than requested");
    call_.out.resize(std::max(call_.nlhs, 1));
    return call_;
  }

 private:
  Value eval(const std::string& e) const { return iface::evaluate(e, vars_); }
  double scalar(const std::string& e) const { return iface::scalarOf(eval(e), e); }
  std::size_t countOf(const std::string& e) const { return count(scalar(e), e); }
  Arg& arg(const std::string& k) {
    const std::size_t i = countOf(k);
    if (i < 1 || i > call_.args.size()) throw std::runtime_error("no argument " + k);
    return call_.args[i - 1];
  }
  static void need(const Words& w, std::size_t at, std::size_t n) {
    if (w.size() < at + n) throw std::runtime_error("too few words");
  }

  // The shape words from position at on.
  Dims shape(const Words& w, std::size_t at) {
    need(w, at, 1);
    const std::string& kind = w[at];
    if (kind[0] == '[') {
      Dims d;
      for (std::size_t k = at; k < w.size(); ++k) {
        std::string t = w[k];
        if (k == at) t.erase(0, 1);
        if (k + 1 == w.size()) {
          if (t.empty() || t.back() != ']') throw std::runtime_error("missing ']'");
          t.pop_back();
        }
        if (!t.empty()) d.push_back(countOf(t));
      }
      return d;
    }
    need(w, at, 2);
    if (kind == "like") return arg(w[at + 1]).dims;
    const std::size_t n = countOf(w[at + 1]);
    if (kind == "any") return shapeOf(g_, n);
    if (kind == "flat") return flatShape(g_, n);
    if (kind == "vec") return chance(g_, 0.5) ? Dims{1, n} : Dims{n, 1};
    if (kind == "rows") {
      need(w, at, 3);
      return rowsShape(g_, n, countOf(w[at + 2]));
    }
    throw std::runtime_error("unknown shape " + kind);
  }

  void statement(const Words& w, std::size_t at) {
    need(w, at, 1);
    const std::string& op = w[at];
    if (op == "when") {
      need(w, at, 3);
      if (scalar(w[at + 1]) != 0) statement(w, at + 2);
    } else if (op == "draw") {
      need(w, at, 4);
      int lo = int(scalar(w[at + 2])), hi = int(scalar(w[at + 3]));
      if (const auto b = f_.large.find(w[at + 1]); large_ && b != f_.large.end()) {
        lo = b->second.first;
        hi = b->second.second;
      }
      Value v(w.size() > at + 4 ? countOf(w[at + 4]) : 1);
      for (double& x : v) x = between(g_, lo, hi);
      vars_[w[at + 1]] = v;
    } else if (op == "chance") {
      need(w, at, 3);
      const double p = scalar(w[at + 2]);
      Value v(w.size() > at + 3 ? countOf(w[at + 3]) : 1);
      for (double& x : v) x = chance(g_, p);
      vars_[w[at + 1]] = v;
    } else if (op == "datum") {
      need(w, at, 2);
      Value v(w.size() > at + 2 ? countOf(w[at + 2]) : 1);
      for (double& x : v) x = draw_(g_);
      vars_[w[at + 1]] = v;
    } else if (op == "pick") {
      need(w, at, 3);
      vars_[w[at + 1]] = {std::strtod(w[at + 2 + pick(g_, w.size() - at - 2)].c_str(), nullptr)};
    } else if (op == "let") {
      need(w, at, 3);
      vars_[w[at + 1]] = eval(w[at + 2]);
    } else if (op == "arg") {
      need(w, at, 3);
      if (w[at + 1] == "data") {
        call_.args.push_back(real(g_, shape(w, at + 2), draw_));
      } else if (w[at + 1] == "value") {
        need(w, at, 4);
        Arg a;
        a.re = eval(w[at + 2]);
        a.dims = shape(w, at + 3);
        if (numel(a.dims) != a.re.size()) throw std::runtime_error("values do not fill the shape");
        call_.args.push_back(a);
      } else {
        throw std::runtime_error("unknown argument kind " + w[at + 1]);
      }
    } else if (op == "dims") {
      need(w, at, 3);
      Arg& a = arg(w[at + 1]);
      resize(g_, a, shape(w, at + 2), draw_);
    } else if (op == "poke") {
      need(w, at, 4);
      Arg& a = arg(w[at + 1]);
      const std::size_t k = countOf(w[at + 2]);
      if (k < 1 || k > a.re.size()) throw std::runtime_error("no element " + w[at + 2]);
      a.re[k - 1] = scalar(w[at + 3]);
    } else if (op == "complex") {
      need(w, at, 2);
      Arg& a = arg(w[at + 1]);
      a.complex = true;
      a.im.resize(a.re.size());
      for (double& x : a.im) x = draw_(g_);
    } else if (op == "out") {
      call_.out.push_back(shape(w, at + 1));
    } else {
      throw std::runtime_error("unknown statement " + op);
    }
  }

  const Interface& f_;
  Rng& g_;
  const bool large_;
  const Draw draw_ = large_ ? ordinary : value;
  std::map<std::string, Value> vars_;
  Call call_;
};

// The interfaces of the plug-ins plugins/LIST names; a file that cannot be read leaves the
// name with an empty description, which EveryPluginIsDescribed reports.
struct Described {
  std::vector<Interface> fns;
  std::vector<std::string> problems;
};

inline const Described& described() {
  static const Described d = [] {
    Described r;
    for (const std::string& name : iface::listedPlugins()) {
      try {
        r.fns.push_back(iface::readInterface(name));
      } catch (const std::exception& e) {
        r.problems.push_back(e.what());
      }
    }
    return r;
  }();
  return d;
}

inline const std::vector<Interface>& functions() { return described().fns; }

// ---- Mutations ----------------------------------------------------------------------------

inline Arg anyArg(Rng& g) {
  static const Dims shapes[] = {{1, 1}, {0, 0}, {1, 3}, {3, 1}, {2, 2}, {2, 1, 2}, {0, 5}};
  Arg a = real(g, shapes[pick(g, std::size(shapes))]);
  if (chance(g, 0.3)) {
    a.cls = static_cast<Class>(1 + pick(g, 14));
    a.re.clear();
  }
  return a;
}

// Changes the call in one way a user could get wrong.
inline void mutate(Rng& g, const Interface& f, Call& c) {
  const auto target = [&]() -> Arg* { return c.args.empty() ? nullptr : &c.args[pick(g, c.args.size())]; };
  switch (pick(g, 12)) {
    case 0: c.nlhs = between(g, 0, 4); break;
    case 1:  // one input dropped
      if (!c.args.empty()) c.args.erase(c.args.begin() + pick(g, c.args.size()));
      break;
    case 2: {  // one input more, anywhere (drawn in two statements: the order of a
               // function's arguments is the compiler's, the calls must not be)
      Arg extra = anyArg(g);
      c.args.insert(c.args.begin() + pick(g, c.args.size() + 1), std::move(extra));
      break;
    }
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
        static const std::size_t huge[] = {std::size_t(1) << 31, (std::size_t(1) << 32) + 1,
                                           std::size_t(1) << 40};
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
inline Call generate(const Interface& f, std::uint64_t seed, std::uint64_t index) {
  std::vector<std::uint32_t> words = {std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(index),
                                      std::uint32_t(index >> 32)};
  for (const char* p = f.name.c_str(); *p; ++p) words.push_back(static_cast<unsigned char>(*p));
  std::seed_seq ss(words.begin(), words.end());
  Rng g(ss);
  Call c = Generator(f, g).run();
  if (!chance(g, 0.25))
    for (int k = between(g, 1, 3); k > 0; --k) mutate(g, f, c);
  return c;
}

// The large call with this index, for the seeded-call record: a valid call of the
// interface's `large` sizes (hundreds of problems, orders up to 40), its data ordinary
// values with a few special ones put in at random places of each data argument of 16
// elements or more.
inline Call generateLarge(const Interface& f, std::uint64_t seed, std::uint64_t index) {
  std::vector<std::uint32_t> words = {std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(index),
                                      std::uint32_t(index >> 32)};
  for (const char* p = f.name.c_str(); *p; ++p) words.push_back(static_cast<unsigned char>(*p));
  for (const char* p = " large"; *p; ++p) words.push_back(static_cast<unsigned char>(*p));
  std::seed_seq ss(words.begin(), words.end());
  Rng g(ss);
  Call c = Generator(f, g, true).run();
  for (Arg& a : c.args) {
    if (a.cls != Class::Double || a.re.size() < 16) continue;
    for (int k = between(g, 1, 4); k > 0; --k)
      a.re[pick(g, a.re.size())] = specials[pick(g, std::size(specials))];
  }
  return c;
}

inline std::string describe(const Interface& f, const Call& c) {
  std::ostringstream s;
  s << "nlhs=" << c.nlhs << " " << f.name << "(";
  for (std::size_t k = 0; k < c.args.size(); ++k) s << (k ? ", " : "") << show(c.args[k]);
  s << ")";
  return s.str();
}

}  // namespace calls

#endif
