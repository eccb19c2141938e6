// The oracles of the C++ tests: each algorithm of the library once more, one problem or one
// element at a time in plain scalar arithmetic and in the library's order of operations, so
// that a kernel must give an oracle's result to the last bit (tu::sameBits), at every vector
// width. Every test that compares with an algorithm takes its oracle from here.
//
//   dense solve       solveone, solveeach, boundeach   (batchsolve, boxstep, boxclip, pivotsolve)
//   normal law        phival, quanterf, quantval       (gaussprob, gaussquant)
//   semismooth box    fbplus, fbminus, smoothbox       (boxsmooth)
//   Chebyshev series  seriesbasis, clenshaw, seriessum (seriesmatrix, seriessum)
//   packed triangles  packedat, grampacked, unpacked   (grampack, trifill)
#ifndef NUMPLUG_TESTS_ORACLES_H
#define NUMPLUG_TESTS_ORACLES_H

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "tests/batch_util.h"

namespace oracle {

// ---- Dense solve ----------------------------------------------------------------------------

// The scaled pivoting solve of one system in place: equilibrate the rows, eliminate with
// partial pivoting (the first of equal magnitudes wins), substitute back. s is A (n·n,
// column-major), b the right-hand side. Returns false for a singular matrix (a zero pivot
// column before the last), whose solution is all +Inf.
inline bool solveone(double* s, double* b, std::ptrdiff_t n) {
  const double inf = std::numeric_limits<double>::infinity();
  for (std::ptrdiff_t r = 0; r < n; ++r) {
    double w = 0.0;
    for (std::ptrdiff_t c = 0; c < n; ++c) {
      const double v = std::fabs(s[r + c * n]);
      if (v > w) w = v;
    }
    for (std::ptrdiff_t c = 0; c < n; ++c) s[r + c * n] = s[r + c * n] / w;
    b[r] = b[r] / w;
  }
  for (std::ptrdiff_t j = 0; j + 1 < n; ++j) {
    double w = 0.0;
    std::ptrdiff_t p = j;
    for (std::ptrdiff_t r = j; r < n; ++r) {
      const double v = std::fabs(s[r + j * n]);
      if (v > w) {
        w = v;
        p = r;
      }
    }
    if (w == 0.0) {
      for (std::ptrdiff_t t = 0; t < n; ++t) b[t] = inf;
      return false;
    }
    if (p > j) {
      for (std::ptrdiff_t c = 0; c < n; ++c) std::swap(s[p + c * n], s[j + c * n]);
      std::swap(b[p], b[j]);
    }
    const double pivot = s[j + j * n];
    for (std::ptrdiff_t l = j + 1; l < n; ++l) {
      const double m = s[l + j * n] / pivot;
      for (std::ptrdiff_t c = j + 1; c < n; ++c) s[l + c * n] = s[l + c * n] - m * s[j + c * n];
      b[l] = b[l] - m * b[j];
    }
  }
  for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
    double acc = b[i];
    for (std::ptrdiff_t c = i + 1; c < n; ++c) acc = acc - s[i + c * n] * b[c];
    b[i] = acc / s[i + i * n];
  }
  return true;
}

// A batch's solutions (m-by-n, batch layout), the values boxclip clips in place (boundeach
// with negate), and the number of singular problems, which is the number of warnings.
struct Solved {
  std::vector<double> out, clipped;
  std::size_t singular = 0;
};

// batchsolve: every problem of the batch (batch_util.h's layout) gathered, solved by
// solveone and scattered.
inline Solved solveeach(const std::vector<double>& b, const std::vector<double>& a, std::ptrdiff_t m,
                        std::ptrdiff_t n) {
  Solved r;
  r.out.resize(m * n);
  batch::solveeach(b.data(), a.data(), r.out.data(), m, n,
                   [&](double* s, double* v, std::ptrdiff_t n) { r.singular += !solveone(s, v, n); });
  return r;
}

// boxstep (negate false) and boxclip (negate true, which also keeps the clipped values):
// each component clipped by the bound rule (below or at xl − x, NaN f included: the lower
// bound; at or above xu − x: the upper bound; else free), its row of the system -1 on the
// diagonal at a bound and the Jacobian's row when free, the system solved by solveone.
inline Solved boundeach(const std::vector<double>& fx, const std::vector<double>& jac,
                        const std::vector<double>& x, const std::vector<double>& xl,
                        const std::vector<double>& xu, std::ptrdiff_t m, std::ptrdiff_t n, bool negate) {
  Solved r;
  r.out.resize(m * n);
  r.clipped = fx;
  std::vector<double> s(n * n), v(n);
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    for (double& e : s) e = 0.0;
    for (std::ptrdiff_t j = 0; j < n; ++j) {
      const std::ptrdiff_t p = i + j * m;
      const double dl = xl[p] - x[p], du = xu[p] - x[p], f = fx[p];
      if (!(f > dl)) {
        v[j] = dl;
        s[j + j * n] = -1.0;
      } else if (f >= du) {
        v[j] = du;
        s[j + j * n] = -1.0;
      } else {
        v[j] = f;
        for (std::ptrdiff_t k = 0; k < n; ++k) s[j + k * n] = jac[p + k * m * n];
      }
      r.clipped[p] = v[j];
    }
    r.singular += !solveone(s.data(), v.data(), n);
    for (std::ptrdiff_t j = 0; j < n; ++j) r.out[i + j * m] = negate ? -v[j] : v[j];
  }
  return r;
}

