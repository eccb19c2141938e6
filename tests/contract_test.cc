// What every plug-in owes its host, one table per duty and a row per plug-in and case: a call
// with no output requested still fills the first slot; empty inputs give empty outputs of
// the right shape at once; complex inputs are read by their real parts. (Each plug-in's
// failing calls are its table on tu::Errors, in its own test file.)
#include <functional>

#include "tests/test_util.h"

namespace {

using th::Array;
using tu::inf;
using tu::ins;
using Dims = std::vector<std::size_t>;
using Inputs = std::function<std::vector<Array>()>;

// GoogleTest takes only letters, digits and underscores in a parameter name and refuses duplicates
// within a suite, so text such as "0x3 batch" has to go through tu::caseName. Two rows of one
// plug-in therefore need texts that still differ afterwards.
std::string rowName(const std::string& plugin, const std::string& what) {
  return tu::caseName(plugin + " " + what);
}

// ---- No output requested ------------------------------------------------------------------

struct NoOutput {
  std::string plugin;
  // A function rather than ready arrays: the test builds fresh inputs for each call it makes.
  Inputs inputs;
  std::vector<double> first;  // the first output, to the bit
};
// GoogleTest finds this overload by argument lookup and prints the plug-in's name for a failing
// row; without it the struct would be dumped as raw bytes.
void PrintTo(const NoOutput& c, std::ostream* os) { *os << c.plugin; }

class NoOutputRequested : public ::testing::TestWithParam<NoOutput> {};

TEST_P(NoOutputRequested, StillFillsTheFirstSlot) {
  const NoOutput& c = GetParam();
  // Both counts must give the same single output. A host that requests nothing still has room for
  // one result, so a plug-in may not take 0 as leave to skip its work.
  for (int nlhs : {0, 1}) {
    const auto r = tu::plugin(c.plugin).call(nlhs, c.inputs());
    ASSERT_TRUE(tu::clean(r)) << "nlhs=" << nlhs;
    // Checked with ASSERT because the next line indexes out[0].
    ASSERT_EQ(r.out.size(), 1u) << "nlhs=" << nlhs;
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), c.first)) << "nlhs=" << nlhs;
  }
}

Array s(double v) { return Array::scalar(v); }

// The answers can be worked by hand. batchsolve takes the right-hand side first and pagesolve the
// matrix first, so (3, 2) and (2, 3) both give 3/2 = 1.5. seriessum weights 1, t and 2t²−1 at t =
// 0.5 by 1, 2 and 3: 1 + 1 − 1.5 = 0.5. grampack gives (3·3 + 4·4)/2 = 12.5. The test name is the
// plug-in alone, so a second row for the same plug-in would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(
    Plugins, NoOutputRequested,
    ::testing::Values(NoOutput{"batchsolve", [] { return ins(s(3), s(2)); }, {1.5}},
                      NoOutput{"pagesolve", [] { return ins(s(2), s(3)); }, {1.5}},
                      NoOutput{"boxstep", [] { return ins(s(0.5), s(2), s(0), s(-1), s(1)); }, {0.25}},
                      NoOutput{"boxclip", [] { return ins(s(0), s(-1), s(1), s(-5)); }, {-1}},
                      NoOutput{"boxsmooth", [] { return ins(s(0), s(4), s(9), s(3)); }, {6}},
                      NoOutput{"gaussprob",
                               [] {
                                 return ins(Array::row({0, -inf}));
                               },
                               {0.5, 0}},
                      NoOutput{"gaussquant",
                               [] {
                                 return ins(Array::row({0.5, 1}));
                               },
                               {0, inf}},
                      NoOutput{"seriesmatrix", [] { return ins(s(2), s(-1), s(1), s(0.25)); }, {1, 0.25}},
                      NoOutput{"seriessum",
                               [] {
                                 return ins(Array::matrix(3, 1, {1, 2, 3}), s(0.5), s(3), s(-1), s(1));
                               },
                               {0.5}},
                      NoOutput{"grampack",
                               [] {
                                 return ins(Array::row({3, 4}), s(1), s(2));
                               },
                               {12.5}},
                      NoOutput{"trifill", [] { return ins(s(4)); }, {4}}),
    [](const auto& info) { return info.param.plugin; });

