#include "quanteval.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "erfapprox.h"
#include "lanes.h"
#include "lanewidth.h"

namespace {

using numplug::vec;
using numplug::two;

// Initial approximation of erfinv(u). Central range |u| ≤ 0.7, in s = u·u:
//   u · (α0 + α1·s + α2·s² + α3·s³) / (1 + β0·s + β1·s² + β2·s³ + β3·s⁴).
constexpr std::array<double, 4> centralnum = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
constexpr std::array<double, 4> centralden = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
// Tails |u| > 0.7, in t = √(−ln((1 − |u|)/2)), with the sign of u:
//   (γ0 + γ1·t + γ2·t² + γ3·t³) / (1 + δ0·t + δ1·t²).
constexpr std::array<double, 4> tailnum = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
constexpr std::array<double, 2> tailden = {3.5438892, 1.6370678};

// The boundary between the central range and the tails, on |u|, the central range
// including it.
constexpr double centralmax = 0.7;
// 2/√π to 16 significant digits, the derivative factor of erf in the Newton steps. It is
// deliberately not the double nearest 2/√π (1.1283791670955126): the steps use this value.
constexpr double twosqrtpi = 1.128379167095513;
// √2 to 16 significant digits, the final scale from erfinv to the quantile. It is
// deliberately not the double nearest √2 (1.4142135623730951): the result uses this value.
constexpr double sqrt2 = 1.414213562373095;
// The double nearest 1/√2, for the argument of erfc in quanttiny.
constexpr double rsqrt2 = 0.7071067811865476;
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
  const auto neg = x < 0.0;
  const auto issmall = !(y > erfsmallmax);
  const auto issat = y >= quantsatmin;
  const auto istail = (y > quantmidmax) & ~issat;
  vec<W> w = ex * q;
  if (anytail) w = istail ? ex * (numplug::erftables::rsqrtpi - r * q) / y : w;
  vec<W> e = neg ? (w - 0.5) - 0.5 : (0.5 - w) + 0.5;
  e = issat ? (neg ? -1.0 - vec<W>{} : 1.0 - vec<W>{}) : e;
  return issmall ? x * q : e;
}

// quanterf's value from ex = exp(−x·x), the same bits as the exp(−y·y) that erfcmid and
// erfctail take, since y·y is x·x whatever the sign of x. Lane by lane, each lane takes the
// range it falls in. Two vectors at a time (x0, x1), their Horner steps side by side.
template <int W>
NUMPLUG_INLINE void erfshared(vec<W> x0, vec<W> ex0, vec<W> x1, vec<W> ex1, vec<W>* e0, vec<W>* e1) {
  const vec<W> y0 = x0 < 0.0 ? -x0 : x0, y1 = x1 < 0.0 ? -x1 : x1;
  const auto small0 = !(y0 > erfsmallmax), small1 = !(y1 > erfsmallmax);
  const auto tail0 = (y0 > quantmidmax) & ~(y0 >= quantsatmin);
  const auto tail1 = (y1 > quantmidmax) & ~(y1 >= quantsatmin);
  // The small and middle ranges are both common on most data and are always evaluated,
  // the tail only where a lane is in it: each lane's numerator and denominator by its range,
  // then one division for all.
  const two<W> y{y0, y1};
  two<W> num, den, sn, sd;
  numplug::erfcmidterms(y, &num, &den);
  numplug::erfsmallterms(y * y, &sn, &sd);
  num = two<W>{small0 ? sn.a : num.a, small1 ? sn.b : num.b};
  den = two<W>{small0 ? sd.a : den.a, small1 ? sd.b : den.b};
  const bool anytail = numplug::lanemask<W>::any(tail0 | tail1);
  two<W> r{0.0 - vec<W>{}, 0.0 - vec<W>{}};
  if (anytail) {
    two<W> tn, td;
    r = two<W>{1.0 / (y0 * y0), 1.0 / (y1 * y1)};
    numplug::erfctailterms(r, &tn, &td);
    num = two<W>{tail0 ? tn.a : num.a, tail1 ? tn.b : num.b};
    den = two<W>{tail0 ? td.a : den.a, tail1 ? td.b : den.b};
  }
  *e0 = erffinish<W>(x0, ex0, y0, r.a, num.a / den.a, anytail);
  *e1 = erffinish<W>(x1, ex1, y1, r.b, num.b / den.b, anytail);
}

// Probabilities are taken a block at a time. Within a block every step runs over all its
// elements in vector lanes; the C library's log is called in a plain loop for the elements
// in the tails only, and its exp once per element and Newton step, that one value serving
// both the derivative and the error function. Elements whose 2p − 1 is ±1, outside (−1, 1)
// or NaN are rare and go through quantval, each alone.
constexpr std::ptrdiff_t block = 128;

struct quantblock {
  alignas(64) double u[block];
  alignas(64) double x[block];
  alignas(64) double e[block];   // exp(−x·x), or the logarithms of the tails
  alignas(64) double t[block];   // the tails' starts, in the order of tailat
  alignas(64) double other[block];  // the special values' probabilities
  std::int32_t tailat[block];    // positions in the tails
  std::int32_t otherat[block];   // positions of the special values
};