// ---- Normal law -----------------------------------------------------------------------------
// The coefficients and constants are the oracle's own copy, deliberately: a changed
// coefficient in a kernel then fails the comparison with the oracle too.

inline double ratio(const double* num, const double* den, int d, double t) {
  double n = num[d];
  double m = 1.0;
  for (int i = d; i-- > 0;) {
    n = n * t + num[i];
    m = m * t + den[i];
  }
  return n / m;
}
inline const double smallnum[] = {3209.37758913847, 377.485237685302, 113.8641541510502, 3.161123743870566,
                                  0.1857777061846032};
inline const double smallden[] = {2844.236833439171, 1282.616526077372, 244.0246379344442, 23.60129095234412};
inline const double midnum[] = {1230.339354797997, 2051.078377826072,  1712.047612634071,
                                881.9522212417692, 298.6351381974001,  66.11919063714163,
                                8.883149794388377, 0.5641884969886701, 2.1531153547440383e-08};
inline const double midden[] = {1230.339354803749, 3439.367674143722, 4362.619090143248, 3290.79923573346,
                                1621.38957456669,  537.1811018620099, 117.6939508913125, 15.74492611070983};
inline const double tailnum[] = {0.0006587491615298378, 0.01608378514874228, 0.1257817261112292,
                                 0.3603448999498044,    0.3053266349612324,  0.0163153871373021};
inline const double tailden[] = {0.002335204976268692, 0.06051834131244132, 0.5279051029514285,
                                 1.87295284992346, 2.568520192289822};
inline const double rsqrtpi = 0.5641895835477563;

inline double erfsmall(double x) { return x * ratio(smallnum, smallden, 4, x * x); }
inline double erfcmid(double y) { return std::exp(-(y * y)) * ratio(midnum, midden, 8, y); }
inline double erfctail(double y) {
  const double r = 1.0 / (y * y);
  return std::exp(-(y * y)) * (rsqrtpi - r * ratio(tailnum, tailden, 5, r)) / y;
}
inline double erfcxtail(double y) {
  const double r = 1.0 / (y * y);
  return (rsqrtpi - r * ratio(tailnum, tailden, 5, r)) / y;
}

// gaussprob's element function.
inline double phival(double x) {
  const bool neg = x < 0.0;
  const double y = neg ? x * -0.7071067811865476 : x * 0.7071067811865476;
  if (!(y > 0.46875)) {
    const double e = erfsmall(y);
    return neg ? 0.5 * (1.0 - e) : 0.5 * (1.0 + e);
  }
  if (!(y > 5.656854249492381)) {
    const double w = 0.5 * erfcmid(y);
    return neg ? w : 1.0 - w;
  }
  if (y >= 8.3) return neg ? 0.0 : 1.0;
  const double w = 0.5 * erfctail(y);
  return neg ? w : 1.0 - w;
}

// gaussquant's error function.
inline double quanterf(double x) {
  const bool neg = x < 0.0;
  const double y = neg ? -x : x;
  if (!(y > 0.46875)) return erfsmall(x);
  double w;
  if (!(y > 4.0)) {
    w = erfcmid(y);
  } else {
    if (y >= 10.0) return neg ? -1.0 : 1.0;
    w = erfctail(y);
  }
  return neg ? (w - 0.5) - 0.5 : (0.5 - w) + 0.5;
}

inline double quanttiny(double p) {
  const double lnp = std::log(p);
  double x = -std::sqrt(-2.0 * lnp);
  for (int k = 0; k < 5; ++k) {
    const double t = erfcxtail(x * -0.7071067811865476);
    const double d = (-0.6931471805599453 - 0.5 * (x * x) + std::log(t)) - lnp;
    x = x - d * t * 1.2533141373155003;
  }
  return x;
}

inline double tailstart(double t) {
  const double g = ((1.641345311 * t + 3.429567803) * t + -1.624906493) * t + -1.970840454;
  const double h = (1.6370678 * t + 3.5438892) * t + 1.0;
  return g / h;
}

