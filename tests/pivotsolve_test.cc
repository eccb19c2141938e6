// The shared solver on plain arrays (the test host supplies its allocator and warning).

#include "shared/pivotsolve.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using tu::inf;
using tu::nan;
using tu::singular;

struct Case {
  const char* what;
  std::ptrdiff_t n;
  std::vector<double> a;  // column-major
  std::vector<double> b;
  std::vector<double> x;  // expected, to the bit
  bool warns;
};

class PivotSolveCases : public ::testing::TestWithParam<Case> {};

TEST_P(PivotSolveCases, GiveTheirWorkedResult) {
  const Case& c = GetParam();
  std::vector<double> b = c.b;
  const std::vector<double> a = c.a;
  pivotsolve(a.data(), b.data(), b.data(), c.n, static_cast<std::ptrdiff_t>(c.b.size()) / (c.n ? c.n : 1));
  EXPECT_TRUE(tu::sameBits(b, c.x)) << c.what;
  EXPECT_TRUE(tu::sameBits(a, c.a)) << "A changed";
  const auto w = th::takeLooseWarnings();
  if (c.warns) {
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], singular);
  } else {
    EXPECT_TRUE(w.empty());
  }
  EXPECT_EQ(th::looseAllocations(), 0u);
}

// Expected values of the exchange and tie cases, worked through in the solver's order of
// operations.
std::vector<double> exchanged() {
  // rows (2, 1000) and (1, 1), b = (1002, 2): scaled, row 1 becomes the pivot row.
  const double s01 = 1000.0 / 1000.0, s00 = 2.0 / 1000.0, b0 = 1002.0 / 1000.0;
  const double m = s00 / 1.0;
  const double s11 = s01 - m * 1.0;
  const double b1 = b0 - m * 2.0;
  const double x1 = b1 / s11;
  return {(2.0 - 1.0 * x1) / 1.0, x1};
}
std::vector<double> tie() {
  // rows (1, 0.3) and (-1, 0.7), b = (0.1, 0.9): equilibration leaves them alone, the pivot
  // candidates tie, and row 0 stays the pivot row (an exchange would give -0.20000000000000007).
  const double m = -1.0 / 1.0;
  const double u11 = 0.7 - m * 0.3;
  const double c1 = 0.9 - m * 0.1;
  const double x1 = c1 / u11;
  return {(0.1 - 0.3 * x1) / 1.0, x1};
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PivotSolveCases,
    ::testing::Values(
        Case{"n = 1 divides", 1, {4.0}, {2.0}, {0.5}, false},
        Case{"n = 1 negative", 1, {-3.0}, {1.5}, {(1.5 / 3.0) / (-3.0 / 3.0)}, false},
        Case{"n = 1 zero gives NaN, no warning", 1, {0.0}, {2.0}, {nan}, false},
        Case{"zero first column warns, all +Inf", 2, {0, 0, 1, 2}, {1, 1, 5, 6}, {inf, inf, inf, inf}, true},
        Case{"all ones: zero last pivot", 2, {1, 1, 1, 1}, {1, 2}, {-inf, inf}, false},
        Case{"all ones, equal sides: NaN", 2, {1, 1, 1, 1}, {1, 1}, {nan, nan}, false},
        Case{"zero row: NaN, no warning", 2, {1, 0, 2, 0}, {1, 1}, {nan, nan}, false},
        Case{"equilibration picks the pivot", 2, {2, 1, 1000, 1}, {1002, 2}, exchanged(), false},
        Case{"tie keeps the upper row", 2, {1, -1, 0.3, 0.7}, {0.1, 0.9}, tie(), false},
        Case{"identity", 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, {1, 2, 3}, false},
        Case{"n = 0", 0, {}, {}, {}, false}),
    tu::ByWhat());

TEST(PivotSolve, SeparateDestinationLeavesSourceAlone) {
  const std::vector<double> a = {4, 1, 2, 3};
  const std::vector<double> src = {1, 2, 3, 4};  // two right-hand sides
  std::vector<double> dst(4, -7.0), inplace = src;
  pivotsolve(a.data(), src.data(), dst.data(), 2, 2);
  pivotsolve(a.data(), inplace.data(), inplace.data(), 2, 2);
  EXPECT_TRUE(tu::sameBits(src, {1, 2, 3, 4}));
  EXPECT_TRUE(tu::sameBits(dst, inplace));
}

TEST(PivotSolve, NoRightHandSidesStillWarns) {
  const std::vector<double> a = {0, 0, 1, 1};
  pivotsolve(a.data(), nullptr, nullptr, 2, 0);
  EXPECT_EQ(th::takeLooseWarnings().size(), 1u);
  EXPECT_EQ(th::looseAllocations(), 0u);
}

// Well-conditioned random systems: the residual is at rounding level.
TEST(PivotSolve, SmallResidualOnRandomSystems) {
  for (std::ptrdiff_t n : {2, 3, 5, 10, 50}) {
    std::vector<double> a = tu::uniform(n * n, 11 + n);
    for (std::ptrdiff_t i = 0; i < n; ++i) a[i + i * n] += n;  // diagonally dominant
    const std::vector<double> b = tu::uniform(n, 99 + n);
    std::vector<double> x = b;
    pivotsolve(a.data(), x.data(), x.data(), n, 1);
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      double s = 0;
      for (std::ptrdiff_t c = 0; c < n; ++c) s += a[r + c * n] * x[c];
      EXPECT_NEAR(s, b[r], 1e-13 * n) << "n=" << n << " row " << r;
    }
  }
  EXPECT_TRUE(th::takeLooseWarnings().empty());
}

}  // namespace