// ---- Empty inputs -------------------------------------------------------------------------

struct Empty {
  std::string plugin, what;
  int nlhs;
  Inputs inputs;
  std::vector<Dims> out;  // the dimensions of every filled slot
};
void PrintTo(const Empty& c, std::ostream* os) { *os << c.plugin << " " << c.what; }

class EmptyInputs : public ::testing::TestWithParam<Empty> {};

TEST_P(EmptyInputs, GiveEmptyOutputsOfTheirShape) {
  const Empty& c = GetParam();
  const auto r = tu::plugin(c.plugin).call(c.nlhs, c.inputs());
  ASSERT_TRUE(tu::clean(r));
  // The count must match before the loop, which indexes both lists by the same k.
  ASSERT_EQ(r.out.size(), c.out.size());
  for (std::size_t k = 0; k < c.out.size(); ++k) EXPECT_EQ(r.out[k].dims(), c.out[k]) << "output " << k + 1;
}

// Joins the dimensions for a case name: {3, 0, 2} becomes "3x0x2".
std::string shape(const Dims& d) {
  std::string t;
  for (std::size_t k = 0; k < d.size(); ++k) t += (k ? "x" : "") + std::to_string(d[k]);
  return t;
}

// The input functions run long after this function has returned, so those that use its local
// variables capture them by value; a reference to m, n or d would dangle by then.
std::vector<Empty> emptyCases() {
  std::vector<Empty> v;
  // The cast comes before the shift because shifting a 32-bit int by 40 is undefined.
  const std::size_t huge = std::size_t(1) << 40;
  // Batches of m problems of dimension n: m or n zero, one of them far beyond any allocation.
  for (Dims b : {Dims{0, 3}, Dims{4, 0}, Dims{0, 0}, Dims{0, huge}}) {
    const std::size_t m = b[0], n = b[1];
    const std::string what = shape(b) + " batch";
    // A is 0-by-0 whatever m and n are, even for the 0-by-3 batch, so the result can take its
    // shape only from B.
    v.push_back({"batchsolve", what, 1, [=] { return ins(Array::matrix(m, n), Array::matrix(0, 0)); }, {b}});
    v.push_back({"boxstep",
                 what,
                 1,
                 [=] {
                   return ins(Array::matrix(m, n), Array::matrix(0, 0), Array::matrix(m, n),
                              Array::matrix(m, n), Array::matrix(m, n));
                 },
                 {b}});
    // The second output is optional, so both counts are tried; each slot filled must have the
    // batch's shape.
    for (int nlhs : {1, 2})
      v.push_back({"boxclip", what + " " + std::to_string(nlhs) + " outputs", nlhs,
                   [=] {
                     return ins(Array::matrix(m, n), Array::matrix(m, n), Array::matrix(m, n),
                                Array::matrix(m, n), Array::matrix(0, 0));
                   },
                   std::vector<Dims>(nlhs, b)});
  }
  // Stacks of m pages of order n with k right-hand sides: no pages, pages of order 0, no
  // right-hand sides; one of the dimensions far beyond any allocation.
  for (Dims x : {Dims{3, 2, 0}, Dims{0, 2, 4}, Dims{3, 0, 2}, Dims{0, huge, huge}, Dims{2, huge, 0}}) {
    // The row is written as the shape of the solution: n rows, k columns, m pages. {3, 0, 2} thus
    // has two 3-by-3 matrices and nothing to solve for.
    const std::size_t n = x[0], k = x[1], m = x[2];
    v.push_back({"pagesolve",
                 shape(x) + " paged",
                 1,
                 [=] {
                   return ins(Array::real({n, n, m}), Array::real({n, k, m}));
                 },
                 {x}});
    // A shared right-hand side has no page dimension, so it is empty only if n or k is 0. Without
    // this condition {2, huge, 0} would ask for a real 2-by-2^40 array, and {3, 2, 0} would pass a
    // right-hand side that is not empty. The result still has m pages.
    if (n == 0 || k == 0)
      v.push_back({"pagesolve",
                   shape(x) + " shared",
                   1,
                   [=] {
                     return ins(Array::real({n, n, m}), Array::real({n, k}));
                   },
                   {x}});
  }
  // The single element of the lower bound must stretch to no elements at all, not turn the outputs
  // into one element.
  v.push_back(
      {"boxsmooth",
       "0x3 with one-element lower bound",
       3,
       [] { return ins(Array::matrix(0, 3), Array::scalar(1), Array::matrix(0, 3), Array::matrix(0, 3)); },
       {{0, 3}, {0, 3}, {0, 3}}});
  for (const char* name : {"gaussprob", "gaussquant"})
    for (Dims d : {Dims{0, 0}, Dims{0, 3}, Dims{5, 0}, Dims{3, 0, 2}, Dims{0, huge}})
      v.push_back({name, shape(d), 1, [=] { return ins(Array::real(d)); }, {d}});
  // seriesmatrix: n columns for the rows of x, up to the most a size can ask for.
  struct {
    // The column count is a double because it is passed as a numeric scalar; the largest one here
    // is 2^31 − 1.
    double n;
    // xm and xn are the dimensions of x, m and cols those expected of the result. The rows count
    // the elements of x, so 0 columns at a 3-by-1 x give 3-by-0, which is empty although x is not.
    std::size_t xm, xn, m, cols;
  } series[] = {{4, 0, 1, 0, 4},
                {4, 0, 0, 0, 4},
                {0, 3, 1, 3, 0},
                {0, 0, 0, 0, 0},
                {2147483647.0, 0, 3, 0, 2147483647}};
  for (auto c : series)
    v.push_back({"seriesmatrix",
                 std::to_string(long(c.n)) + " columns of " + shape({c.xm, c.xn}) + " points",
                 1,
                 [=] {
                   return ins(Array::scalar(c.n), Array::scalar(0), Array::scalar(1),
                              Array::matrix(c.xm, c.xn));
                 },
                 {{c.m, c.cols}}});
  // Unlike the elementwise plug-ins, trifill does not keep the shape of an empty input: 1-by-0 and
  // 0-by-2^40 both come back as 0-by-0, in each mode.
  for (Dims d : {Dims{0, 0}, Dims{1, 0}, Dims{0, 1}, Dims{0, huge}})
    for (double mode : {0.0, 1.0, 2.0})
      v.push_back({"trifill",
                   shape(d) + " mode " + std::to_string(int(mode)),
                   1,
                   [=] { return ins(Array::real(d), Array::scalar(mode)); },
                   {{0, 0}}});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Plugins, EmptyInputs, ::testing::ValuesIn(emptyCases()),
                         [](const auto& info) { return rowName(info.param.plugin, info.param.what); });