// gaussquant's element function, with the caller's infinity and NaN.
inline double quantval(double p, double inf, double nan) {
  const double u = p * 2.0 + (-1.0);
  const double a = std::fabs(u);
  // |u| = 1: p = 1 gives +Inf, p = 0 (and −0) −Inf; a positive p too small for 2p − 1 to
  // tell from −1 its finite quantile; a negative one, as every p outside [0, 1], NaN.
  if (!(a <= 1.0)) return nan;
  if (a == 1.0) return u > 0.0 ? inf : p > 0.0 ? quanttiny(p) : p == 0.0 ? -inf : nan;
  double x;
  if (u > 0.7) {
    x = tailstart(std::sqrt(-std::log((1.0 - u) * 0.5)));
  } else if (u < -0.7) {
    x = -tailstart(std::sqrt(-std::log((1.0 + u) * 0.5)));
  } else {
    const double s = u * u;
    x = u * (((-0.140543331 * s + 0.914624893) * s + -1.645349621) * s + 0.886226899) /
        ((((0.012229801 * s + -0.329097515) * s + 1.442710462) * s + -2.118377725) * s + 1.0);
  }
  for (int k = 0; k < 2; ++k) {
    const double g = 1.128379167095513 * std::exp(-(x * x));
    const double e = quanterf(x);
    x = x - (e - u) / g;
  }
  return x * 1.414213562373095;
}

// ---- Semismooth box -------------------------------------------------------------------------

// u + v + sqrt(u² + v²) (plus) or u + v − sqrt(u² + v²), scaled by the argument B of larger
// magnitude (v on a tie, u when a magnitude is NaN), S the other: r = S/B, s = sqrt(1 + r²).
// The terms add, giving ((1 + s) + r)·B, where B > 0 for plus (or B is NaN) and B < 0 for
// minus; otherwise (r − ((1 − s)² + r²)/s·0.5)·B. With du non-null, du and dv receive the
// factors 1 ± 1/σ (of B) and 1 ± r/σ (of S), σ = s with the sign of B.
inline double fbpair(double u, double v, bool plus, double* du, double* dv) {
  const bool vbig = std::fabs(v) >= std::fabs(u);
  const double big = vbig ? v : u;
  const double r = (vbig ? u : v) / big;
  const double q = r * r;
  const double s = std::sqrt(1.0 + q);
  if (du != nullptr) {
    const double sigma = big < 0.0 ? -s : s;
    const double ofbig = plus ? 1.0 + 1.0 / sigma : 1.0 - 1.0 / sigma;
    const double ofsmall = plus ? 1.0 + r / sigma : 1.0 - r / sigma;
    *du = vbig ? ofsmall : ofbig;
    *dv = vbig ? ofbig : ofsmall;
  }
  const bool add = plus ? !(big <= 0.0) : big < 0.0;
  if (add) return ((1.0 + s) + r) * big;
  const double t = 1.0 - s;
  return (r - (t * t + q) / s * 0.5) * big;
}
inline double fbplus(double u, double v, double* du, double* dv) { return fbpair(u, v, true, du, dv); }
inline double fbminus(double u, double v, double* du, double* dv) { return fbpair(u, v, false, du, dv); }

// boxsmooth's kernel: nout outputs (phi, dphi, dbound) of count elements; xlone and xuone say
// that xl or xu is one element for all.
inline void smoothbox(const double* x, const double* xl, const double* xu, const double* fx,
                      std::size_t count, bool xlone, bool xuone, int nout, double* phi, double* dphi,
                      double* dbound) {
  const bool derivs = nout >= 2;
  const bool both = nout >= 3;
  for (std::size_t p = 0; p < count; ++p) {
    const double f = fx[p];
    const double a = xl[xlone ? 0 : p];
    const double b = xu[xuone ? 0 : p];
    const bool haslower = !std::isinf(a);
    const bool hasupper = !std::isinf(b);
    double gf = 1.0, gd = 0.0;
    double t = f;
    if (haslower) {
      const double d = a - x[p];
      t = derivs ? fbplus(f, d, &gf, &gd) : fbplus(f, d, nullptr, nullptr);
    }
    double dt = 1.0, de = 0.0;
    double v = t;
    if (hasupper) {
      const double e = b - x[p];
      v = derivs ? fbminus(t, e, &dt, &de) : fbminus(t, e, nullptr, nullptr);
    }
    phi[p] = v;
    if (!derivs) continue;
    if (!haslower) {
      dphi[p] = dt;
      if (both) dbound[p] = de;
    } else {
      dphi[p] = dt * gf;
      if (both) dbound[p] = dt * gd + de;
    }
  }
}

// ---- Chebyshev series -----------------------------------------------------------------------

