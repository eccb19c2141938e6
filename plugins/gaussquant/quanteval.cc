#include "plugins/gaussquant/quanteval.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "host/kernelhost.h"  // mxGetInf, mxGetNaN
#include "shared/compiler.h"
#include "shared/erfapprox.h"
#include "shared/lanepack.h"
#include "shared/lanes.h"
#include "shared/lanewidth.h"

namespace numplug {

namespace {

// Initial approximation of erfinv(u). Central range |u| ≤ 0.7, in s = u·u:
//   u · (α0 + α1·s + α2·s² + α3·s³) / (1 + β0·s + β1·s² + β2·s³ + β3·s⁴).
constexpr std::array<double, 4> centralnum = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
constexpr std::array<double, 4> centralden = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
// Tails |u| > 0.7, in t = √(−ln((1 − |u|)/2)), with the sign of u:
//   (γ0 + γ1·t + γ2·t² + γ3·t³) / (1 + δ0·t + δ1·t²).
constexpr std::array<double, 4> tailnum = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
constexpr std::array<double, 2> tailden = {3.5438892, 1.6370678};

// 2/√π to 16 significant digits, the derivative factor of erf in the Newton steps. It is
// deliberately not the double nearest 2/√π (1.1283791670955126): gaussquant's results are
// defined with this value, and every result bit depends on it.
constexpr double tworsqrtpi16digits = 1.128379167095513;
// √2 to 16 significant digits, the final scale from erfinv to the quantile. It is
// deliberately not the double nearest √2 (1.4142135623730951), for the same reason.
constexpr double sqrt2to16digits = 1.414213562373095;
// The double nearest ln(1/2).
constexpr double lnhalf = -0.6931471805599453;
// The double nearest √(π/2) = 1/√(2/π).
constexpr double sqrthalfpi = 1.2533141373155003;

// The initial approximation in the central range and in the upper tail (the lower tail is
// its negation), written once for a double or a vector of doubles.
template <class V>
NUMPLUG_INLINE V centralstart(V u) {
  const V s = u * u;
  return u * numplug::poly(centralnum, s) / numplug::unitpoly(centralden, s);
}
template <class V>
NUMPLUG_INLINE V tailstart(V t) {
  return numplug::poly(tailnum, t) / numplug::unitpoly(tailden, t);
}

// quanterf's value in each lane from its range's quotient q (and r = 1/(y·y) for the tail).
template <int W>
NUMPLUG_INLINE vec<W> erffinish(vec<W> x, vec<W> ex, vec<W> y, vec<W> r, vec<W> q, bool anytail) {
  typedef numplug::lanemask<W> M;
  const auto neg = M::lt(x, 0.0);
  const auto issmall = M::ngt(y, erfsmallmax);
  const auto issat = M::ge(y, quantsatmin);
  const auto istail = M::butnot(M::gt(y, quantmidmax), issat);
  vec<W> w = ex * q;
  if (anytail) w = M::pick(istail, ex * (numplug::erftables::rsqrtpi - r * q) / y, w);
  vec<W> e = M::pick(neg, (w - 0.5) - 0.5, (0.5 - w) + 0.5);
  e = M::pick(issat, M::pick(neg, -1.0 - vec<W>{}, 1.0 - vec<W>{}), e);
  return M::pick(issmall, x * q, e);
}

// quanterf's value for K vectors x[0..K−1] from ex = exp(−x·x), the same bits as the
// exp(−y·y) that erfcmid and erfctail take, since y·y is x·x whatever the sign of x. Lane by
// lane, each lane takes the range it falls in; at W = K = 1 this is quanterf itself. The
// kernel takes stepvecs vectors at a time, their Horner steps side by side.
template <int W, int K>
NUMPLUG_INLINE void erfshared(const vec<W>* x, const vec<W>* ex, vec<W>* e) {
  typedef numplug::lanemask<W> M;
  typedef numplug::lanes<W, W * K> group;
  group y;
  typename M::type small[K], tail[K];
  bool anysmall = false, anytail = false;
  for (int k = 0; k < K; ++k) {
    y.e[k] = M::pick(M::lt(x[k], 0.0), -x[k], x[k]);
    small[k] = M::ngt(y.e[k], erfsmallmax);
    tail[k] = M::butnot(M::gt(y.e[k], quantmidmax), M::ge(y.e[k], quantsatmin));
    anysmall |= M::any(small[k]);
    anytail |= M::any(tail[k]);
  }
  // The middle range is common on most data and always evaluated, the small range and the
  // tail only where a lane is in them (in the tails of the distribution no lane is small):
  // each lane's numerator and denominator by its range, then one division for all.
  group num, den;
  numplug::erfcmidterms(y, &num, &den);
  if (anysmall) {
    group sn, sd;
    numplug::erfsmallterms(y * y, &sn, &sd);
    for (int k = 0; k < K; ++k) {
      num.e[k] = M::pick(small[k], sn.e[k], num.e[k]);
      den.e[k] = M::pick(small[k], sd.e[k], den.e[k]);
    }
  }
  group r = numplug::splat<W, W * K>(0.0);
  if (anytail) {
    group tn, td;
    r = numplug::splat<W, W * K>(1.0) / (y * y);
    numplug::erfctailterms(r, &tn, &td);
    for (int k = 0; k < K; ++k) {
      num.e[k] = M::pick(tail[k], tn.e[k], num.e[k]);
      den.e[k] = M::pick(tail[k], td.e[k], den.e[k]);
    }
  }
  for (int k = 0; k < K; ++k) e[k] = erffinish<W>(x[k], ex[k], y.e[k], r.e[k], num.e[k] / den.e[k], anytail);
}

// quanterf(x) from ex = exp(−x·x), which the Newton step shares.
inline double erfwithexp(double x, double ex) {
  double e;
  erfshared<1, 1>(&x, &ex, &e);
  return e;
}

// e[k] = exp(e[k]) and e[k] = −log(e[k]) for k < n, the C library's functions in plain loops.
// Kept out of line (and out of the wide forms' targets): inside a kernel every call would
// have to save and reload the kernel's live registers and constants and clear the upper
// halves of its vectors; here the loop carries nothing but its pointer and count.
NUMPLUG_NOINLINE void expinplace(double* e, std::ptrdiff_t n) {
  for (std::ptrdiff_t k = 0; k < n; ++k) e[k] = std::exp(e[k]);
}
NUMPLUG_NOINLINE void neglogsinplace(double* e, std::ptrdiff_t n) {
  for (std::ptrdiff_t k = 0; k < n; ++k) e[k] = -std::log(e[k]);
}

// Probabilities are taken a block at a time. Within a block every step runs over all its
// elements in vector lanes; the C library's log is called in a plain loop for the elements
// in the tails only, and its exp once per element and Newton step, that one value serving
// both the derivative and the error function. Elements whose 2p − 1 is ±1, outside (−1, 1)
// or NaN are rare and go through quantile, each alone.
constexpr std::ptrdiff_t quantblocklen = 256;
// The vectors a Newton step takes together, each Horner step and division for all of them
// side by side: the chain of one vector (its polynomials, then two divisions) is long, and
// independent chains in one instruction stream overlap.
constexpr int stepvecs = 4;

struct quantblock {
  alignas(64) double u[quantblocklen];
  alignas(64) double x[quantblocklen];
  alignas(64) double e[quantblocklen + 8];  // exp(−x·x), or the logarithms of the tails
  alignas(64) double t[quantblocklen + 8];  // the tails' starts, in the order of tailat
  alignas(64) double other[quantblocklen];  // the special values' probabilities
  std::int32_t tailat[quantblocklen];       // positions in the tails
  std::int32_t otherat[quantblocklen];      // positions of the special values
  std::uint8_t tailin[quantblocklen / 8];   // at 8 lanes: each vector's lanes in the tails
};

#if NUMPLUG_LANEPACK
constexpr int packedwidth = 8;  // the width whose tails are packed by compress and expand

// At 8 lanes the tails are packed and unpacked by AVX-512's compress and expand instead of
// the scalar loops of the other widths (Clang, which takes the generic 8-lane masks of
// lanes.h, takes those loops): the logarithms' arguments of the vector at k are packed as
// the first pass forms them, and the tails' starts are put back in place, negated in the
// lower tail, over the whole block.
NUMPLUG_TARGET("avx512f")
inline void packtails(quantblock& b, std::ptrdiff_t k, vec<8> u, vec<8> arg, std::ptrdiff_t* ntail) {
  typedef numplug::lanemask<8> M;
  const packmask regular = M::lt(numplug::absvec<8>(u), 1.0);
  const packmask outer = M::either(M::gt(u, centralmax), M::lt(u, -centralmax));
  const packmask tails = M::both(regular, outer);
  b.tailin[k / 8] = tails;
  *ntail += packlanes(b.e + *ntail, tails, arg);
}
NUMPLUG_TARGET("avx512f") inline void placetails(quantblock& b, std::ptrdiff_t mw) {
  typedef numplug::lanemask<8> M;
  std::ptrdiff_t at = 0;
  for (std::ptrdiff_t k = 0; k < mw; k += 8) {
    const packmask in = b.tailin[k / 8];
    const vec<8> t = unpacklanes(vec<8>{}, in, b.t + at);
    const packmask upper = M::gt(numplug::loadvec<8>(b.u + k), centralmax);
    const vec<8> start = M::pick(upper, t, -t);
    numplug::storevec<8>(b.x + k, M::pick(in, start, numplug::loadvec<8>(b.x + k)));
    at += lanecount(in);
  }
}
#else
constexpr int packedwidth = 0;  // none
#endif

// quantval(p) with the host's infinity and NaN as inf and nan, which the kernel's entry
// functions take from the host once per call.
double quantile(double p, double inf, double nan);

template <int W>
NUMPLUG_INLINE void quantwide(const double* p, double* q, std::size_t n, double inf, double nan) {
  typedef numplug::lanemask<W> M;
  quantblock b;
  for (std::size_t k0 = 0; k0 < n; k0 += quantblocklen) {
    const std::ptrdiff_t m = n - k0 < std::size_t(quantblocklen) ? std::ptrdiff_t(n - k0) : quantblocklen;
    // Whole groups of stepvecs vectors (the Newton steps take them together); the lanes
    // past m hold 0.5.
    const std::ptrdiff_t mw = (m + stepvecs * W - 1) / (stepvecs * W) * (stepvecs * W);
    const double* src = p + k0;
    double* y = q + k0;
    for (std::ptrdiff_t k = 0; k < mw; ++k) b.u[k] = k < m ? src[k] : 0.5;

    // u = 2p − 1, the central start for every element and the logarithm's argument for the
    // tails. A special value's lanes carry u = 0 and x = 0 through the steps.
    std::ptrdiff_t ntail = 0, nother = 0;
    for (std::ptrdiff_t k = 0; k < mw; k += W) {
      const vec<W> pv = numplug::loadvec<W>(b.u + k);
      const vec<W> u = pv * 2.0 + (-1.0);
      const auto regular = M::lt(numplug::absvec<W>(u), 1.0);
      const auto upper = M::gt(u, centralmax);
      const vec<W> x = centralstart(u);
      const vec<W> arg = M::pick(upper, (1.0 - u) * 0.5, (1.0 + u) * 0.5);
#if NUMPLUG_LANEPACK
      if constexpr (W == 8) {
        packtails(b, k, u, arg, &ntail);
        if (M::any(static_cast<typename M::type>(~regular))) {  // rare: a special value
          for (std::ptrdiff_t l = 0; l < W && k + l < m; ++l) {
            b.otherat[nother] = static_cast<std::int32_t>(k + l);
            b.other[nother] = src[k + l];
            nother += !(std::fabs(u[l]) < 1.0);
          }
        }
      } else {
        numplug::storevec<W>(b.e + k, arg);
      }
#else
      numplug::storevec<W>(b.e + k, arg);
#endif
      numplug::storevec<W>(b.u + k, M::pick(regular, u, 0.0 - vec<W>{}));
      numplug::storevec<W>(b.x + k, M::pick(regular, x, 0.0 - vec<W>{}));
    }
    for (std::ptrdiff_t k = 0; k < m && W != packedwidth; ++k) {
      const double u = src[k] * 2.0 + (-1.0);
      // Bitwise, not short-circuit, operators: no branch on data that mixes the ranges.
      const bool regular = std::fabs(u) < 1.0;
      const bool special = !regular;
      const bool tails = regular & ((u > centralmax) | (u < -centralmax));
      b.tailat[ntail] = static_cast<std::int32_t>(k);
      b.e[ntail] = b.e[k];
      ntail += tails;
      b.otherat[nother] = static_cast<std::int32_t>(k);
      b.other[nother] = src[k];
      nother += special;
    }
    // The tails: one logarithm each, then t and the start in lanes over the dense run (its
    // last vector may read past the run, into values it never uses).
    neglogsinplace(b.e, ntail);
    for (std::ptrdiff_t j = 0; j < ntail; j += W) {
      const vec<W> t = numplug::sqrtvec<W>(numplug::loadvec<W>(b.e + j));
      numplug::storevec<W>(b.t + j, tailstart(t));
    }
#if NUMPLUG_LANEPACK
    if constexpr (W == 8) {
      placetails(b, mw);
    } else
#endif
    {
      for (std::ptrdiff_t j = 0; j < ntail; ++j) {
        const std::ptrdiff_t k = b.tailat[j];
        b.x[k] = b.u[k] > centralmax ? b.t[j] : -b.t[j];
      }
    }

    // Exactly two Newton steps on erf(x) = u.
    for (int step = 0; step < 2; ++step) {
      for (std::ptrdiff_t k = 0; k < mw; k += W) {
        const vec<W> x = numplug::loadvec<W>(b.x + k);
        numplug::storevec<W>(b.e + k, -(x * x));
      }
      expinplace(b.e, m);
      for (std::ptrdiff_t k = 0; k < mw; k += stepvecs * W) {
        vec<W> x[stepvecs], ex[stepvecs], e[stepvecs];
        for (int h = 0; h < stepvecs; ++h) {
          x[h] = numplug::loadvec<W>(b.x + k + h * W);
          ex[h] = numplug::loadvec<W>(b.e + k + h * W);
        }
        erfshared<W, stepvecs>(x, ex, e);
        for (int h = 0; h < stepvecs; ++h) {
          const vec<W> g = tworsqrtpi16digits * ex[h];
          numplug::storevec<W>(b.x + k + h * W, x[h] - (e[h] - numplug::loadvec<W>(b.u + k + h * W)) / g);
        }
      }
    }

    for (std::ptrdiff_t k = 0; k < m; ++k) y[k] = b.x[k] * sqrt2to16digits;
    for (std::ptrdiff_t j = 0; j < nother; ++j) {
      const std::ptrdiff_t k = b.otherat[j];
      y[k] = quantile(b.other[j], inf, nan);
    }
  }
}

// The forms by width (lanewidth.h): element by element, or in vectors of W lanes (at 8,
// masks in the mask registers, lanes.h).
struct quantforms {
  template <int W>
  static NUMPLUG_INLINE void run(const double* p, double* y, std::size_t n, double inf, double nan) {
    if constexpr (W == 1) {
      for (std::size_t k = 0; k < n; ++k) y[k] = quantile(p[k], inf, nan);
    } else {
      quantwide<W>(p, y, n, inf, nan);
    }
  }
};

}  // namespace

double quanterf(double x) { return erfwithexp(x, std::exp(-(x * x))); }

double quanttiny(double p) {
  // With y = −x/√2, Φ(x) = exp(−x·x/2) · T(y)/2 where T(y) = exp(y·y)·erfc(y), so
  // ln Φ(x) = ln(1/2) − x·x/2 + ln T(y), and its derivative φ(x)/Φ(x) is √(2/π)/T(y). Working
  // with logarithms keeps full precision where Φ(x) is subnormal. ln Φ is concave, so from
  // the start below the root the steps rise monotonically towards it: y stays above 5.8, in
  // erfctail's range. From −√(−2 ln p) the fourth step lands within rounding of the root
  // even at p = 2^−55, the farthest start (its correction there is 6e-14 relative); the
  // fifth is margin.
  const double lnp = std::log(p);
  double x = -std::sqrt(-2.0 * lnp);
  for (int k = 0; k < 5; ++k) {
    const double t = erfcxtail(x * -rsqrt2);
    const double d = (lnhalf - 0.5 * (x * x) + std::log(t)) - lnp;
    x = x - d * t * sqrthalfpi;
  }
  return x;
}

namespace {

double quantile(double p, double inf, double nan) {
  const double u = p * 2.0 + (-1.0);
  const double a = std::fabs(u);

  if (!(a < 1.0)) {
    if (a == 1.0) {
      if (u > 0.0) return inf;
      // u = −1: from p = 0 (and −0); from a positive p below the resolution of 2p − 1 near
      // −1, whose quantile is finite; or from a negative p down to −2^−54, which is outside
      // [0, 1] like every other negative p and gives NaN, not the quantile of 0.
      if (p > 0.0) return quanttiny(p);
      return p == 0.0 ? -inf : nan;
    }
    return nan;  // p outside [0, 1], or NaN
  }

  double x;
  if (u > centralmax) {
    x = tailstart(std::sqrt(-std::log((1.0 - u) * 0.5)));
  } else if (u < -centralmax) {
    x = -tailstart(std::sqrt(-std::log((1.0 + u) * 0.5)));
  } else {
    x = centralstart(u);
  }

  // Exactly two Newton steps on erf(x) = u.
  for (int k = 0; k < 2; ++k) {
    const double ex = std::exp(-(x * x));
    const double g = tworsqrtpi16digits * ex;
    const double e = erfwithexp(x, ex);
    x = x - (e - u) / g;
  }
  return x * sqrt2to16digits;
}

}  // namespace

double quantval(double p) { return quantile(p, mxGetInf(), mxGetNaN()); }

void quantevalwith(int width, const double* p, double* y, std::size_t n) {
  numplug::lanedispatch<quantforms>(width, p, y, n, mxGetInf(), mxGetNaN());
}

void quanteval(const double* p, double* y, std::size_t n) { quantevalwith(0, p, y, n); }

}  // namespace numplug
