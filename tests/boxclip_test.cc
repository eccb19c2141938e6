// boxclip through the test host: both modes, the step against boxstep's result, the late
// Jacobian check, checks and messages.

#include "tests/test_util.h"

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::ins;
using tu::inf;
using tu::nan;

const th::Plugin& plugin() { return tu::plugin("boxclip"); }

// A valid step-mode call for m = 2, n = 2 with one argument replaced.
std::vector<Array> valid(int replace = -1, Array with = Array()) {
  std::vector<Array> v = ins(Array::matrix(2, 2), Array::matrix(2, 2), Array::matrix(2, 2),
                             Array::matrix(2, 2), Array::real({2, 2, 2}));
  if (replace >= 0) v[replace] = std::move(with);
  return v;
}

// failsWith also requires a clean end: no fault, so nothing read that is not double and
// full, and output 1 of the late Jacobian check reclaimed by the host.
// msg(k): message k of plugins/boxclip/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    BoxClip, Errors,
    ::testing::ValuesIn(tu::errorsOf("boxclip", {
        ErrorCase{"three inputs", 1, [] { auto v = valid(); v.resize(3); return v; },
                  msg(1)},
        ErrorCase{"six inputs", 1, [] { auto v = valid(); v.push_back(Array::scalar(1)); return v; },
                  msg(1)},
        ErrorCase{"three outputs", 3, [] { return valid(); }, msg(2)},
        ErrorCase{"char x", 2, [] { return valid(0, Array::of(th::Class::Char, {2, 2})); },
                  msg(3)},
        ErrorCase{"sparse xl", 1, [] { return valid(1, Array::matrix(2, 2).sparse()); },
                  msg(3)},
        ErrorCase{"two outputs without a Jacobian", 2, [] { auto v = valid(); v.pop_back(); return v; },
                  msg(4)},
        ErrorCase{"xl size", 1, [] { return valid(1, Array::matrix(2, 3)); }, msg(5)},
        ErrorCase{"xu size", 2, [] { return valid(2, Array::matrix(0, 0)); }, msg(6)},
        ErrorCase{"fx size", 1, [] { return valid(3, Array::matrix(1, 5)); }, msg(7)},
        ErrorCase{"sizes before the class of fx", 1,
                  [] { auto v = valid(3, Array::of(th::Class::Single, {2, 2})); v[2] = Array::scalar(0); return v; },
                  msg(6)},
        // Inputs 3 to 5 are refused before anything reads them.
        ErrorCase{"char xu", 1, [] { return valid(2, Array::of(th::Class::Char, {2, 2})); },
                  msg(3)},
        ErrorCase{"int8 fx", 1, [] { return valid(3, Array::of(th::Class::Int8, {4, 1})); },
                  msg(3)},
        ErrorCase{"sparse fx", 2, [] { return valid(3, Array::matrix(2, 2).sparse()); },
                  msg(3)},
        // After output 1 is in its slot.
        ErrorCase{"J one element short", 2, [] { return valid(4, Array::matrix(2, 3)); }, msg(8)},
        ErrorCase{"oversized product", 2,
                  [] { return ins(Array::matrix(1, 65536), Array::matrix(1, 65536), Array::matrix(1, 65536),
                                  Array::matrix(1, 65536), Array::matrix(0, 0)); },
                  msg(8)},
        ErrorCase{"single J", 2, [] { return valid(4, Array::of(th::Class::Single, {2, 4})); },
                  msg(3)},
        ErrorCase{"sparse J", 2, [] { return valid(4, Array::matrix(2, 4).sparse()); },
                  msg(3)}})),
    tu::ByWhat());

TEST(BoxClip, ValuesModeIgnoresTheFifthInput) {
  std::vector<Array> in = valid(4, Array::of(th::Class::Char, {1, 3}));
  for (int nlhs : {0, 1}) {
    const auto r = plugin().call(nlhs, in);
    ASSERT_TRUE(tu::clean(r));
    EXPECT_EQ(r.out.size(), 1u);
  }
  in[4] = Array::matrix(7, 7).sparse();
  EXPECT_TRUE(tu::clean(plugin().call(1, in)));
}

TEST(BoxClip, WorkedExamplesGiveTheirValueAndStep) {
  struct {
    double fx, phi, step;
  } cases[] = {{0.5, 0.5, -0.25}, {-5, -1, -1}};
  for (auto c : cases) {
    std::vector<Array> in =
        ins(Array::scalar(0), Array::scalar(-1), Array::scalar(1), Array::scalar(c.fx), Array::scalar(2));
    const auto r = plugin().call(2, in);
    ASSERT_TRUE(tu::clean(r));
    EXPECT_EQ(r.out[0].at(0), c.phi);
    EXPECT_EQ(r.out[1].at(0), c.step);
  }
}

