// seriesmatrix through the test host: checks and messages, worked values, the recurrence
// against the oracle's row-at-a-time one, IEEE edge values and sizes.
#include <cmath>

#include "plugins/seriesmatrix/seriesbasis.h"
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

const th::Plugin& plugin() { return tu::plugin("seriesmatrix"); }

th::CallResult call(const Array& n, const Array& a, const Array& b, const Array& x, int nlhs = 1) {
  return plugin().call(nlhs, {&n, &a, &b, &x});
}
th::CallResult call(double n, double a, double b, const Array& x) {
  return call(Array::scalar(n), Array::scalar(a), Array::scalar(b), x);
}

std::vector<Array> four(Array n, Array a = Array::scalar(0), Array b = Array::scalar(1),
                        Array x = Array::matrix(3, 1, {0.1, 0.2, 0.3})) {
  return tu::ins(std::move(n), std::move(a), std::move(b), std::move(x));
}

// msg(k): message k of plugins/seriesmatrix/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    SeriesMatrix, Errors,
    ::testing::ValuesIn(tu::errorsOf("seriesmatrix", {
        ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
        ErrorCase{"three inputs", 1, [] { auto v = four(Array::scalar(2)); v.pop_back(); return v; },
                  msg(1)},
        ErrorCase{"five inputs", 1, [] { auto v = four(Array::scalar(2)); v.push_back(Array::scalar(1)); return v; },
                  msg(1)},
        ErrorCase{"two outputs", 2, [] { return four(Array::scalar(2)); }, msg(2)},
        ErrorCase{"outputs before class", 2, [] { return four(Array::of(th::Class::Char, {1, 1})); },
                  msg(2)},
        ErrorCase{"char n", 1, [] { return four(Array::of(th::Class::Char, {1, 1})); },
                  msg(3)},
        ErrorCase{"logical b", 1,
                  [] { return four(Array::scalar(2), Array::scalar(0), Array::of(th::Class::Logical, {1, 1})); },
                  msg(3)},
        ErrorCase{"sparse x", 1,
                  [] { return four(Array::scalar(2), Array::scalar(0), Array::scalar(1), Array::scalar(0.5).sparse()); },
                  msg(3)},
        ErrorCase{"single x after a bad n", 1,  // the class of all four is tested before any size
                  [] { return four(Array::row({1, 2}), Array::scalar(0), Array::scalar(1), Array::of(th::Class::Single, {2, 1})); },
                  msg(3)},
        ErrorCase{"1-by-2 n", 1, [] { return four(Array::row({2, 3})); }, msg(4)},
        ErrorCase{"empty a", 1, [] { return four(Array::scalar(2), Array::matrix(0, 0)); }, msg(4)},
        ErrorCase{"2-by-1 b", 1, [] { return four(Array::scalar(2), Array::scalar(0), Array::matrix(2, 1)); },
                  msg(4)},
        ErrorCase{"NaN n", 1, [] { return four(Array::scalar(nan)); }, msg(5)},
        ErrorCase{"infinite n", 1, [] { return four(Array::scalar(inf)); }, msg(6)},
        ErrorCase{"-Inf n", 1, [] { return four(Array::scalar(-inf)); }, msg(6)},
        ErrorCase{"n = 2^31", 1, [] { return four(Array::scalar(2147483648.0)); }, msg(6)},
        ErrorCase{"n = -1", 1, [] { return four(Array::scalar(-1)); }, msg(7)},
        ErrorCase{"n = -2^31", 1, [] { return four(Array::scalar(-2147483648.0)); }, msg(7)},
        ErrorCase{"5-by-0 points", 1,
                  [] { return four(Array::scalar(3), Array::scalar(0), Array::scalar(1), Array::matrix(5, 0)); },
                  msg(8)},
        ErrorCase{"5-by-0 points, n = 0", 1,
                  [] { return four(Array::scalar(0), Array::scalar(0), Array::scalar(1), Array::matrix(5, 0)); },
                  msg(8)},
        // Valid, but 1000·(2^31 - 1) doubles are more than any host grants.
        ErrorCase{"result too large", 1,
                  [] { return four(Array::scalar(2147483647.0), Array::scalar(0), Array::scalar(1), Array::matrix(1000, 1)); },
                  msg(10)}})),
    tu::ByWhat());

