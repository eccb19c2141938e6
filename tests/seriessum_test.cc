// seriessum through the test host: checks, messages and the error operation they use, the
// worked values, the coefficient layout against the oracle's stage-by-stage reduction, edge
// values and sizes.
#include <cmath>

#include "plugins/seriessum/serieseval.h"
#include "tests/oracles.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::inf;
using tu::nan;

const th::Plugin& plugin() { return tu::plugin("seriessum"); }

th::CallResult call(const Array& c, const Array& x, const Array& n, const Array& a, const Array& b,
                    int nlhs = 1) {
  return plugin().call(nlhs, {&c, &x, &n, &a, &b});
}

// Five inputs, by default a valid call with d = 2, n = (2, 3), K = 2 and one point.
std::vector<Array> five(Array c = Array::matrix(6, 2), Array x = Array::row({0.5, 0.5}),
                        Array n = Array::row({2, 3}), Array a = Array::row({0, 0}),
                        Array b = Array::row({1, 1})) {
  return tu::ins(std::move(c), std::move(x), std::move(n), std::move(a), std::move(b));
}

// A clean end includes the truncated n still held when the later size checks fail: it is
// the host's to reclaim, and no fault.
// msg(k): message k of plugins/seriessum/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    SeriesSum, Errors,
    ::testing::ValuesIn(tu::errorsOf("seriessum", {
        ErrorCase{"four inputs", 1, [] { auto v = five(); v.pop_back(); return v; }, msg(1), false},
        ErrorCase{"six inputs", 1, [] { auto v = five(); v.push_back(Array::scalar(1)); return v; },
                  msg(2), false},
        ErrorCase{"two outputs", 2, [] { return five(); }, msg(3), false},
        ErrorCase{"char c", 1, [] { return five(Array::of(th::Class::Char, {6, 2})); },
                  msg(4), false},
        ErrorCase{"int32 b", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 3}), Array::row({0, 0}),
                                   Array::of(th::Class::Int32, {1, 2})); },
                  msg(4), false},
        ErrorCase{"sparse x", 1, [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}).sparse()); },
                  msg(4), false},
        // The first input is tested completely before the second.
        ErrorCase{"complex c, sparse x", 1,
                  [] { return five(Array::complex({1, 1}, {1}, {1}), Array::row({0.5, 0.5}).sparse()); },
                  msg(5), false},
        ErrorCase{"complex a", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 3}),
                                   Array::complex({1, 2}, {0, 0}, {1, 0})); },
                  msg(5), false},
        ErrorCase{"n with 3 elements", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 3, 1})); },
                  msg(6), true},
        ErrorCase{"n with NaN", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, nan})); },
                  msg(7), false},
        ErrorCase{"n with Inf", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({inf, 2})); },
                  msg(8), false},
        ErrorCase{"n with 2^31", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 2147483648.0})); },
                  msg(8), false},
        ErrorCase{"n with 0", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({0, 3})); },
                  msg(9), false},
        ErrorCase{"n with 0.5", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 0.5})); },
                  msg(9), false},
        ErrorCase{"n with -4", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({-4, 3})); },
                  msg(9), false},
        ErrorCase{"the first bad element of n decides", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({-1, nan})); },
                  msg(9), false},
        ErrorCase{"n values before the size of a", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 0}), Array::scalar(0)); },
                  msg(9), false},
        ErrorCase{"a with 1 element", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 3}), Array::scalar(0)); },
                  msg(10), true},
        ErrorCase{"b with 3 elements", 1,
                  [] { return five(Array::matrix(6, 2), Array::row({0.5, 0.5}), Array::row({2, 3}), Array::row({0, 0}),
                                   Array::row({1, 1, 1})); },
                  msg(11), true},
        ErrorCase{"c with one row too many", 1, [] { return five(Array::matrix(7, 2)); },
                  msg(12), true},
        ErrorCase{"c rows from the untruncated n", 1,  // n = (2.7, 3) is (2, 3): P = 6, not 8
                  [] { return five(Array::matrix(8, 1), Array::row({0.5, 0.5}), Array::row({2.7, 3})); },
                  msg(12), true},
        // 65536·65536 wraps to 0 in 32 bits; formed exactly it matches no c without rows.
        ErrorCase{"P wrapping to 0", 1,
                  [] { return five(Array::matrix(0, 1), Array::row({0.5, 0.5}), Array::row({65536, 65536})); },
                  msg(12), true},
        // Four counts of 2^31 - 1: P does not fit in 64 bits at all.
        ErrorCase{"P beyond 64 bits", 1,
                  [] { return five(Array::matrix(0, 1), Array::row({0.5, 0.5, 0.5, 0.5}),
                                   Array::row({2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0}),
                                   Array::row({0, 0, 0, 0}), Array::row({1, 1, 1, 1})); },
                  msg(12), true},
        ErrorCase{"d = 0 needs one row of c", 1,
                  [] { return five(Array::matrix(2, 3), Array::matrix(4, 0), Array::matrix(0, 0), Array::matrix(0, 0),
                                   Array::matrix(1, 0)); },
                  msg(12), true},
        // 2^62 points without coordinates (d = 0) and one series: the M-by-K result cannot be
        // addressed, refused before it is created.
        ErrorCase{"result past what can be addressed", 1,
                  [] { return five(Array::matrix(1, 1), Array::matrix(std::size_t(1) << 62, 0), Array::matrix(0, 0),
                                   Array::matrix(0, 0), Array::matrix(1, 0)); },
                  msg(14), false}})),
    tu::ByWhat());

