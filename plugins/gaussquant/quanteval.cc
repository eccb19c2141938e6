#include "quanteval.h"

#include <array>
#include <cmath>

#include "erfapprox.h"

namespace {

// Initial approximation of erfinv(u). Central range |u| ≤ 0.7, in s = u·u:
//   u · (α0 + α1·s + α2·s² + α3·s³) / (1 + β0·s + β1·s² + β2·s³ + β3·s⁴).
constexpr std::array<double, 4> centralnum = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
constexpr std::array<double, 4> centralden = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
// Tails |u| > 0.7, in t = √(−ln((1 − |u|)/2)), with the sign of u:
//   (γ0 + γ1·t + γ2·t² + γ3·t³) / (1 + δ0·t + δ1·t²).
constexpr std::array<double, 4> tailnum = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
constexpr std::array<double, 2> tailden = {3.5438892, 1.6370678};

constexpr double centralmax = 0.7;
constexpr double twosqrtpi = 1.128379167095513;  // 2/√π, the derivative factor of erf
constexpr double sqrt2 = 1.414213562373095;      // the final scale

double tailstart(double t) {
  const double g = ((tailnum[3] * t + tailnum[2]) * t + tailnum[1]) * t + tailnum[0];
  const double h = (tailden[1] * t + tailden[0]) * t + 1.0;
  return g / h;
}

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
    const double t = erfcxtail(x * -0.7071067811865476);
    const double d = (-0.6931471805599453 - 0.5 * (x * x) + std::log(t)) - lnp;
    x = x - d * t * 1.2533141373155003;  // √(π/2) = 1/√(2/π)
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
    const double t = std::sqrt(-std::log((1.0 - u) * 0.5));
    x = tailstart(t);
  } else if (u < -centralmax) {
    const double t = std::sqrt(-std::log((1.0 + u) * 0.5));
    x = -tailstart(t);
  } else {
    const double s = u * u;
    x = u * (((centralnum[3] * s + centralnum[2]) * s + centralnum[1]) * s + centralnum[0]) /
        ((((centralden[3] * s + centralden[2]) * s + centralden[1]) * s + centralden[0]) * s + 1.0);
  }

  // Exactly two Newton steps on erf(x) = u.
  for (int k = 0; k < 2; ++k) {
    const double g = twosqrtpi * std::exp(-(x * x));
    const double e = quanterf(x);
    x = x - (e - u) / g;
  }
  return x * sqrt2;
}

void quanteval(double* y, std::size_t n, double inf, double nan) {
  for (std::size_t k = 0; k < n; ++k) y[k] = quantval(y[k], inf, nan);
}
