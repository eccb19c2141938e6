// The pair functions and the semismooth transform on plain arrays, and boxsmooth through
// the test host.
#include <cmath>

#include "plugins/boxsmooth/smoothbox.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::inf;
using tu::nan;

// Tests the smooth box transform at three levels: the pair functions fbplus and fbminus against a
// long double reference, smoothbox on single elements against closed forms, and the boxsmooth
// plug-in through the host. Each level rests on the one before, since the expected values for
// smoothbox are compositions of the pair formulas. The host tests then cover what the plug-in
// adds: argument checks, outputs made on request, and bounds of one element.
const th::Plugin& plugin() { return tu::plugin("boxsmooth"); }

// ---- fbplus and fbminus -------------------------------------------------------------------

// u + v ± sqrt(u² + v²) in long double, the cancelling sign taken through
// (u + v)² - (u² + v²) = 2uv, so that the reference itself keeps its digits.
long double pairRef(long double u, long double v, bool plus) {
  // The plain sum is kept where a and r have the same sign in it; otherwise the quotient replaces
  // it. For (3, 4), a = 7 and r = 5: plus gives 7 + 5 = 12, minus gives 24 / 12 = 2. The squares
  // are formed directly, so the pairs near 1e200 need a long double with a wider exponent range
  // than double.
  const long double a = u + v, r = std::sqrt(u * u + v * v);
  if (plus) return a >= 0 ? a + r : 2 * u * v / (a - r);
  return a <= 0 ? a - r : 2 * u * v / (a + r);
}

struct Pair {
  double u, v;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Pair;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const Pair& c, std::ostream* os) { *os << "(" << c.u << ", " << c.v << ")"; }

class PairFunctions : public ::testing::TestWithParam<Pair> {};