TEST(SeriesMatrix, WorkedExamplesGiveTheirBasisToTheBit) {
  // a = 0, b = 2: mid 1, width 2, the point 0.5 maps to -0.5.
  auto r = call(4, 0, 2, Array::scalar(0.5));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{1, 4}));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, -0.5, -0.5, 1}));

  // On [-1, 1] the map is the identity: 1, z, 2z^2 - 1, 4z^3 - 3z.
  r = call(4, -1, 1, Array::matrix(3, 1, {0.5, -1, 0.25}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 1, 1, 0.5, -1, 0.25, -0.5, 1, -0.875, -1, -1, -0.6875}));

  // n = 2 holds the ones and the mapped points; no recurrence step runs.
  r = call(2, 1, 5, Array::matrix(2, 1, {1, 4}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 1, -1, 0.5}));
}

TEST(SeriesMatrix, NIsTruncatedTowardZero) {
  const Array x = Array::matrix(2, 1, {0.25, 0.75});
  struct {
    double n;
    std::size_t cols;
  } cases[] = {{3.7, 3}, {1.9, 1}, {0.9, 0}, {-0.7, 0}};
  for (auto c : cases) {
    const auto r = call(c.n, 0, 1, x);
    ASSERT_TRUE(tu::clean(r)) << c.n;
    EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{2, c.cols})) << c.n;
  }
  EXPECT_TRUE(tu::sameBits(call(3.7, 0, 1, x).out[0].re(), call(3, 0, 1, x).out[0].re()));
}

TEST(SeriesMatrix, MatchesTheRowRecurrenceToTheBit) {
  // Row counts around the kernel's block of rows, and interval ends that make the map inexact.
  const std::ptrdiff_t rows[] = {1, 2, 511, 512, 513, 1500};
  const std::ptrdiff_t cols[] = {1, 2, 3, 7, 40};
  for (std::ptrdiff_t m : rows)
    for (std::ptrdiff_t n : cols) {
      const std::uint32_t seed = static_cast<std::uint32_t>(m * 100 + n);
      const std::vector<double> x = tu::uniform(m, seed, -0.4, 3.3);
      const auto r = call(double(n), -0.3, 2.9, Array::matrix(m, 1, x));
      ASSERT_TRUE(tu::clean(r));
      EXPECT_TRUE(tu::sameBits(r.out[0].re(), oracle::seriesbasis(x, m, n, -0.3, 2.9)))
          << "m=" << m << " n=" << n << " seed=" << seed;
    }
}

TEST(SeriesMatrix, OnlyTheFirstColumnOfPointsIsRead) {
  const auto many = call(3, 0, 4, Array::matrix(2, 3, {1, 3, 9, 9, 9, 9}));
  const auto one = call(3, 0, 4, Array::matrix(2, 1, {1, 3}));
  ASSERT_TRUE(tu::clean(many));
  EXPECT_TRUE(tu::sameBits(many.out[0].re(), one.out[0].re()));
  // A row of points is one point, its first element.
  const auto row = call(3, 0, 4, Array::row({3, 1, 1}));
  ASSERT_TRUE(tu::clean(row));
  EXPECT_EQ(row.out[0].dims(), (std::vector<std::size_t>{1, 3}));
  EXPECT_TRUE(tu::sameBits(row.out[0].re(), {1, 0.5, -0.5}));
}

TEST(SeriesMatrix, EdgeValuesFollowIeeeArithmetic) {
  // a = b: the point equal to a gives 0·Inf; any other gives ±Inf, then +Inf, then NaN.
  auto r = call(5, 1, 1, Array::matrix(3, 1, {1, 2, 0}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(
      tu::sameBits(r.out[0].re(), {1, 1, 1, nan, inf, -inf, nan, inf, inf, nan, nan, nan, nan, nan, nan}));
  // A NaN point: NaN from column 1 on. a > b: a still maps to -1 and b to +1.
  r = call(3, 2, 0, Array::matrix(3, 1, {nan, 2, 0}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 1, 1, nan, -1, 1, nan, 1, 1}));
  // Points outside the interval are not clipped: T_2(3) = 17.
  r = call(3, -1, 1, Array::scalar(3));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 3, 17}));
  // n = 1 reads neither the interval nor the points.
  r = call(1, 1, 1, Array::matrix(2, 1, {nan, 1}));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {1, 1}));
}

TEST(SeriesBasis, BelowOneColumnWritesNothing) {
  double B[2] = {7, 7};
  const double x[2] = {0.5, 0.5};
  seriesbasis(x, 2, 0, 0, 1, B);
  seriesbasis(x, 2, -3, 0, 1, B);
  EXPECT_TRUE(tu::sameBits({B[0], B[1]}, {7, 7}));
}

}  // namespace
