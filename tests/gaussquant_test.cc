// The element function of gaussquant and its error function: the range chosen on each side of
// every boundary, special values, oddness, the documented results to the bit, accuracy against
// quantiles found with the C library's long double erfc, and the finite quantiles of the
// positive p for which 2p − 1 rounds to −1.
#include <cmath>
#include <limits>

#include "host/kernelhost.h"  // mxGetInf, mxGetNaN
#include "shared/erfapprox.h"
#include "plugins/gaussquant/quanteval.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using tu::inf;
using tu::nan;
const double tiny = std::ldexp(1.0, -55);  // the largest p for which 2p − 1 rounds to −1

double q(double p) { return quantval(p); }
double u(double p) { return p * 2.0 + (-1.0); }
double up(double x) { return std::nextafter(x, inf); }
double down(double x) { return std::nextafter(x, -inf); }

TEST(GaussQuantErf, EachBoundaryBelongsToTheDocumentedRange) {
  enum Which { Small, Mid, Tail, Saturated };
  auto inrange = [](Which w, double x) {
    const double y = std::fabs(x);
    const double c = w == Mid ? erfcmid(y) : w == Tail ? erfctail(y) : 0.0;
    if (w == Small) return erfsmall(x);
    if (w == Saturated) return x < 0.0 ? -1.0 : 1.0;
    return x < 0.0 ? (c - 0.5) - 0.5 : (0.5 - c) + 0.5;
  };
  struct Row {
    double x;
    Which w;
  } rows[] = {
      {down(erfsmallmax), Small}, {erfsmallmax, Small},     {up(erfsmallmax), Mid},
      {down(quantmidmax), Mid},   {quantmidmax, Mid},       {up(quantmidmax), Tail},
      {down(quantsatmin), Tail},  {quantsatmin, Saturated}, {up(quantsatmin), Saturated},
  };
  for (const Row& r : rows) {
    for (double x : {r.x, -r.x}) {
      EXPECT_TRUE(tu::sameBits({quanterf(x)}, {inrange(r.w, x)})) << "x = " << x << ", range " << r.w;
      EXPECT_TRUE(tu::sameBits({quanterf(-x)}, {-quanterf(x)})) << "x = " << x;
    }
  }
  EXPECT_TRUE(
      tu::sameBits({quanterf(0.0), quanterf(-0.0), quanterf(inf), quanterf(-inf)}, {0.0, -0.0, 1.0, -1.0}));
  for (int k = -4000; k <= 4000; ++k) {
    const double x = k / 400.0;
    ASSERT_LE(std::fabs(quanterf(x) - std::erf(static_cast<long double>(x))), 2.3e-16) << "x = " << x;
  }
}

TEST(GaussQuant, SpecialValuesGiveTheirLimitsOrNaN) {
  const double m = std::numeric_limits<double>::denorm_min();
  EXPECT_TRUE(tu::sameBits({q(0.0), q(-0.0), q(1.0), q(0.5)}, {-inf, -inf, inf, 0.0}));
  for (double p : {2.0, -1.0, up(1.0), down(-0x1p-54), inf, -inf, nan}) EXPECT_TRUE(std::isnan(q(p))) << p;
  // Negative p down to −2^−54 make 2p − 1 round to −1, as p = 0 does; they are still
  // outside [0, 1] and give NaN.
  for (double p : {-m, -1e-20, -0x1p-54}) EXPECT_TRUE(std::isnan(q(p))) << p;
  // The host's values are the ones stored.
  EXPECT_TRUE(tu::sameBits({q(0.0), q(1.0), q(3.0)}, {-mxGetInf(), mxGetInf(), mxGetNaN()}));
}

// Documented results to the last bit, worked through in the documented order by a separate
// transcription of the algorithm (Python floats, the same C library's exp, log and sqrt).
// Just above 2^−55 the result depends on p only through 2p − 1.
TEST(GaussQuant, DocumentedResultsToTheBit) {
  struct Row {
    double p, y;
  } rows[] = {
      {up(tiny), -8.292875543361681},    {0x1p-54, -8.292875543361681},
      {1e-16, -8.210026891227178},       {1e-10, -6.361340883946548},
      {1e-06, -4.7534243088274755},      {0.025, -1.9599639845400538},
      {0.15, -1.0364333894937894},       {0.3, -0.5244005127080407},
      {0.85, 1.0364333894937894},        {0.975, 1.9599639845400538},
      {0.9999999999, 6.361340883946548}, {0.9999999999999999, 8.210026891227178},
  };
  for (const Row& r : rows) EXPECT_TRUE(tu::sameBits({q(r.p)}, {r.y})) << "p = " << r.p;
  ASSERT_EQ(u(up(tiny)), u(0x1p-54));
  for (double p : {up(up(tiny)), 1.4 * 0x1p-54, down(3 * tiny)}) {
    ASSERT_EQ(u(p), u(0x1p-54)) << p;
    EXPECT_TRUE(tu::sameBits({q(p)}, {q(0x1p-54)})) << "p = " << p;
  }
}