TEST(SeriesSum, WorkedExamplesGiveTheirSumToTheBit) {
  // d = 1 on [-1, 1]: 1 + 2·0.5 + 3·T_2(0.5) = 0.5.
  auto r = call(Array::matrix(3, 1, {1, 2, 3}), Array::scalar(0.5), Array::scalar(3), Array::scalar(-1),
                Array::scalar(1));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {0.5}));
  // d = 2: z = (0.5, -0.5); the first stage gives 2 and 5, the second 2 + 5·(-0.5).
  r = call(Array::matrix(4, 1, {1, 2, 3, 4}), Array::row({1.5, 1}), Array::row({2, 2}), Array::row({0, 0}),
           Array::row({2, 4}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {-0.5}));
}

TEST(SeriesSum, MatchesStageByStageReductionToTheBit) {
  struct {
    std::vector<int> n;
    std::ptrdiff_t K, M;
  } cases[] = {{{1}, 1, 3},
               {{5}, 3, 7},
               {{6}, 9, 5},
               {{2, 3}, 1, 4},
               {{8, 8}, 5, 3},
               {{3, 1, 4}, 2, 5},
               {{4, 3, 2}, 3, 6},
               {{1, 1}, 2, 2},
               {{2, 2, 2, 3}, 2, 3},
               // One variable with enough points for blocks of points and a remainder.
               {{8}, 3, 21},
               {{1}, 2, 17},
               {{2}, 1, 8}};
  std::uint32_t seed = 1;
  for (const auto& c : cases) {
    const std::ptrdiff_t d = static_cast<std::ptrdiff_t>(c.n.size());
    std::ptrdiff_t P = 1;
    for (int nk : c.n) P *= nk;
    const auto coef = tu::uniform(P * c.K, seed++);
    const auto x = tu::uniform(c.M * d, seed++, -1.5, 2.5);
    const auto a = tu::uniform(d, seed++, -1.0, -0.1);
    const auto b = tu::uniform(d, seed++, 1.2, 2.0);
    std::vector<double> nd(c.n.begin(), c.n.end());
    // n, a and b in three shapes: only their element counts matter.
    const Array na = Array::matrix(d, 1, nd), aa = Array::row(a), ba = Array::real({1, 1, std::size_t(d)}, b);
    const auto r = call(Array::matrix(P, c.K, coef), Array::matrix(c.M, d, x), na, aa, ba);
    ASSERT_TRUE(tu::clean(r));
    EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{std::size_t(c.M), std::size_t(c.K)}));
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), oracle::seriessum(coef, c.K, x.data(), c.M, c.n, a, b)))
        << "case seeded " << seed - 4;
  }
}

TEST(SeriesSum, ProductCoefficientsGiveProductsOfOneVariableSums) {
  // c = c0 ⊗ c1 ⊗ c2 (j_0 fastest): the sum factors into three one-variable series.
  const std::vector<double> c0 = {0.5, -1, 2}, c1 = {1, 0.25}, c2 = {-2, 1, 0.5, 3};
  std::vector<double> c;
  for (double v2 : c2)
    for (double v1 : c1)
      for (double v0 : c0) c.push_back(v0 * v1 * v2);
  const std::vector<double> x = {0.3, -0.7, 1.9};
  const Array a = Array::row({0, -1, 1}), b = Array::row({1, 1, 3});
  const auto r = call(Array::matrix(24, 1, c), Array::row(x), Array::row({3, 2, 4}), a, b);
  ASSERT_TRUE(tu::clean(r));
  auto one = [](const std::vector<double>& e, double z) {  // sum of e_j·cos(j·acos z)
    double s = 0;
    for (std::size_t j = 0; j < e.size(); ++j) s += e[j] * std::cos(j * std::acos(z));
    return s;
  };
  const double want = one(c0, 2 * 0.3 - 1) * one(c1, -0.7) * one(c2, 1.9 - 2);
  EXPECT_NEAR(r.out[0].at(0), want, 1e-13);
}