// Worked for (3, 4) with r = 5: plus has value 12 and factors 1.6 and 1.8, minus has value 2 and
// factors 0.4 and 0.2.
TEST_P(PairFunctions, ValuesAndFactorsMatchTheFormula) {
  const Pair c = GetParam();
  const long double r = std::sqrt((long double)c.u * c.u + (long double)c.v * c.v);
  for (bool plus : {true, false}) {
    // Starting from NaN makes a factor that is never written fail its comparison below.
    double du = nan, dv = nan;
    const double got = plus ? fbplus(c.u, c.v, &du, &dv) : fbminus(c.u, c.v, &du, &dv);
    const double want = (double)pairRef(c.u, c.v, plus);
    // The tolerance is relative, about two units of double rounding, so lost digits show even in a
    // tiny result. Where the exact value is 0, as for (0, 5) with minus, the tolerance is 0 too
    // and the result must be exactly 0.
    EXPECT_NEAR(got, want, 4e-16 * std::fabs(want)) << c.u << ", " << c.v << (plus ? " plus" : " minus");
    // Null factor pointers are allowed and must not change the value.
    EXPECT_EQ(plus ? fbplus(c.u, c.v, nullptr, nullptr) : fbminus(c.u, c.v, nullptr, nullptr), got);
    const double sign = plus ? 1.0 : -1.0;
    // The factors lie between 0 and 2, so an absolute tolerance is used here; a factor close to 0
    // is not held to relative accuracy.
    EXPECT_NEAR(du, (double)(1 + sign * c.u / r), 4e-16) << c.u << ", " << c.v;
    EXPECT_NEAR(dv, (double)(1 + sign * c.v / r), 4e-16) << c.u << ", " << c.v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scaled, PairFunctions,
    ::testing::Values(Pair{0.5, -1}, Pair{3, 4}, Pair{-3, 4}, Pair{4, -3}, Pair{-4, -3}, Pair{2, 2},
                      Pair{-2, -2}, Pair{2, -2}, Pair{0, 5}, Pair{-5, 0},
                      // squares would overflow or underflow; the scaled form never forms them
                      Pair{1e200, 1e200}, Pair{-1e200, 3e199}, Pair{1e-200, -3e-200},
                      // u + v + sqrt(u² + v²) with u + v ≈ -sqrt(u² + v²): cancels when summed
                      Pair{-1e8, 1}, Pair{1, -1e8}, Pair{1e8, 1}));

// Kept out of the parameter list because the reference cannot express it: pairRef(0, 0) is 0,
// while the factors divide 0 by 0. A NaN would also fail EXPECT_NEAR whatever was expected.
TEST(PairFunctions, ZeroPairIsNaN) {
  double du, dv;
  EXPECT_TRUE(std::isnan(fbplus(0, 0, &du, &dv)));
  EXPECT_TRUE(std::isnan(du) && std::isnan(dv));
  EXPECT_TRUE(std::isnan(fbminus(-0.0, 0, &du, &dv)));
  EXPECT_TRUE(std::isnan(du) && std::isnan(dv));
}

// ---- smoothbox ----------------------------------------------------------------------------

struct Element {
  const char* what;
  double x, xl, xu, f;
  double phi, g, h;  // expected to within rounding; NaN expects NaN
};

// Values for f = 0.5 with both bounds at distance 1. The inner pair (0.5, -1) gives t5 = -0.5 +
// sqrt(1.25), about 0.618; w5 is the root of the outer pair (t5, 1), about 1.176.
const double t5 = std::sqrt(1.25) - 0.5, w5 = std::sqrt(t5 * t5 + 1);

class SmoothBoxElements : public ::testing::TestWithParam<Element> {};

TEST_P(SmoothBoxElements, GiveValueAndFactors) {
  const Element& c = GetParam();
  // No case expects -7, so an output left unwritten cannot pass.
  double phi = -7, g = -7, h = -7;
  smoothbox(smoothinputs{&c.x, &c.xl, &c.xu, &c.f, 1, true, true}, smoothoutputs{&phi, &g, &h});
  const double got[] = {phi, g, h}, want[] = {c.phi, c.g, c.h};
  for (int k = 0; k < 3; ++k) {
    // NaN compares unequal to everything, itself included, so it needs its own test.
    if (std::isnan(want[k])) EXPECT_TRUE(std::isnan(got[k])) << c.what << " output " << k + 1;
    else EXPECT_NEAR(got[k], want[k], 4e-16) << c.what << " output " << k + 1;
  }
}

// The "both stages" case follows the chain rule. The value is t5 + 1 - w5, about 0.442. The outer
// factor 1 - t5/w5 multiplies both inner factors, and h also gains the outer pair's own bound
// factor 1 - 1/w5. In "zero outer pair" the inner pair (0, -1) gives -1 + 1 = 0, which then meets
// xu - x = 0.
INSTANTIATE_TEST_SUITE_P(
    Worked, SmoothBoxElements,
    ::testing::Values(
        Element{"inner stage alone", 0, -1, inf, 0.5, t5, 1 + 1 / std::sqrt(5.0), 1 - 2 / std::sqrt(5.0)},
        Element{"outer stage alone", 0, -inf, 1, 0.5, 1.5 - std::sqrt(1.25), 1 - 1 / std::sqrt(5.0),
                1 - 2 / std::sqrt(5.0)},
        Element{"both stages", 0, -1, 1, 0.5, t5 + 1 - w5, (1 - t5 / w5) * (1 + 1 / std::sqrt(5.0)),
                (1 - t5 / w5) * (1 - 2 / std::sqrt(5.0)) + (1 - 1 / w5)},
        Element{"both bounds infinite", 3, -inf, inf, -0.75, -0.75, 1, 0},
        Element{"+Inf lower and -Inf upper are absent too", 3, inf, -inf, 0.125, 0.125, 1, 0},
        Element{"zero inner pair", 2, 2, 5, 0, nan, nan, nan},
        Element{"zero outer pair", 2, 1, 2, 0, nan, nan, nan},
        Element{"NaN f", 0, -1, 1, nan, nan, nan, nan}),
    tu::ByWhat());

// Compared bit for bit, not within a tolerance: with no bound present, f has to come through
// without any arithmetic that could round it.
TEST(SmoothBox, BothInfiniteGivesFxExactly) {
  const double x = 0.3, xl = -inf, xu = inf, f = 0.1;
  double phi, g, h;
  smoothbox(smoothinputs{&x, &xl, &xu, &f, 1, true, true}, smoothoutputs{&phi, &g, &h});
  EXPECT_TRUE(tu::sameBits({phi, g, h}, {f, 1.0, 0.0}));
}

// ---- boxsmooth through the host -----------------------------------------------------------

// Four valid 2-by-2 inputs, one of them replaced.
std::vector<Array> four(int replace = -1, Array with = Array()) {
  // Filled by push_back because Array is move-only. The zeros are good enough, as these inputs
  // only serve calls that end in a check.
  std::vector<Array> in;
  for (int k = 0; k < 4; ++k) in.push_back(Array::matrix(2, 2));
  if (replace >= 0) in[replace] = std::move(with);
  return in;
}

// msg(k): message k of plugins/boxsmooth/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    BoxSmooth, Errors,
    ::testing::ValuesIn(tu::errorsOf(
        "boxsmooth", {ErrorCase{"three inputs", 1,
                                [] {
                                  auto v = four();
                                  v.pop_back();
                                  return v;
                                },
                                msg(1)},
                      ErrorCase{"five inputs", 1,
                                [] {
                                  auto v = four();
                                  v.push_back(Array::scalar(1));
                                  return v;
                                },
                                msg(1)},
                      ErrorCase{"char x", 1,
                                [] {
                                  return four(0, Array::of(th::Class::Char, {2, 2}));
                                },
                                msg(2)},
                      ErrorCase{"sparse xl", 1, [] { return four(1, Array::matrix(2, 2).sparse()); }, msg(2)},
                      ErrorCase{"single xu", 1,
                                [] {
                                  return four(2, Array::of(th::Class::Single, {2, 2}));
                                },
                                msg(2)},
                      ErrorCase{"logical fx, before the output count", 4,
                                [] {
                                  // Both the class and the output count are wrong here; message 2
                                  // shows that the class is tested first.
                                  return four(3, Array::of(th::Class::Logical, {2, 2}));
                                },
                                msg(2)},
                      ErrorCase{"four outputs", 4, [] { return four(); }, msg(3)},
                      ErrorCase{"two lower bounds", 1, [] { return four(1, Array::matrix(1, 2)); }, msg(4)},
                      ErrorCase{"empty lower bound", 1, [] { return four(1, Array::matrix(0, 0)); }, msg(4)},
                      ErrorCase{"five upper bounds", 1, [] { return four(2, Array::matrix(5, 1)); }, msg(5)},
                      ErrorCase{"fx of one element", 1, [] { return four(3, Array::scalar(1)); }, msg(6)}})),
    tu::ByWhat());

