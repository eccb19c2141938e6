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
#include <limits>
#include <random>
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

// Kinds of batch for the solver tests: each one reaches a different branch of the solver.
enum class Kind {
  Uniform,  // general data: row exchanges on most pivot steps
  Small,    // entries from {-2, ..., 2}: ties, zero pivots, singular matrices, 0/0
  Special,  // uniform with zeros, NaN, ±Inf and ±0 sprinkled in
  Scaled,   // rows scaled from 1e-300 to 1e300: equilibration decides the pivots
};

// count entries of that kind.
inline std::vector<double> draw(Kind kind, std::size_t count, std::mt19937_64& gen) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> small(-2, 2), pick(0, 19), exponent(-300, 300);
  std::vector<double> v(count);
  for (double& e : v) {
    switch (kind) {
      case Kind::Uniform: e = u(gen); break;
      case Kind::Small: e = small(gen); break;
      case Kind::Special: {
        const double specials[] = {0.0, -0.0, nan, inf, -inf};
        const int k = pick(gen);
        e = k < 5 ? specials[k] : u(gen);
        break;
      }
      case Kind::Scaled: e = u(gen) * std::pow(10.0, exponent(gen)); break;
    }
  }
  return v;
}

}  // namespace batch

#endif
