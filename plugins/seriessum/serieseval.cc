#include "serieseval.h"

namespace {

// One Clenshaw step and the last step of the sum, each in its fixed order: the product,
// then the difference, then the sum.
inline double step(double t, double b1, double b2, double e) { return ((t * b1) - b2) + e; }

// The Clenshaw sum of the n coefficients e[0 … n-1] at z, with t = 2·z.
inline double clenshaw(const double* e, std::ptrdiff_t n, double z, double t) {
  double b1 = 0.0;
  double b2 = 0.0;
  for (std::ptrdiff_t j = n - 1; j >= 1; --j) {
    const double bj = step(t, b1, b2, e[j]);
    b2 = b1;
    b1 = bj;
  }
  return step(z, b1, b2, e[0]);
}

// The same for the four groups e, e - n, e - 2n, e - 3n at once. Each sum runs exactly the
// steps of clenshaw(); the four independent chains are interleaved so that one's latency
// hides behind the others'. All four are read before any is written.
inline void clenshaw4(const double* e, std::ptrdiff_t n, double z, double t, double* out) {
  const double* e1 = e - n;
  const double* e2 = e1 - n;
  const double* e3 = e2 - n;
  double a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0, d1 = 0.0, d2 = 0.0;
  for (std::ptrdiff_t j = n - 1; j >= 1; --j) {
    const double aj = step(t, a1, a2, e[j]);
    const double bj = step(t, b1, b2, e1[j]);
    const double cj = step(t, c1, c2, e2[j]);
    const double dj = step(t, d1, d2, e3[j]);
    a2 = a1, a1 = aj;
    b2 = b1, b1 = bj;
    c2 = c1, c1 = cj;
    d2 = d1, d1 = dj;
  }
  const double sa = step(z, a1, a2, e[0]);
  const double sb = step(z, b1, b2, e1[0]);
  const double sc = step(z, c1, c2, e2[0]);
  const double sd = step(z, d1, d2, e3[0]);
  out[0] = sa;
  out[-1] = sb;
  out[-2] = sc;
  out[-3] = sd;
}

}  // namespace

void serieseval(const double* c, std::ptrdiff_t P, std::ptrdiff_t K, const double* x, std::ptrdiff_t M,
                std::ptrdiff_t d, const int* n, const double* a, const double* b, const int* s, double* w,
                double* v) {
  const std::ptrdiff_t T = P * K;
  std::ptrdiff_t i = 0;
  if (d == 1) {
    // One variable: series col at point i is the one Clenshaw sum of column col of c at
    // z_i, and the points are independent. Blocks of points run their sums side by side,
    // each point taking exactly the steps of clenshaw() in its own lane, so that the
    // latency of one point's chain hides behind the others'. The rest of the points go
    // through the general loop below, which gives the same values.
    constexpr std::ptrdiff_t B = 8;
    const std::ptrdiff_t N = n[0];
    for (; i + B <= M; i += B) {
      double z[B], t[B];
      for (std::ptrdiff_t q = 0; q < B; ++q) {
        z[q] = ((2.0 * x[i + q] - a[0]) - b[0]) / (b[0] - a[0]);
        t[q] = 2.0 * z[q];
      }
      for (std::ptrdiff_t col = 0; col < K; ++col) {
        const double* e = c + col * N;
        double b1[B], b2[B];
        for (std::ptrdiff_t q = 0; q < B; ++q) b1[q] = b2[q] = 0.0;
        for (std::ptrdiff_t j = N - 1; j >= 1; --j)
          for (std::ptrdiff_t q = 0; q < B; ++q) {
            const double bj = step(t[q], b1[q], b2[q], e[j]);
            b2[q] = b1[q];
            b1[q] = bj;
          }
        for (std::ptrdiff_t q = 0; q < B; ++q) v[i + q + col * M] = step(z[q], b1[q], b2[q], e[0]);
      }
    }
  }
  for (; i < M; ++i) {
    // Stage k reads the top S·N values as S groups of N coefficients and writes the sum of
    // group g to w[T - S + g]. The first stage reads c itself, the very values a copy of c
    // in w would hold, which spares a copy of P·K values per point; every later stage reads
    // what the one before it wrote, in place. A sum's position is never below the start of
    // its own group, so working from the top group down, no value is overwritten before it
    // has been read.
    const double* groups = c;
    for (std::ptrdiff_t k = 0; k < d; ++k) {
      const double z = ((2.0 * x[i + k * M] - a[k]) - b[k]) / (b[k] - a[k]);
      const double t = 2.0 * z;
      const std::ptrdiff_t N = n[k];
      const std::ptrdiff_t S = s[k];
      double* sums = w + (T - S);
      std::ptrdiff_t g = S - 1;
      for (; g >= 3; g -= 4) clenshaw4(groups + g * N, N, z, t, sums + g);
      for (; g >= 0; --g) sums[g] = clenshaw(groups + g * N, N, z, t);
      groups = sums;
    }
    // The last stage leaves the K values at the top of w; with no variable to reduce they
    // are the single row of c.
    for (std::ptrdiff_t col = 0; col < K; ++col) v[i + col * M] = groups[col];
  }
}