// Exactly odd in u: p = (1 + k/1024)/2 and 1 − p give u = ±k/1024 exactly, across the central
// range (u = ±0.7 exactly at k = 716.8 is not among them; 0.85 and 0.15 give it) and the tails.
TEST(GaussQuant, ExactlyOddInU) {
  ASSERT_EQ(u(0.85), 0.7);
  ASSERT_EQ(u(0.15), -0.7);
  EXPECT_TRUE(tu::sameBits({q(0.15)}, {-q(0.85)}));
  for (int k = 1; k < 1024; ++k) {
    const double p = (1024.0 + k) / 2048.0, pm = (1024.0 - k) / 2048.0;
    ASSERT_EQ(u(pm), -u(p));
    ASSERT_TRUE(tu::sameBits({q(pm)}, {-q(p)})) << "k = " << k;
  }
}

// The quantile of p, found independently: Newton steps on ln Φ(x) = ln p in long double, with
// Φ(x) = erfc(−x/√2)/2 from the C library, for p ≤ 1/2 (and 1 − p for p > 1/2).
long double truth(double p) {
  const bool upper = p > 0.5;
  const long double pl = upper ? 1.0L - p : p;
  const long double lnp = std::log(pl);
  long double x = pl < 0.3L ? -std::sqrt(-2.0L * lnp) : (pl - 0.5L) * 2.5066282746310002L;
  for (int k = 0; k < 60; ++k) {
    const long double c = 0.5L * std::erfc(-x / std::sqrt(2.0L));
    const long double d = std::exp(-0.5L * x * x) / 2.5066282746310005024L;
    const long double step = (std::log(c) - lnp) * c / d;
    x -= step;
    if (std::fabs(step) <= 1e-19L * std::fabs(x)) break;
  }
  return upper ? -x : x;
}

TEST(GaussQuant, AccurateWithinTheDocumentedBounds) {
  struct Band {
    double lo, hi;  // p, spaced evenly in log10(p) (or in log10(1 − p) for the upper half)
    bool upper;
    double tol;  // relative
  } bands[] = {
      {0.01, 0.5, false, 2e-15}, {0.01, 0.5, true, 2e-15},   {1e-6, 0.01, false, 5e-12},
      {1e-6, 0.01, true, 5e-12}, {1e-10, 1e-6, false, 3e-8}, {1e-10, 1e-6, true, 2e-8},
  };
  for (const Band& b : bands) {
    const int n = 4000;
    for (int k = 0; k <= n; ++k) {
      const double t = std::log10(b.lo) + (std::log10(b.hi) - std::log10(b.lo)) * k / n;
      const double p = b.upper ? 1.0 - std::pow(10.0, t) : std::pow(10.0, t);
      if (p == 0.5) continue;
      const long double want = truth(p);
      ASSERT_LE(std::fabs((q(p) - want) / want), b.tol) << "p = " << p;
    }
  }
}

// Positive p at or below 2^−55, where 2p − 1 is −1, are computed from p itself, to the
// smallest subnormal; the result is monotone and meets the documented results above.
TEST(GaussQuant, TinyProbabilitiesGiveTheirFiniteQuantile) {
  ASSERT_EQ(u(tiny), -1.0);
  ASSERT_GT(u(up(tiny)), -1.0);
  const double m = std::numeric_limits<double>::denorm_min();
  const double rows[] = {m,     2 * m,      3 * m, std::numeric_limits<double>::min(), 1e-300, 1e-100,
                         1e-20, down(tiny), tiny};
  for (double p : rows) {
    const long double want = truth(p);
    EXPECT_LE(std::fabs((q(p) - want) / want), 2e-15) << "p = " << p;
  }
  EXPECT_NEAR(q(m), -38.46740561714434625, 1e-13);
  EXPECT_NEAR(q(1e-20), -9.262340089798407580, 1e-14);
  double last = -inf;
  for (int k = -1074; k <= -55; ++k) {
    const double y = q(std::ldexp(1.0, k));
    ASSERT_GT(y, last) << "p = 2^" << k;
    last = y;
  }
  EXPECT_LT(q(tiny), q(up(tiny)));
}

}  // namespace
