// Batches in the batch layout for the tests: one problem gathered into plain arrays and its
// solution scattered back, every problem solved that way, and random batches of systems and
// of box-constrained problems. Problem i of a batch of m systems of order n: b is m-by-n with
// component j at i + j·m, and a holds m·n·n elements with entry (j, k) at i + j·m + k·m·n.
// Plain C++ with no test framework.
#ifndef NUMPLUG_TESTS_BATCH_UTIL_H
#define NUMPLUG_TESTS_BATCH_UTIL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace batch {

// Problem i: its matrix into s (n·n, column-major) and its right-hand side into v (n).
inline void gather(std::ptrdiff_t i, std::ptrdiff_t m, std::ptrdiff_t n, const double* b, const double* a,
                   double* s, double* v) {
  for (std::ptrdiff_t t = 0; t < n * n; ++t) s[t] = a[i + t * m];
  for (std::ptrdiff_t j = 0; j < n; ++j) v[j] = b[i + j * m];
}

// The solution v (n) of problem i into row i of x (m-by-n).
inline void scatter(std::ptrdiff_t i, std::ptrdiff_t m, std::ptrdiff_t n, const double* v, double* x) {
  for (std::ptrdiff_t j = 0; j < n; ++j) x[i + j * m] = v[j];
}

// Every problem gathered, solved in place by solve(s, v, n) and scattered into x (m-by-n).
template <class Solve>
void solveeach(const double* b, const double* a, double* x, std::ptrdiff_t m, std::ptrdiff_t n, Solve solve) {
  std::vector<double> s(n * n), v(n);
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    gather(i, m, n, b, a, s.data(), v.data());
    solve(s.data(), v.data(), n);
    scatter(i, m, n, v.data(), x);
  }
}

// m uniform values in [lo, hi) from their own seed.
inline std::vector<double> uniform(std::size_t count, std::uint32_t seed, double lo = -1.0, double hi = 1.0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(count);
  for (double& e : v) e = d(gen);
  return v;
}

// m box-constrained problems of dimension n from one seed: each bound within 1.5 of x, f
// within ±2, so that components fall below, inside and above their bounds; Jacobians in
// [-1, 1] with n added to the diagonal, so that every system is well conditioned.
struct Box {
  std::ptrdiff_t m, n;
  std::vector<double> fx, j, x, xl, xu;
  Box(std::ptrdiff_t m_, std::ptrdiff_t n_, std::uint32_t seed)
      : m(m_), n(n_), fx(uniform(m * n, seed, -2, 2)), j(uniform(m * n * n, seed + 1)),
        x(uniform(m * n, seed + 2)), xl(m * n), xu(m * n) {
    const std::vector<double> lo = uniform(m * n, seed + 3, 0, 1.5), hi = uniform(m * n, seed + 4, 0, 1.5);
    for (std::ptrdiff_t p = 0; p < m * n; ++p) {
      xl[p] = x[p] - lo[p];
      xu[p] = x[p] + hi[p];
    }
    for (std::ptrdiff_t i = 0; i < m; ++i)
      for (std::ptrdiff_t r = 0; r < n; ++r) j[i + r * m + r * m * n] += n;
  }
};

// Kinds of batch for the solver tests: each one reaches a different branch of the solvers.
enum class Kind {
  Uniform,    // general data: row exchanges on most pivot steps
  Ties,       // entries from {-1, 0, 1}: ties in pivot magnitude, zero rows, singular matrices
  Special,    // uniform with ±0, NaN, ±Inf and subnormals sprinkled in
  Scaled,     // entries from 1e-300 to 1e300: equilibration decides the pivots
  Subnormal,  // entries and whole rows of subnormals, beside ordinary ones
  Planted,    // uniform, with a zero first column or a repeated column in a third of the problems
};
inline const Kind kinds[] = {Kind::Uniform, Kind::Ties,      Kind::Special,
                             Kind::Scaled,  Kind::Subnormal, Kind::Planted};

inline std::string name(Kind k) {
  const char* names[] = {"uniform", "ties", "special", "scaled", "subnormal", "planted"};
  return names[static_cast<int>(k)];
}

// One entry of that kind (a planted batch's entries are uniform; matrices plants its columns).
inline double value(Kind kind, std::mt19937_64& gen) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> ties(-1, 1), pick(0, 15), exponent(-300, 300);
  switch (kind) {
    case Kind::Ties: return ties(gen);
    case Kind::Special: {
      const double specials[] = {0.0, -0.0, nan, inf, -inf, tiny, -3 * tiny};
      const int k = pick(gen);
      return k < 7 ? specials[k] : u(gen);
    }
    case Kind::Scaled: return u(gen) * std::pow(10.0, exponent(gen));
    case Kind::Subnormal: return pick(gen) < 8 ? u(gen) * 1e-310 : u(gen);
    default: return u(gen);
  }
}

// count entries of that kind (right-hand sides, or any array without a matrix's structure).
inline std::vector<double> draw(Kind kind, std::size_t count, std::mt19937_64& gen) {
  std::vector<double> v(count);
  for (double& e : v) e = value(kind == Kind::Planted ? Kind::Uniform : kind, gen);
  return v;
}

// A batch of m matrices of order n (batch layout) of the given kind.
inline std::vector<double> matrices(Kind kind, std::ptrdiff_t m, std::ptrdiff_t n, std::mt19937_64& gen) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  std::vector<double> a(m * n * n);
  for (double& e : a) e = value(kind, gen);
  if (kind == Kind::Planted && n > 1) {
    std::uniform_int_distribution<std::ptrdiff_t> col(1, n - 1);
    for (std::ptrdiff_t i = 0; i < m; i += 3) {
      const std::ptrdiff_t c = col(gen);
      for (std::ptrdiff_t r = 0; r < n; ++r) {
        double& e = a[i + r * m + c * m * n];
        // Problem i: column c repeats column c−1, so a late pivot column may vanish;
        // problem i+1 (when there): a zero first column, singular at the first pivot.
        e = a[i + r * m + (c - 1) * m * n];
        if (i + 1 < m) a[i + 1 + r * m] = 0.0;
      }
    }
  }
  if (kind == Kind::Subnormal)
    for (std::ptrdiff_t i = 0; i < m; i += 2)
      for (std::ptrdiff_t c = 0; c < n; ++c) a[i + c * m * n] = tiny * static_cast<double>(c + 1);
  return a;
}

// The batch sizes of the solver tests at order n: around the groups (16, 8 or 4 problems),
// less than one group, exact groups, and groups with problems left over (groupsizes); and
// at the orders 1 to 5, 7 to 9, 16, 17 and 33 also sizes between them and beyond.
inline const std::ptrdiff_t groupsizes[] = {1, 7, 8, 9, 15, 16, 17, 37};
inline std::vector<std::ptrdiff_t> batchsizes(std::ptrdiff_t n) {
  std::vector<std::ptrdiff_t> m(std::begin(groupsizes), std::end(groupsizes));
  for (std::ptrdiff_t o : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33})
    if (n == o) m.insert(m.end(), {5, 10, 49, 61});
  return m;
}

}  // namespace batch

#endif
