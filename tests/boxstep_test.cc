// The bound rule and the bounded Newton system on plain arrays, and boxstep through the
// test host: checks and messages, batch layout, warnings, sizes.
#include "shared/boundsystem.h"
#include "shared/pivotsolve.h"
#include "tests/oracles.h"
#include "tests/test_util.h"

using namespace numplug;

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::ins;
using tu::inf;
using tu::nan;

const th::Plugin& plugin() { return tu::plugin("boxstep"); }

// ---- boundclip ----------------------------------------------------------------------------

struct ClipCase {
  const char* what;
  double f, x, xl, xu;
  boundcase c;
  double phi;
};

class BoundClipCases : public ::testing::TestWithParam<ClipCase> {};

TEST_P(BoundClipCases, GiveCaseAndValue) {
  const ClipCase& k = GetParam();
  double phi = -7.0;
  EXPECT_EQ(boundclip(k.f, k.x, k.xl, k.xu, &phi), k.c) << k.what;
  EXPECT_TRUE(tu::sameBits({phi}, {k.phi})) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, BoundClipCases,
    ::testing::Values(ClipCase{"inside", 0.5, 0, -1, 1, boundfree, 0.5},
                      ClipCase{"below the lower bound", -5, 0, -1, 1, boundlower, -1},
                      ClipCase{"above the upper bound", 3, 0, -1, 1, boundupper, 1},
                      ClipCase{"tie at the lower bound", -1, 0, -1, 1, boundlower, -1},
                      ClipCase{"tie at the upper bound", 1, 0, -1, 1, boundupper, 1},
                      ClipCase{"differences are rounded", 0, 0.3, 0.1, 0.2, boundupper, 0.2 - 0.3},
                      ClipCase{"NaN f is the lower case", nan, 0.25, -1, 1, boundlower, -1.25},
                      ClipCase{"NaN lower bound is the lower case", 0.5, 0, nan, 1, boundlower, nan},
                      ClipCase{"NaN upper bound leaves f free", 0.5, 0, -1, nan, boundfree, 0.5},
                      ClipCase{"-Inf lower bound never active", -1e308, 0, -inf, 1, boundfree, -1e308},
                      ClipCase{"+Inf upper bound never active", 1e308, 0, -1, inf, boundfree, 1e308},
                      ClipCase{"both bounds infinite", -3, 2, -inf, inf, boundfree, -3},
                      ClipCase{"+Inf f reaches an infinite upper bound", inf, 0, -1, inf, boundupper, inf},
                      ClipCase{"crossed bounds, f above xl - x", 2, 0, 1, -1, boundupper, -1},
                      ClipCase{"crossed bounds, f between", 0, 0, 1, -1, boundlower, 1}),
    tu::ByWhat());

// ---- boundsystem --------------------------------------------------------------------------

TEST(BoundSystem, BoundRowsAreMinusIdentityFreeRowsTheJacobian) {
  // Problem 1 of a batch of m = 2, n = 3: component 0 at its lower bound, 1 free, 2 at its
  // upper bound. The Jacobian rows of components at a bound are NaN: they must not enter M.
  const std::ptrdiff_t m = 2, n = 3;
  std::vector<double> fx(m * n, 0.0), x(m * n, 0.0), xl(m * n, -1.0), xu(m * n, 1.0), j(m * n * n, nan);
  auto at = [&](std::ptrdiff_t i, std::ptrdiff_t r, std::ptrdiff_t c) -> double& {
    return j[i + r * m + c * m * n];
  };
  fx[1 + 0 * m] = -4;
  fx[1 + 1 * m] = 0.25;
  fx[1 + 2 * m] = 9;
  at(1, 1, 0) = 2;
  at(1, 1, 1) = 3;
  at(1, 1, 2) = 5;
  std::vector<double> msys(n * n, 7.0), v(n, 7.0);  // stale contents are overwritten
  boundsystem(boundbatch{fx.data(), j.data(), x.data(), xl.data(), xu.data(), m, n}, 1, msys.data(),
              v.data());
  EXPECT_TRUE(tu::sameBits(v, {-1, 0.25, 1}));
  EXPECT_TRUE(tu::sameBits(msys, {-1, 2, 0, 0, 3, 0, 0, 5, -1}));
}

// ---- boxstep through the host -------------------------------------------------------------

// A valid call for m = 2, n = 2 with one argument replaced.
std::vector<Array> valid(int replace = -1, Array with = Array()) {
  std::vector<Array> v = ins(Array::matrix(2, 2), Array::real({2, 2, 2}), Array::matrix(2, 2),
                             Array::matrix(2, 2), Array::matrix(2, 2));
  if (replace >= 0) v[replace] = std::move(with);
  return v;
}

