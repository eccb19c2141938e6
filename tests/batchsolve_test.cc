// batchsolve through the test host: checks and messages, batch layout, warnings, sizes.

#include "tests/oracles.h"
#include "tests/test_util.h"

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::ins;
using tu::inf;

// Drives the batchsolve plug-in through the test host. A table of bad calls pins down which
// message each one ends with, then batches are solved and compared with a reference solver, and
// singular problems are counted by their warnings. The solving tests assert a clean result before
// they touch an output, because a call that ended in an error need not have filled out[0].
const th::Plugin& plugin() { return tu::plugin("batchsolve"); }

// msg(k): message k of plugins/batchsolve/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    BatchSolve, Errors,
    ::testing::ValuesIn(tu::errorsOf(
        "batchsolve",
        {ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
         ErrorCase{"one input", 1, [] { return ins(Array::scalar(1)); }, msg(1)},
         ErrorCase{"three inputs", 1,
                   [] {
                     // Array declares a move constructor and so cannot be copied; the extra input
                     // is therefore appended as a temporary.
                     auto v = ins(Array::scalar(1), Array::scalar(1));
                     v.push_back(Array::scalar(1));
                     return v;
                   },
                   msg(1)},
         ErrorCase{"two outputs", 2, [] { return ins(Array::scalar(1), Array::scalar(1)); }, msg(2)},
         ErrorCase{"count before class", 2,
                   [] {
                     // One char input with two outputs asked for breaks the input count, the
                     // output count and the class rule at once, so message 1 shows that the input
                     // count is tested first.
                     return ins(Array::of(th::Class::Char, {1, 1}));
                   },
                   msg(1)},
         ErrorCase{"char B", 1, [] { return ins(Array::of(th::Class::Char, {1, 1}), Array::scalar(1)); },
                   msg(3)},
         ErrorCase{"single A", 1, [] { return ins(Array::scalar(1), Array::of(th::Class::Single, {1, 1})); },
                   msg(3)},
         ErrorCase{"sparse A", 1, [] { return ins(Array::scalar(1), Array::scalar(1).sparse()); }, msg(3)},
         ErrorCase{"logical B", 1,
                   [] { return ins(Array::of(th::Class::Logical, {2, 2}), Array::scalar(1)); }, msg(3)},
         ErrorCase{
             "one element short", 1,
             [] {
               return ins(Array::matrix(3, 2), Array::real({3, 7}));
             },
             msg(4)},
         ErrorCase{"one element over", 1,
                   [] { return ins(Array::matrix(3, 2), Array::real({3, 2, 2, 1, 2})); }, msg(4)},
         // 1·65536·65536 wraps to 0 in 32 bits; taken exactly it matches no empty A.
         ErrorCase{"oversized product", 1, [] { return ins(Array::matrix(1, 65536), Array::matrix(0, 0)); },
                   msg(4)}})),
    tu::ByWhat());

TEST(BatchSolve, SolvesEveryProblemOfTheBatch) {
  for (std::ptrdiff_t n : {1, 2, 3, 5}) {
    const std::ptrdiff_t m = 7;
    const std::vector<double> b = tu::uniform(m * n, 5 + n);
    const std::vector<double> a = tu::uniform(m * n * n, 50 + n);
    const Array B = Array::matrix(m, n, b);
    // Both shapes share one buffer. Entry (j, k) of problem i sits at i + j·m + k·m·n, which is
    // column j + k·n of the m-by-n² matrix, so the two calls must agree.
    const Array A3 = Array::real({std::size_t(m), std::size_t(n), std::size_t(n)}, a);
    const Array A2 = Array::matrix(m, n * n, a);
    const auto r3 = plugin().call(1, {&B, &A3});
    const auto r2 = plugin().call(1, {&B, &A2});
    ASSERT_TRUE(tu::clean(r3));
    ASSERT_TRUE(tu::clean(r2));
    EXPECT_EQ(r3.out[0].dims(), (std::vector<std::size_t>{std::size_t(m), std::size_t(n)}));
    EXPECT_TRUE(tu::sameBits(r3.out[0].re(), oracle::solveeach(b, a, m, n).out)) << "n=" << n;
    EXPECT_TRUE(tu::sameBits(r2.out[0].re(), r3.out[0].re())) << "n=" << n;
    EXPECT_TRUE(r3.warnings.empty());
  }
}

TEST(BatchSolve, SingularProblemWarnsOnceAndGivesInfRow) {
  // Problem 0 has a zero first column, problem 1 is [2 1; 1 3] with b = (3, 4).
  const Array B = Array::matrix(2, 2, {1, 3, 1, 4});
  // Problem i takes every second element from i on: 0, 0, 1, 2 gives [0 1; 0 2] and 2, 1, 1, 3
  // gives [2 1; 1 3].
  const Array A = Array::real({2, 2, 2}, {0, 2, 0, 1, 1, 1, 2, 3});
  const auto r = plugin().call(1, {&B, &A});
  ASSERT_TRUE(tu::clean(r));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], tu::singular);
  const auto x = r.out[0].re();
  // The output is 2-by-2 by columns, so elements 0 and 2 are problem 0 and elements 1 and 3
  // problem 1, whose solution (1, 1) must survive its singular neighbour.
  EXPECT_EQ(x[0], inf);
  EXPECT_EQ(x[2], inf);
  EXPECT_NEAR(x[1], 1.0, 1e-15);
  EXPECT_NEAR(x[3], 1.0, 1e-15);
}

TEST(BatchSolve, OneWarningPerSingularProblem) {
  const Array B = Array::matrix(3, 1, {1, 2, 3});
  const Array A = Array::matrix(3, 1, {0, 4, 0});  // n = 1 runs no pivot test: NaN, no warning
  const auto r1 = plugin().call(1, {&B, &A});
  ASSERT_TRUE(tu::clean(r1));
  EXPECT_TRUE(r1.warnings.empty());
  EXPECT_TRUE(std::isnan(r1.out[0].at(0)));
  // 2 / 4, unaffected by the zero matrices on either side.
  EXPECT_EQ(r1.out[0].at(1), 0.5);

  // Data left out means zeros.
  const Array B2 = Array::matrix(3, 2);
  const Array A2 = Array::matrix(3, 4);  // three all-zero problems
  const auto r2 = plugin().call(1, {&B2, &A2});
  ASSERT_TRUE(tu::clean(r2));
  EXPECT_EQ(r2.warnings.size(), 3u);
}

}  // namespace
