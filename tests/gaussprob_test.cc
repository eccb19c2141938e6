// The element function of gaussprob: the range chosen on each side of every boundary, the
// special values, and the lower tail in relative terms against the C library's long double
// erfc down to the saturation point.
#include <cmath>
#include <cstring>
#include <random>

#include "plugins/gaussprob/phieval.h"
#include "shared/erfapprox.h"
#include "tests/oracles.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using tu::inf;
using tu::nan;

enum Which { Small, Mid, Tail, Saturated };

// The documented result of each range for x, with y = |x|/√2 as the function forms it.
double inrange(Which w, double x) {
  const bool neg = x < 0.0;
  const double y = neg ? x * -rsqrt2 : x * rsqrt2;
  switch (w) {
    case Small: return neg ? 0.5 * (1.0 - erfsmall(y)) : 0.5 * (1.0 + erfsmall(y));
    case Mid: return neg ? 0.5 * erfcmid(y) : 1.0 - 0.5 * erfcmid(y);
    case Tail: return neg ? 0.5 * erfctail(y) : 1.0 - 0.5 * erfctail(y);
    default: return neg ? 0.0 : 1.0;
  }
}

// x > 0 for which x/√2, formed as x·0.7071067811865476, is the last double below b, or the
// first double above it.
double below(double b) {
  double x = b / rsqrt2;
  while (x * rsqrt2 >= b) x = std::nextafter(x, 0.0);
  while (std::nextafter(x, inf) * rsqrt2 < b) x = std::nextafter(x, inf);
  return x;
}
double above(double b) {
  double x = below(b);
  while (x * rsqrt2 <= b) x = std::nextafter(x, inf);
  return x;
}

TEST(GaussProb, EachBoundaryBelongsToTheDocumentedRange) {
  // Between below(b) and above(b) lies at most one x, the one that gives y = b itself; no x
  // gives y = 0.46875 exactly.
  const double b1 = erfsmallmax, b2 = probmidmax, b3 = probsatmin;
  const double mid2 = std::nextafter(below(b2), inf), sat3 = std::nextafter(below(b3), inf);
  ASSERT_EQ(std::nextafter(below(b1), inf), above(b1));
  ASSERT_EQ(mid2 * rsqrt2, b2);
  ASSERT_EQ(sat3 * rsqrt2, b3);
  struct Row {
    double x;
    Which w;
  } rows[] = {
      {below(b1), Small}, {above(b1), Mid},  {below(b2), Mid},  {mid2, Mid},
      {above(b2), Tail},  {below(b3), Tail}, {sat3, Saturated}, {above(b3), Saturated},
  };
  for (const Row& r : rows) {
    for (double x : {r.x, -r.x}) {
      EXPECT_TRUE(tu::sameBits({phival(x)}, {inrange(r.w, x)})) << "x = " << x << ", range " << r.w;
    }
  }
  // The last x before saturation still gives a positive lower tail.
  EXPECT_GT(phival(-below(b3)), 0.0);
  EXPECT_LT(phival(-below(b3)), 1e-31);
}

// Documented results to the last bit, worked through in the documented order by a separate
// transcription of the algorithm (Python floats, the same C library's exp). Each range has
// arguments where forming x·A/B as (x·A)/B, or exp·C/D as (exp·C)/D, would change the result.
TEST(GaussProb, DocumentedResultsToTheBit) {
  struct Row {
    double x, p;
  } rows[] = {
      {-0.05, 0.4800611941616275},      {-0.63, 0.26434729211567753},   {0.63, 0.7356527078843225},
      {-0.67, 0.2514288950953101},      {0.67, 0.7485711049046899},     {-3.33, 0.0004342299203816553},
      {-7.96, 8.601963985709647e-16},   {-8.02, 5.287258271431174e-16}, {-10.01, 6.887627051422184e-24},
      {-11.63, 1.4504878690951318e-31}, {8.02, 0.9999999999999994},
  };
  for (const Row& r : rows) EXPECT_TRUE(tu::sameBits({phival(r.x)}, {r.p})) << "x = " << r.x;
}

TEST(GaussProb, SpecialValuesAndTheHelpsQuotedValues) {
  EXPECT_TRUE(tu::sameBits({phival(0.0), phival(-0.0)}, {0.5, 0.5}));
  EXPECT_TRUE(tu::sameBits({phival(inf), phival(-inf)}, {1.0, 0.0}));
  EXPECT_TRUE(std::isnan(phival(nan)));
  EXPECT_TRUE(std::isnan(phival(-nan)));
  EXPECT_TRUE(tu::sameBits({phival(-12.0), phival(12.0), phival(1e300)}, {0.0, 1.0, 1.0}));
  // Values quoted in the help (40-digit references): the lower tail keeps its relative
  // precision and is not rounded to 0 before saturation.
  EXPECT_NEAR(phival(-11.7) / 6.372674915686160537e-32, 1.0, 5e-14);
  EXPECT_NEAR(phival(-8.0) / 6.220960574271784124e-16, 1.0, 3e-13);
  EXPECT_NEAR(phival(-1.96) / 0.02499789514822043621, 1.0, 1e-15);
}

// Relative error of the lower tail and absolute error of the upper half, against long double
// erfc. The argument's own rounding (y = x·0.7071067811865476) and that of y·y reach the
// result multiplied by about x·x, so the bound grows with it; erfcmid from y = 4 to 4·√2
// (x from 5.66 to 8) is past the range of its fit.
TEST(GaussProb, AccurateAgainstTheLibraryDownToSaturation) {
  const double sat = -below(probsatmin);
  struct Band {
    double lo, hi, flat;  // flat: a fixed relative tolerance; 0 for the growing bound
  } bands[] = {{sat, -above(probmidmax), 0.0}, {-8.0, -5.65, 3e-13}, {-5.65, 0.0, 0.0}};
  for (const Band& b : bands) {
    const int n = 30000;
    for (int k = 0; k <= n; ++k) {
      const double x = b.lo + (b.hi - b.lo) * k / n;
      const long double t = 0.5L * std::erfc(-static_cast<long double>(x) / std::sqrt(2.0L));
      const double lower = phival(x), upper = phival(-x);
      const double tol = b.flat != 0.0 ? b.flat : 3e-16 * (4.0 + x * x);
      ASSERT_LE(std::fabs((lower - t) / t), tol) << "x = " << x;
      ASSERT_LE(std::fabs(upper - (1.0L - t)), 2.3e-16) << "x = " << -x;
      ASSERT_TRUE(lower >= 0.0 && upper <= 1.0);
    }
  }
}

// phival, which chooses between the two signs without branches, gives the bits of the oracle
// (oracles.h), which chooses by branches, on every range and at each boundary.
TEST(GaussProb, SameBitsAsTheOracle) {
  std::mt19937_64 gen(8);
  std::uniform_real_distribution<double> d(-13.0, 13.0);
  std::vector<double> xs = {0.0,        -0.0,        inf,          -inf,       nan,
                            -nan,       erfsmallmax, -erfsmallmax, probmidmax, -probmidmax,
                            probsatmin, -probsatmin, 1e-310,       -1e-310};
  for (int k = 0; k < 200000; ++k) xs.push_back(d(gen));
  for (double x : xs) {
    const double got = phival(x), want = oracle::phival(x);
    ASSERT_TRUE(tu::sameBit(got, want)) << "x = " << x;
  }
}

}  // namespace
