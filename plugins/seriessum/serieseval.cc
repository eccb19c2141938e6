#include "plugins/seriessum/serieseval.h"

#include "host/kernelhost.h"  // scratch (mxCalloc, mxFree)
#include "shared/lanes.h"
#include "shared/lanewidth.h"

namespace numplug {

namespace {

// One Clenshaw step and the last step of the sum, each in its fixed order: the product,
// then the difference, then the sum. V is a double or a vector of doubles (one chain per
// lane); e is one coefficient, the same in every lane.
template <class V>
NUMPLUG_INLINE V step(V t, V b1, V b2, double e) {
  return ((t * b1) - b2) + e;
}

// G Clenshaw sums side by side, each over n coefficients: chain g reads e + g·stride and
// runs at z[g] with t[g] = 2·z[g]. The chains are interleaved so that one's latency hides
// behind the others'; each takes exactly the steps of a sum on its own, and all are read
// before any sum is written.
template <int G, class V>
NUMPLUG_INLINE void clenshaw(const double* e, std::ptrdiff_t stride, std::ptrdiff_t n, const V* z, const V* t,
                             V* sum) {
  V b1[G], b2[G];
  for (int g = 0; g < G; ++g) b1[g] = b2[g] = 0.0 - V{};
  for (std::ptrdiff_t j = n - 1; j >= 1; --j)
    for (int g = 0; g < G; ++g) {
      const V bj = step(t[g], b1[g], b2[g], e[g * stride + j]);
      b2[g] = b1[g];
      b1[g] = bj;
    }
  for (int g = 0; g < G; ++g) sum[g] = step(z[g], b1[g], b2[g], e[g * stride]);
}

// One variable: series col at point i is the one Clenshaw sum of column col of c at z_i,
// and the points are independent. Blocks of G·W points run their sums side by side, W
// points to a vector, each point taking exactly the steps of a sum on its own in its own
// lane. Returns the number of points done; the rest go through the general loop, which
// gives the same values.
template <int W, int G>
NUMPLUG_INLINE std::ptrdiff_t onevariable(const double* c, std::ptrdiff_t K, const double* x,
                                          std::ptrdiff_t M, std::ptrdiff_t N, double a, double b, double* v) {
  std::ptrdiff_t i = 0;
  for (; i + G * W <= M; i += G * W) {
    vec<W> z[G], t[G], sum[G];
    for (int g = 0; g < G; ++g) {
      z[g] = ((2.0 * numplug::loadvec<W>(x + i + g * W) - a) - b) / (b - a);
      t[g] = 2.0 * z[g];
    }
    for (std::ptrdiff_t col = 0; col < K; ++col) {
      clenshaw<G>(c + col * N, 0, N, z, t, sum);
      for (int g = 0; g < G; ++g) numplug::storevec<W>(v + i + g * W + col * M, sum[g]);
    }
  }
  return i;
}

// The forms by width (lanewidth.h): blocks of 8 points, one chain each, or of 4 vectors
// of W points.
struct oneforms {
  template <int W>
  static NUMPLUG_INLINE std::ptrdiff_t run(const double* c, std::ptrdiff_t K, const double* x,
                                           std::ptrdiff_t M, std::ptrdiff_t N, double a, double b,
                                           double* v) {
    return onevariable < W, W == 1 ? 8 : 4 > (c, K, x, M, N, a, b, v);
  }
};

}  // namespace

void seriesevalwith(int width, const seriesbatch& series, double* v) {
  const double *c = series.c, *x = series.x, *a = series.a, *b = series.b;
  const std::ptrdiff_t P = series.P, K = series.K, M = series.M, d = series.d;
  const int* n = series.n;
  // Stride of variable k in the work block: K·n_{d-1}·…·n_{k+1}; below P·K, so in range.
  int* s = scratch<int>(d);
  if (d > 0) {
    s[d - 1] = static_cast<int>(K);
    for (std::ptrdiff_t k = d - 1; k >= 1; --k) s[k - 1] = s[k] * n[k];
  }
  const std::ptrdiff_t T = P * K;
  double* w = scratch<double>(T);
  std::ptrdiff_t i = 0;
  if (d == 1) {
    i = numplug::lanedispatch<oneforms>(width, c, K, x, M, std::ptrdiff_t(n[0]), a[0], b[0], v);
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
      const double zs[4] = {z, z, z, z}, ts[4] = {t, t, t, t};
      for (; g >= 3; g -= 4) {
        // Groups g, g − 1, g − 2 and g − 3, their sums written from the top down.
        double four[4];
        clenshaw<4>(groups + g * N, -N, N, zs, ts, four);
        for (int q = 0; q < 4; ++q) sums[g - q] = four[q];
      }
      for (; g >= 0; --g) clenshaw<1>(groups + g * N, 0, N, zs, ts, sums + g);
      groups = sums;
    }
    // The last stage leaves the K values at the top of w; with no variable to reduce they
    // are the single row of c.
    for (std::ptrdiff_t col = 0; col < K; ++col) v[i + col * M] = groups[col];
  }
  mxFree(w);
  mxFree(s);
}

void serieseval(const seriesbatch& series, double* v) { seriesevalwith(0, series, v); }

}  // namespace numplug