template <int W>
NUMPLUG_INLINE void quantwide(double* p, std::size_t n, double inf, double nan) {
  quantblock b;
  for (std::size_t k0 = 0; k0 < n; k0 += block) {
    const std::ptrdiff_t m = n - k0 < std::size_t(block) ? std::ptrdiff_t(n - k0) : block;
    // Whole pairs of vectors (the Newton steps take two at a time); the lanes past m hold 0.5.
    const std::ptrdiff_t mw = (m + 2 * W - 1) / (2 * W) * (2 * W);
    double* y = p + k0;
    for (std::ptrdiff_t k = 0; k < mw; ++k) b.u[k] = k < m ? y[k] : 0.5;

    // u = 2p − 1, the central start for every element and the logarithm's argument for the
    // tails. A special value's lanes carry u = 0 and x = 0 through the steps.
    std::ptrdiff_t ntail = 0, nother = 0;
    for (std::ptrdiff_t k = 0; k < mw; k += W) {
      const vec<W> pv = numplug::loadvec<W>(b.u + k);
      const vec<W> u = pv * 2.0 + (-1.0);
      const auto special = !(numplug::absvec<W>(u) < 1.0);
      const auto upper = u > centralmax;
      const vec<W> x = centralstart(u);
      numplug::storevec<W>(b.e + k, upper ? (1.0 - u) * 0.5 : (1.0 + u) * 0.5);
      numplug::storevec<W>(b.u + k, special ? 0.0 - vec<W>{} : u);
      numplug::storevec<W>(b.x + k, special ? 0.0 - vec<W>{} : x);
    }
    for (std::ptrdiff_t k = 0; k < m; ++k) {
      const double u = y[k] * 2.0 + (-1.0);
      // Bitwise, not short-circuit, operators: no branch on data that mixes the ranges.
      const bool regular = std::fabs(u) < 1.0;
      const bool special = !regular;
      const bool tails = regular & ((u > centralmax) | (u < -centralmax));
      b.tailat[ntail] = static_cast<std::int32_t>(k);
      b.e[ntail] = b.e[k];
      ntail += tails;
      b.otherat[nother] = static_cast<std::int32_t>(k);
      b.other[nother] = y[k];
      nother += special;
    }
    // The tails: one logarithm each, then t and the start in lanes over the dense run (its
    // last vector may read past the run, into values it never uses).
    for (std::ptrdiff_t j = 0; j < ntail; ++j) b.e[j] = -std::log(b.e[j]);
    for (std::ptrdiff_t j = 0; j < ntail; j += W) {
      const vec<W> t = numplug::sqrtvec<W>(numplug::loadvec<W>(b.e + j));
      numplug::storevec<W>(b.t + j, tailstart(t));
    }
    for (std::ptrdiff_t j = 0; j < ntail; ++j) {
      const std::ptrdiff_t k = b.tailat[j];
      b.x[k] = b.u[k] > centralmax ? b.t[j] : -b.t[j];
    }

    // Exactly two Newton steps on erf(x) = u.
    for (int step = 0; step < 2; ++step) {
      for (std::ptrdiff_t k = 0; k < mw; k += W) {
        const vec<W> x = numplug::loadvec<W>(b.x + k);
        numplug::storevec<W>(b.e + k, -(x * x));
      }
      for (std::ptrdiff_t k = 0; k < m; ++k) b.e[k] = std::exp(b.e[k]);
      for (std::ptrdiff_t k = 0; k < mw; k += 2 * W) {
        const vec<W> x0 = numplug::loadvec<W>(b.x + k), x1 = numplug::loadvec<W>(b.x + k + W);
        const vec<W> ex0 = numplug::loadvec<W>(b.e + k), ex1 = numplug::loadvec<W>(b.e + k + W);
        vec<W> e0, e1;
        erfshared<W>(x0, ex0, x1, ex1, &e0, &e1);
        const vec<W> g0 = twosqrtpi * ex0, g1 = twosqrtpi * ex1;
        numplug::storevec<W>(b.x + k, x0 - (e0 - numplug::loadvec<W>(b.u + k)) / g0);
        numplug::storevec<W>(b.x + k + W, x1 - (e1 - numplug::loadvec<W>(b.u + k + W)) / g1);
      }
    }

    for (std::ptrdiff_t k = 0; k < m; ++k) y[k] = b.x[k] * sqrt2;
    for (std::ptrdiff_t j = 0; j < nother; ++j) {
      const std::ptrdiff_t k = b.otherat[j];
      y[k] = quantval(b.other[j], inf, nan);
    }
  }
}

// The forms by width (lanewidth.h): element by element, or in vectors of W lanes, at most
// 4 (as for gaussprob, the 8-lane form takes its comparisons in scalar code and loses; the
// width-8 form runs the 4-lane one).
struct quantforms {
  template <int W>
  static NUMPLUG_INLINE void run(double* y, std::size_t n, double inf, double nan) {
    if constexpr (W == 1) {
      for (std::size_t k = 0; k < n; ++k) y[k] = quantval(y[k], inf, nan);
    } else {
      quantwide<(W < 4 ? W : 4)>(y, n, inf, nan);
    }
  }
};

}  // namespace

double quanterf(double x) {
  const bool neg = x < 0.0;
  const double y = neg ? -x : x;
  if (!(y > erfsmallmax)) return erfsmall(x);
  double w;
  if (!(y > quantmidmax)) {
    w = erfcmid(y);
  } else {
    if (y >= quantsatmin) return neg ? -1.0 : 1.0;
    w = erfctail(y);
  }
  return neg ? (w - 0.5) - 0.5 : (0.5 - w) + 0.5;
}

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

double quantval(double p, double inf, double nan) {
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
    const double g = twosqrtpi * std::exp(-(x * x));
    const double e = quanterf(x);
    x = x - (e - u) / g;
  }
  return x * sqrt2;
}

void quantevalwith(int width, double* y, std::size_t n, double inf, double nan) {
  numplug::lanedispatch<quantforms>(width, y, n, inf, nan);
}

void quanteval(double* y, std::size_t n, double inf, double nan) { quantevalwith(0, y, n, inf, nan); }