TEST(BoxClip, RuleHoldsInBothModes) {
  // One problem of six components: ties, NaN f, infinite bounds, crossed bounds.
  const Array x = Array::matrix(1, 6, {0, 0, 0.25, 0, 0, 0});
  const Array xl = Array::matrix(1, 6, {-1, -1, -1, -inf, -1, 1});
  const Array xu = Array::matrix(1, 6, {1, 1, 1, 1, inf, -1});
  const Array fx = Array::matrix(1, 6, {-1, 1, nan, -1e300, 1e300, 2});
  const std::vector<double> want = {-1, 1, -1.25, -1e300, 1e300, -1};
  std::vector<double> eye(36, 0.0);
  for (int k = 0; k < 6; ++k) eye[k + 6 * k] = 1.0;
  const Array jac = Array::matrix(1, 36, eye);
  const auto values = plugin().call(1, {&x, &xl, &xu, &fx});
  const auto step = plugin().call(2, {&x, &xl, &xu, &fx, &jac});
  ASSERT_TRUE(tu::clean(values));
  ASSERT_TRUE(tu::clean(step));
  EXPECT_TRUE(tu::sameBits(values.out[0].re(), want));
  EXPECT_TRUE(tu::sameBits(step.out[0].re(), want));
  // With an identity Jacobian, a component at a bound steps onto it (S = phi) and a free
  // one by its Newton step (S = -phi).
  EXPECT_TRUE(tu::sameBits(step.out[1].re(), {-1, 1, -1.25, 1e300, -1e300, -1}));
}

TEST(BoxClip, StepIsMinusBoxStepAndValuesMatchBothModes) {
  const th::Plugin& boxstep = tu::plugin("boxstep");
  for (std::ptrdiff_t n : {1, 2, 4}) {
    const std::ptrdiff_t m = 11;
    const std::size_t um = m, un = n;
    const batch::Box b(m, n, 50 + n);
    const Array X = Array::matrix(um, un, b.x), XL = Array::matrix(um, un, b.xl),
                XU = Array::matrix(um, un, b.xu), F = Array::matrix(um, un, b.fx),
                J = Array::real({um, un, un}, b.j);
    const auto s = plugin().call(2, {&X, &XL, &XU, &F, &J});
    const auto v = plugin().call(1, {&X, &XL, &XU, &F});
    const auto d = boxstep.call(1, {&F, &J, &X, &XL, &XU});
    ASSERT_TRUE(tu::clean(s));
    ASSERT_TRUE(tu::clean(v));
    ASSERT_TRUE(tu::clean(d));
    std::vector<double> minus = d.out[0].re();
    for (double& e : minus) e = -e;
    EXPECT_TRUE(tu::sameBits(s.out[1].re(), minus)) << "n=" << n;
    EXPECT_TRUE(tu::sameBits(s.out[0].re(), v.out[0].re())) << "n=" << n;
    EXPECT_EQ(s.out[1].dims(), (std::vector<std::size_t>{um, un}));
  }
}

TEST(BoxClip, OutputOneHasTheShapeOfFx) {
  // x is 2-by-3 and fx 3-by-2: elements are matched by linear position.
  const Array x = Array::matrix(2, 3), xl = Array::real({6}, std::vector<double>(6, -1)),
              xu = Array::row(std::vector<double>(6, 1));
  const Array fx = Array::matrix(3, 2, {-5, 0.5, 5, 0.25, -0.25, 1});
  std::vector<double> eye(2 * 9, 0.0);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) eye[i + k * 2 + k * 6] = 1.0;
  const Array jac = Array::matrix(2, 9, eye);
  const auto r = plugin().call(2, {&x, &xl, &xu, &fx, &jac});
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{3, 2}));
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {-1, 0.5, 1, 0.25, -0.25, 1}));
  EXPECT_EQ(r.out[1].dims(), (std::vector<std::size_t>{2, 3}));
  EXPECT_TRUE(tu::sameBits(r.out[1].re(), {-1, -0.5, 1, -0.25, 0.25, 1}));
}

TEST(BoxClip, SingularProblemWarnsAndGivesMinusInfRow) {
  // Problem 0 is free with Jacobian rows (0, 1) and (0, 2); problem 1 is clipped.
  const Array x = Array::matrix(2, 2), xl = Array::matrix(2, 2, {-inf, -1, -inf, -1}),
              xu = Array::matrix(2, 2, {inf, 1, inf, 1}), fx = Array::matrix(2, 2, {3, -5, 4, 5});
  const Array jac = Array::real({2, 2, 2}, {0, 9, 0, 9, 1, 9, 2, 9});
  const auto r = plugin().call(2, {&x, &xl, &xu, &fx, &jac});
  ASSERT_TRUE(tu::clean(r));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], tu::singular);
  EXPECT_TRUE(tu::sameBits(r.out[0].re(), {3, -1, 4, 1}));
  EXPECT_TRUE(tu::sameBits(r.out[1].re(), {-inf, -1, -inf, 1}));
}

}  // namespace