TEST(SeriesSum, ACountOfOneContributesOnlyItsConstantTerm) {
  const auto c = tu::uniform(4 * 3, 7);
  const auto x = tu::uniform(5 * 2, 8);
  const auto both = call(Array::matrix(4, 3, c), Array::matrix(5, 2, x), Array::row({1, 4}),
                         Array::row({-1, -1}), Array::row({1, 1}));
  const auto second =
      call(Array::matrix(4, 3, c), Array::matrix(5, 1, std::vector<double>(x.begin() + 5, x.end())),
           Array::scalar(4), Array::scalar(-1), Array::scalar(1));
  ASSERT_TRUE(tu::clean(both));
  ASSERT_TRUE(tu::clean(second));
  EXPECT_TRUE(tu::sameBits(both.out[0].re(), second.out[0].re()));
}

TEST(SeriesSum, CountsAreTruncatedTowardZero) {
  const auto c = tu::uniform(6, 3);
  const Array x = Array::row({0.2, 0.6});
  const auto r27 =
      call(Array::matrix(6, 1, c), x, Array::row({2.7, 3.2}), Array::row({0, 0}), Array::row({1, 1}));
  const auto r2 = call(Array::matrix(6, 1, c), x, Array::row({2, 3}), Array::row({0, 0}), Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r27));
  EXPECT_TRUE(tu::sameBits(r27.out[0].re(), r2.out[0].re()));
}

TEST(SeriesSum, EdgeValuesFollowIeeeArithmetic) {
  const Array c = Array::matrix(6, 1, {1, 2, 3, 4, 5, 6});
  const Array n = Array::row({2, 3});
  // a_k = b_k: every entry NaN, also for a variable with one coefficient.
  auto r = call(c, Array::matrix(2, 2, {0.1, 0.2, 0.3, 0.4}), n, Array::row({0, 1}), Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {nan, nan}));
  r = call(Array::scalar(4), Array::scalar(0.1), Array::scalar(1), Array::scalar(2), Array::scalar(2));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(std::isnan(r.out[0].at(0)));
  // NaN or infinite coordinates make their own row NaN and leave the others.
  r = call(c, Array::matrix(3, 2, {nan, 0.5, inf, 0.5, 0.5, 0.5}), n, Array::row({0, 0}), Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r));
  const auto v = r.out[0].re();
  EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[2]));
  EXPECT_TRUE(std::isfinite(v[1]));
  // a > b maps a to -1 and b to +1: at x = a the one-variable series is e_0 - e_1.
  r = call(Array::matrix(2, 1, {3, 5}), Array::scalar(4), Array::scalar(2), Array::scalar(4),
           Array::scalar(1));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {-2}));
}

TEST(SeriesSum, EmptyAndDegenerateSizesGiveTheirShape) {
  // M = 0 and K = 0 give empty results of the right shape; nothing is evaluated.
  auto r = call(Array::matrix(6, 3), Array::matrix(0, 2), Array::row({2, 3}), Array::row({0, 0}),
                Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{0, 3}));
  r = call(Array::matrix(6, 0), Array::matrix(4, 2), Array::row({2, 3}), Array::row({0, 0}),
           Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{4, 0}));
  // P = 2^32 beyond the 32-bit range is fine with no series: an M-by-0 result.
  r = call(Array::matrix(std::size_t(1) << 32, 0), Array::matrix(4, 2), Array::row({65536, 65536}),
           Array::row({0, 0}), Array::row({1, 1}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{4, 0}));

  // d = 0: every row of the result is the single row of c.
  r = call(Array::matrix(1, 3, {1, 2, 3}), Array::matrix(4, 0), Array::matrix(0, 0), Array::matrix(1, 0),
           Array::matrix(0, 1));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{4, 3}));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
  r = call(Array::matrix(1, 2, {1, 2}), Array::matrix(0, 0), Array::matrix(0, 0), Array::matrix(0, 0),
           Array::matrix(0, 0));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{0, 2}));
}

}  // namespace