TEST(BoxSmooth, OutputsAreMadeOnRequestInTheShapeOfFx) {
  // All four inputs have six elements but not the same shape: elements pair up by linear position,
  // and fx alone decides the shape of the outputs.
  const Array x = Array::matrix(2, 3, tu::uniform(6, 1));
  const Array xl = Array::matrix(3, 2, tu::uniform(6, 2, -3, -1.5));
  const Array xu = Array::real({6}, tu::uniform(6, 3, 1.5, 3));
  const Array fx = Array::matrix(3, 2, tu::uniform(6, 4, -2, 2));
  const auto r3 = plugin().call(3, {&x, &xl, &xu, &fx});
  ASSERT_TRUE(tu::clean(r3));
  ASSERT_EQ(r3.out.size(), 3u);
  for (const Array& o : r3.out) EXPECT_EQ(o.dims(), (std::vector<std::size_t>{3, 2}));
  // A request for 0 outputs still fills one slot, as for 1. Asking for fewer outputs must not
  // alter the values of those that are made.
  for (int nlhs : {0, 1, 2}) {
    const auto r = plugin().call(nlhs, {&x, &xl, &xu, &fx});
    ASSERT_TRUE(tu::clean(r));
    ASSERT_EQ(r.out.size(), std::size_t(nlhs > 1 ? nlhs : 1));
    for (std::size_t k = 0; k < r.out.size(); ++k) EXPECT_TRUE(tu::sameBits(r.out[k].re(), r3.out[k].re()));
  }
}

TEST(BoxSmooth, OneElementBoundServesEveryPosition) {
  const std::vector<double> xs = tu::uniform(7, 5), fs = tu::uniform(7, 6, -2, 2);
  const Array x = Array::row(xs), fx = Array::row(fs);
  // Four combinations of finite and infinite bounds, so a one-element bound is tried both where
  // its stage takes part and where it is absent.
  for (double lo : {-1.5, -inf})
    for (double hi : {1.5, inf}) {
      const Array l1 = Array::scalar(lo), u1 = Array::scalar(hi);
      const Array ln = Array::row(std::vector<double>(7, lo)), un = Array::row(std::vector<double>(7, hi));
      const auto one = plugin().call(3, {&x, &l1, &u1, &fx});
      const auto full = plugin().call(3, {&x, &ln, &un, &fx});
      // A scalar lower bound beside a full upper one: each bound must be expanded by its own size,
      // not by that of the other.
      const auto mixed = plugin().call(3, {&x, &l1, &un, &fx});
      ASSERT_TRUE(tu::clean(one));
      ASSERT_TRUE(tu::clean(full));
      ASSERT_TRUE(tu::clean(mixed));
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(tu::sameBits(one.out[k].re(), full.out[k].re())) << lo << " " << hi;
        EXPECT_TRUE(tu::sameBits(mixed.out[k].re(), full.out[k].re())) << lo << " " << hi;
      }
    }
}

}  // namespace