// ---- Complex inputs read as real ----------------------------------------------------------

struct Complex {
  std::string plugin, what;
  int nlhs;
  Inputs complex, real;       // the call, and the same call with the real parts only
  std::vector<double> first;  // the first output to the bit, where given
  std::size_t copies;         // the first outputs, made as copies of a complex input: imaginary part +0
};
void PrintTo(const Complex& c, std::ostream* os) { *os << c.plugin << " " << c.what; }

class ComplexInputs : public ::testing::TestWithParam<Complex> {};

// The complex call is compared with its real twin, output by output. As both could be wrong in the
// same way, rows with a hand-worked answer also fix the first output itself.
TEST_P(ComplexInputs, AreReadByTheirRealParts) {
  const Complex& c = GetParam();
  const auto z = tu::plugin(c.plugin).call(c.nlhs, c.complex());
  const auto x = tu::plugin(c.plugin).call(c.nlhs, c.real());
  ASSERT_TRUE(tu::clean(z));
  ASSERT_TRUE(tu::clean(x));
  ASSERT_EQ(z.out.size(), x.out.size());
  if (!c.first.empty()) {
    EXPECT_TRUE(tu::sameBits(z.out[0].re(), c.first));
  }
  for (std::size_t k = 0; k < z.out.size(); ++k) {
    EXPECT_TRUE(tu::sameBits(z.out[k].re(), x.out[k].re())) << "output " << k + 1;
    // Outputs numbered below copies stay complex with an imaginary part of +0, compared by bits so
    // that −0 fails too; later outputs must be stored as real.
    if (k < c.copies) {
      EXPECT_TRUE(tu::sameBits(z.out[k].im(), std::vector<double>(z.out[k].numel(), 0.0)))
          << "output " << k + 1;
    } else {
      EXPECT_FALSE(z.out[k].isComplex()) << "output " << k + 1;
    }
  }
}