// seriesmatrix: the m-by-n matrix of T_0 … T_{n−1} at the points x mapped from [a, b] to
// [−1, 1], one row at a time by T_{j+1} = 2z·T_j − T_{j−1}.
inline std::vector<double> seriesbasis(const std::vector<double>& x, std::ptrdiff_t m, std::ptrdiff_t n,
                                       double a, double b) {
  std::vector<double> B(m * n);
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    B[i] = 1.0;
    if (n == 1) continue;
    const double mid = (a + b) * 0.5;
    const double width = b - a;
    const double z = (x[i] - mid) * (2.0 / width);
    B[i + m] = z;
    const double t = 2.0 * z;
    for (std::ptrdiff_t j = 1; j <= n - 2; ++j) B[i + (j + 1) * m] = (t * B[i + j * m]) - B[i + (j - 1) * m];
  }
  return B;
}

// The Clenshaw sum of the n coefficients e at z, from the highest coefficient down.
inline double clenshaw(const double* e, std::ptrdiff_t n, double z) {
  const double t = 2.0 * z;
  double b1 = 0.0, b2 = 0.0;
  for (std::ptrdiff_t j = n - 1; j >= 1; --j) {
    const double bj = ((t * b1) - b2) + e[j];
    b2 = b1;
    b1 = bj;
  }
  return ((z * b1) - b2) + e[0];
}

// seriessum: the M-by-K values of the K tensor-product series c (P = Π n rows, j_0 fastest)
// at the M points x (M-by-d), each variable mapped from [a_k, b_k]; one stage per variable,
// with a fresh array per stage: stage k sums over j_k for every (j_{k+1}, …, series).
inline std::vector<double> seriessum(const std::vector<double>& c, std::ptrdiff_t K, const double* x,
                                     std::ptrdiff_t M, const std::vector<int>& n,
                                     const std::vector<double>& a, const std::vector<double>& b) {
  const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(n.size());
  std::vector<double> v(M * K);
  for (std::ptrdiff_t i = 0; i < M; ++i) {
    std::vector<double> cur = c;  // P·K values, j_0 fastest, series slowest
    for (std::ptrdiff_t k = 0; k < d; ++k) {
      const double z = ((2.0 * x[i + k * M] - a[k]) - b[k]) / (b[k] - a[k]);
      std::vector<double> next(cur.size() / n[k]);
      for (std::size_t g = 0; g < next.size(); ++g) next[g] = clenshaw(&cur[g * n[k]], n[k], z);
      cur.swap(next);
    }
    for (std::ptrdiff_t col = 0; col < K; ++col) v[i + col * M] = cur[col];
  }
  return v;
}

// ---- Packed triangles -----------------------------------------------------------------------

// The position of element (i, j), i ≥ j, of a side-l lower triangle in packed triangle order.
inline std::ptrdiff_t packedat(std::ptrdiff_t l, std::ptrdiff_t i, std::ptrdiff_t j) {
  return j * l - j * (j - 1) / 2 + (i - j);
}

// grampack: for each row i of x (l-by-m·n, column-major), the Gram matrix of the m-by-n block
// A(j, t) = x(i, j + t·m), G(r, c) summed over t in order, its diagonal halved, its lower
// triangle packed into row i of the l-by-m(m+1)/2 result.
inline std::vector<double> grampacked(const std::vector<double>& x, std::ptrdiff_t l, std::ptrdiff_t m,
                                      std::ptrdiff_t n) {
  const std::ptrdiff_t h = m * (m + 1) / 2;
  std::vector<double> p(l * h);
  for (std::ptrdiff_t i = 0; i < l; ++i)
    for (std::ptrdiff_t c = 0; c < m; ++c)
      for (std::ptrdiff_t r = c; r < m; ++r) {
        double s = 0.0;
        for (std::ptrdiff_t t = 0; t < n; ++t) s += x[i + (r + t * m) * l] * x[i + (c + t * m) * l];
        if (r == c) s *= 0.5;
        p[i + packedat(m, r, c) * l] = s;
      }
  return p;
}

// trifill: the side-l matrix of the packed triangle v, symmetric (mode 0), upper (1) or
// lower (2) triangular with zeros off the triangle.
inline std::vector<double> unpacked(const std::vector<double>& v, std::ptrdiff_t l, int mode) {
  std::vector<double> w(l * l, 0.0);
  for (std::ptrdiff_t j = 0; j < l; ++j)
    for (std::ptrdiff_t i = j; i < l; ++i) {
      const double e = v[packedat(l, i, j)];
      if (mode != 1) w[i + j * l] = e;
      if (mode != 2) w[j + i * l] = e;
    }
  return w;
}

}  // namespace oracle

#endif