// msg(k): message k of plugins/boxstep/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    BoxStep, Errors,
    ::testing::ValuesIn(tu::errorsOf("boxstep", {
        ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
        ErrorCase{"four inputs", 1, [] { auto v = valid(); v.pop_back(); return v; }, msg(1)},
        ErrorCase{"six inputs", 1, [] { auto v = valid(); v.push_back(Array::scalar(1)); return v; },
                  msg(1)},
        ErrorCase{"two outputs", 2, [] { return valid(); }, msg(2)},
        ErrorCase{"char fx", 1, [] { return valid(0, Array::of(th::Class::Char, {2, 2})); },
                  msg(3)},
        ErrorCase{"single J", 1, [] { return valid(1, Array::of(th::Class::Single, {2, 4})); },
                  msg(3)},
        ErrorCase{"sparse J", 1, [] { return valid(1, Array::real({2, 4}).sparse()); },
                  msg(3)},
        ErrorCase{"J one element short", 1, [] { return valid(1, Array::matrix(2, 3)); }, msg(4)},
        // 1·65536·65536 wraps to 0 in 32 bits; taken exactly it matches no empty J.
        ErrorCase{"oversized product", 1,
                  [] { return ins(Array::matrix(1, 65536), Array::matrix(0, 0), Array::matrix(1, 65536),
                                  Array::matrix(1, 65536), Array::matrix(1, 65536)); },
                  msg(4)},
        ErrorCase{"x size", 1, [] { return valid(2, Array::matrix(1, 3)); }, msg(5)},
        ErrorCase{"xl size", 1, [] { return valid(3, Array::matrix(5, 1)); }, msg(6)},
        ErrorCase{"xu size", 1, [] { return valid(4, Array::matrix(0, 0)); }, msg(7)},
        ErrorCase{"sizes before the class of x", 1,
                  [] { auto v = valid(2, Array::of(th::Class::Char, {2, 2})); v[3] = Array::scalar(0); return v; },
                  msg(6)},
        // Inputs 3 to 5 are refused before anything reads them; the test host faults on a
        // read of non-double or sparse data, which failsWith reports.
        ErrorCase{"char x", 1, [] { return valid(2, Array::of(th::Class::Char, {2, 2})); },
                  msg(3)},
        ErrorCase{"int32 xl", 1, [] { return valid(3, Array::of(th::Class::Int32, {4, 1})); },
                  msg(3)},
        ErrorCase{"logical xu", 1, [] { return valid(4, Array::of(th::Class::Logical, {2, 2})); },
                  msg(3)},
        ErrorCase{"sparse x", 1, [] { return valid(2, Array::matrix(2, 2).sparse()); },
                  msg(3)},
        ErrorCase{"sparse xu", 1, [] { return valid(4, Array::matrix(2, 2).sparse()); },
                  msg(3)}})),
    tu::ByWhat());

// A random batch's arguments in their natural shapes.
std::vector<Array> inputs(const batch::Box& b) {
  const std::size_t um = b.m, un = b.n;
  return ins(Array::matrix(um, un, b.fx), Array::real({um, un, un}, b.j), Array::matrix(um, un, b.x),
             Array::matrix(um, un, b.xl), Array::matrix(um, un, b.xu));
}

TEST(BoxStep, SolvesTheBoundedSystemOfEveryProblem) {
  for (std::ptrdiff_t n : {1, 2, 3, 5}) {
    const batch::Box b(9, n, 20 + n);
    std::vector<Array> in = inputs(b);
    const auto r = plugin().call(1, in);
    ASSERT_TRUE(tu::clean(r));
    EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{9, std::size_t(n)}));
    EXPECT_TRUE(
        tu::sameBits(r.out[0].re(), oracle::boundeach(b.fx, b.j, b.x, b.xl, b.xu, b.m, b.n, false).out))
        << "n=" << n;
    EXPECT_TRUE(r.warnings.empty());
    // Any shape with the right element counts is the same batch.
    in[1] = Array::matrix(9, n * n, b.j);
    in[2] = Array::row(b.x);
    const auto r2 = plugin().call(1, in);
    ASSERT_TRUE(tu::clean(r2));
    EXPECT_TRUE(tu::sameBits(r2.out[0].re(), r.out[0].re()));
  }
}

TEST(BoxStep, WorkedExamplesGiveTheirStepToTheBit) {
  // n = 1 below the lower bound: M = (-1), phi = -1, d = 1.
  std::vector<Array> one =
      ins(Array::scalar(-5), Array::scalar(3), Array::scalar(0), Array::scalar(-1), Array::scalar(1));
  auto r = plugin().call(1, one);
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].at(0), 1.0);

  // Every component at a bound: M = -I and d = -phi, to the bit.
  std::vector<Array> bound = ins(
      Array::matrix(1, 3, {-5, 7, -0.5}), Array::matrix(1, 9, std::vector<double>(9, nan)),
      Array::matrix(1, 3, {0.5, 0.5, 0.5}), Array::matrix(1, 3, {-1, -1, 0}), Array::matrix(1, 3, {1, 1, 1}));
  r = plugin().call(1, bound);
  ASSERT_TRUE(tu::clean(r));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {-(-1 - 0.5), -(1 - 0.5), -(0 - 0.5)}));

  // Every component free: d = J⁻¹·fx as the solver gives it.
  std::vector<double> jac = {4, 1, 2, 3}, f = {1, 2};
  std::vector<Array> free = ins(Array::matrix(1, 2, f), Array::matrix(1, 4, jac), Array::matrix(1, 2),
                                Array::matrix(1, 2, {-inf, -inf}), Array::matrix(1, 2, {inf, inf}));
  r = plugin().call(1, free);
  ASSERT_TRUE(tu::clean(r));
  pivotsolve(jac.data(), f.data(), f.data(), 2, 1);
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), f));
}

TEST(BoxStep, SingularProblemWarnsOnceAndGivesInfRow) {
  // Problem 0: both components free with Jacobian rows (0, 1) and (0, 2); problem 1: both at
  // their lower bound. The first is singular, the second is solved.
  const Array fx = Array::matrix(2, 2, {1, -5, 1, -5});
  const Array jac = Array::real({2, 2, 2}, {0, 9, 0, 9, 1, 9, 2, 9});
  const Array x = Array::matrix(2, 2), xl = Array::matrix(2, 2, {-inf, -1, -inf, -2}),
              xu = Array::matrix(2, 2, {inf, 1, inf, 1});
  const auto r = plugin().call(1, {&fx, &jac, &x, &xl, &xu});
  ASSERT_TRUE(tu::clean(r));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], tu::singular);
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {inf, 1, inf, 2}));
}

}  // namespace