Array z(std::vector<std::size_t> dims, std::vector<double> re, std::vector<double> im) {
  return Array::complex(std::move(dims), std::move(re), std::move(im));
}

std::vector<Complex> complexCases() {
  std::vector<Complex> v = {
      {"batchsolve",
       "B and A",
       1,
       [] {
         // One problem of order 2 with A = diag(2, 4) laid out in a row of four: 1/2 and 2/4 give
         // 0.5 twice. The imaginary parts are nonzero so that any use of them would shift the
         // result.
         return ins(z({1, 2}, {1, 2}, {5, 5}), z({1, 4}, {2, 0, 0, 4}, {9, 9, 9, 9}));
       },
       [] {
         return ins(Array::row({1, 2}), Array::row({2, 0, 0, 4}));
       },
       {0.5, 0.5},
       0},
      {"boxstep",
       "fx, J and x",
       1,
       [] {
         return ins(z({1, 1}, {-5}, {100}), z({1, 1}, {3}, {1}), z({1, 1}, {0}, {-100}), s(-1), s(1));
       },
       [] { return ins(s(-5), s(3), s(0), s(-1), s(1)); },
       {1},
       0},
      {"seriesmatrix",
       "n, a and x",
       1,
       [] {
         // The count 3+7i must be read as 3 columns. The point 0.5 in [0, 2] maps to t = −0.5, and
         // 1, t, 2t²−1 give 1, −0.5, −0.5.
         return ins(z({1, 1}, {3}, {7}), z({1, 1}, {0}, {1}), s(2), z({1, 1}, {0.5}, {-2}));
       },
       [] { return ins(s(3), s(0), s(2), s(0.5)); },
       {1, -0.5, -0.5},
       0},
      {"grampack",
       "X",
       1,
       [] {
         // Both calls ask tu::uniform for (12, 3) and rely on getting the same numbers each time.
         // No answer is fixed here, so only the comparison of the two calls tests this row.
         return ins(z({2, 6}, tu::uniform(12, 3), tu::uniform(12, 4)), s(3), s(2));
       },
       [] { return ins(Array::matrix(2, 6, tu::uniform(12, 3)), s(3), s(2)); },
       {},
       0},
      // The outputs start as copies of fx (in boxclip, output 1): a complex fx must not lend
      // them its imaginary part.
      {"boxsmooth",
       "fx",
       3,
       [] {
         return ins(Array::matrix(1, 2), s(-1), s(1), z({1, 2}, {0.5, -3}, {2, -7}));
       },
       [] {
         return ins(Array::matrix(1, 2), s(-1), s(1), Array::row({0.5, -3}));
       },
       {},
       3},
  };
  // With two outputs only the first is a copy of fx, so copies stays 1 and the second must be
  // real. Of fx, 0.5 lies within [−1, 1] and stays, while −5 ends at the bound −1.
  for (int nlhs : {1, 2})
    v.push_back({"boxclip",
                 "fx, " + std::to_string(nlhs) + " outputs",
                 nlhs,
                 [] {
                   return ins(Array::matrix(1, 2), Array::row({-1, -1}), Array::row({1, 1}),
                              z({1, 2}, {0.5, -5}, {3, 3}), Array::row({2, 0, 0, 2}));
                 },
                 [] {
                   return ins(Array::matrix(1, 2), Array::row({-1, -1}), Array::row({1, 1}),
                              Array::row({0.5, -5}), Array::row({2, 0, 0, 2}));
                 },
                 {0.5, -1},
                 1});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Plugins, ComplexInputs, ::testing::ValuesIn(complexCases()),
                         [](const auto& info) { return rowName(info.param.plugin, info.param.what); });

}  // namespace
