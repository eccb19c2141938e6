// The shared approximations of erf and erfc against the C library's long double erf and
// erfc, over dense grids of each range the plug-ins use.
#include <cmath>

#include "shared/erfapprox.h"
#include "plugins/gaussprob/phieval.h"
#include "plugins/gaussquant/quanteval.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

struct Range {
  const char* what;
  double (*f)(double);
  long double (*truth)(long double);
  double lo, hi;  // the grid covers [lo, hi]
  double flat;    // tolerance, relative; 0: the exponential's rounding bound below
};

long double erfl_(long double y) { return std::erf(y); }
long double erfcl_(long double y) { return std::erfc(y); }
long double erfcxl_(long double y) { return std::erfc(y) * std::exp(y * y); }

// The rounding of y·y reaches exp(−y·y) multiplied by y·y, so the bound grows with it.
double bound(double y) { return 2e-16 * (4.0 + 2.0 * y * y); }

class ErfApprox : public ::testing::TestWithParam<Range> {};

TEST_P(ErfApprox, AgreesWithTheLibraryOverItsRange) {
  const Range& r = GetParam();
  const int n = 20000;
  for (int k = 0; k <= n; ++k) {
    const double y = r.lo + (r.hi - r.lo) * k / n;
    const long double t = r.truth(y);
    if (t == 0.0L) continue;
    const double err = static_cast<double>(std::fabs((static_cast<long double>(r.f(y)) - t) / t));
    const double tol = r.flat != 0.0 ? r.flat : bound(y);
    ASSERT_LE(err, tol) << r.what << " at y = " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ErfApprox,
    ::testing::Values(Range{"erfsmall", erfsmall, erfl_, -erfsmallmax, erfsmallmax, 0.0},
                      Range{"erfcmid up to 4", erfcmid, erfcl_, erfsmallmax, quantmidmax, 0.0},
                      // Beyond 4 the middle approximation is outside the range its coefficients were fitted
                      // for; gaussprob still uses it up to 4·√2.
                      Range{"erfcmid from 4 to 4·√2", erfcmid, erfcl_, quantmidmax, probmidmax, 5e-13},
                      Range{"erfctail", erfctail, erfcl_, quantmidmax, 26.5, 0.0},
                      Range{"erfcxtail", erfcxtail, erfcxl_, quantmidmax, 27.3, 1e-15}));

TEST(ErfApprox, ErfSmallIsOddAndKeepsSignedZeroAndNaN) {
  const double nan = tu::nan;
  EXPECT_TRUE(tu::sameBits({erfsmall(0.0), erfsmall(-0.0)}, {0.0, -0.0}));
  EXPECT_TRUE(std::isnan(erfsmall(nan)));
  for (double x : {1e-300, 0.1, 0.3, erfsmallmax}) EXPECT_EQ(erfsmall(-x), -erfsmall(x)) << x;
}

}  // namespace
