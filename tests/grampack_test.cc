// grampack through the test host: checks and messages, worked rows, layout, sizes.

#include "tests/oracles.h"
#include "tests/test_util.h"

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::msg;
using tu::inf;
using tu::nan;

const th::Plugin& plugin() { return tu::plugin("grampack"); }

// The qualified call matters: a plain ins with three arrays would pick this same overload and
// never return. Sizes come in as arrays here so that a case can give m or n a wrong class, shape
// or storage.
std::vector<Array> ins(Array x, Array m, Array n) {
  return tu::ins(std::move(x), std::move(m), std::move(n));
}
// Takes m and n as doubles so that NaN, Inf, fractions such as 2.9 and values past 32 bits reach
// the plug-in as they are, with no conversion on the test's side.
std::vector<Array> ins(Array x, double m, double n) {
  return ins(std::move(x), Array::scalar(m), Array::scalar(n));
}
th::CallResult call(int nlhs, const std::vector<Array>& in) { return plugin().call(nlhs, in); }

// Named because several cases share them. Inf, 2^31 and -2^31 - 1 all give the range message for
// m, while NaN has a message of its own.
const tu::Msg kRangeM = tu::msg(7);
const tu::Msg kRangeN = tu::msg(9);
const tu::Msg kNanM = tu::msg(6);

// msg(k): message k of plugins/grampack/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    GramPack, Errors,
    ::testing::ValuesIn(tu::errorsOf(
        "grampack",
        {ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
         ErrorCase{"two inputs", 1,
                   [] {
                     // Starts from a list of the right length and drops n, so that the count is
                     // what the case is about.
                     auto v = ins(Array::scalar(1), 1, 1);
                     v.pop_back();
                     return v;
                   },
                   msg(1)},
         ErrorCase{"four inputs", 1,
                   [] {
                     // A fourth argument of an acceptable class, which leaves the count as the
                     // reason for the message.
                     auto v = ins(Array::scalar(1), 1, 1);
                     v.push_back(Array::scalar(1));
                     return v;
                   },
                   msg(1)},
         ErrorCase{"count before outputs", 2, [] { return std::vector<Array>{}; }, msg(1)},
         ErrorCase{"two outputs", 2, [] { return ins(Array::scalar(1), 1, 1); }, msg(2)},
         ErrorCase{
             "outputs before class", 2,
             [] {
               // The char X is wrong as well and alone would give message 3, as the next case
               // shows; message 2 here proves that the output count is checked before the classes.
               return ins(Array::of(th::Class::Char, {1, 1}), 1, 1);
             },
             msg(2)},
         ErrorCase{"char X", 1, [] { return ins(Array::of(th::Class::Char, {1, 1}), 1, 1); }, msg(3)},
         ErrorCase{
             "single m", 1,
             [] { return ins(Array::scalar(1), Array::of(th::Class::Single, {1, 1}), Array::scalar(1)); },
             msg(3)},
         ErrorCase{
             "int32 n", 1,
             [] { return ins(Array::scalar(1), Array::scalar(1), Array::of(th::Class::Int32, {1, 1})); },
             msg(3)},
         ErrorCase{"sparse X", 1, [] { return ins(Array::scalar(1).sparse(), 1, 1); }, msg(3)},
         ErrorCase{"sparse n", 1,
                   [] { return ins(Array::scalar(1), Array::scalar(1), Array::scalar(1).sparse()); }, msg(3)},
         ErrorCase{
             "class before scalar", 1,
             [] { return ins(Array::scalar(1), Array::row({1, 1}), Array::of(th::Class::Logical, {1, 1})); },
             msg(3)},
         ErrorCase{"m of two", 1,
                   [] { return ins(Array::scalar(1), Array::row({1, 1}), Array::row({1, 1})); }, msg(4)},
         ErrorCase{"empty m", 1, [] { return ins(Array::scalar(1), Array::matrix(0, 0), Array::scalar(1)); },
                   msg(4)},
         ErrorCase{"n of two", 1, [] { return ins(Array::scalar(1), Array::scalar(1), Array::matrix(2, 1)); },
                   msg(5)},
         ErrorCase{"NaN m", 1, [] { return ins(Array::scalar(1), nan, 1); }, kNanM},
         ErrorCase{"Inf m", 1, [] { return ins(Array::scalar(1), inf, 1); }, kRangeM},
         ErrorCase{"m of 2^31", 1, [] { return ins(Array::scalar(1), 2147483648.0, 1); }, kRangeM},
         ErrorCase{"m below -2^31", 1, [] { return ins(Array::scalar(1), -2147483649.0, 1); }, kRangeM},
         ErrorCase{"m before n", 1, [] { return ins(Array::scalar(1), nan, nan); }, kNanM},
         ErrorCase{"NaN n", 1, [] { return ins(Array::scalar(1), 1, nan); }, msg(8)},
         ErrorCase{"-Inf n", 1, [] { return ins(Array::scalar(1), 1, -inf); }, kRangeN},
         ErrorCase{"n of 1e10", 1, [] { return ins(Array::scalar(1), 1, 1e10); }, kRangeN},
         ErrorCase{"one column short", 1, [] { return ins(Array::matrix(2, 5), 3, 2); }, msg(10)},
         ErrorCase{"truncated m", 1, [] { return ins(Array::matrix(2, 9), 2.9, 3.2); }, msg(10)},
         // 65536·65536 wraps to 0 in 32 bits; taken exactly it matches no empty row.
         ErrorCase{"product past 32 bits", 1, [] { return ins(Array::matrix(1, 0), 65536, 65536); }, msg(10)},
         ErrorCase{"negative product", 1, [] { return ins(Array::matrix(1, 6), -2, 3); }, msg(10)},
         ErrorCase{"negative m and n matching", 1, [] { return ins(Array::matrix(1, 6), -2, -3); }, msg(11)},
         ErrorCase{"negative m, n = 0", 1, [] { return ins(Array::matrix(3, 0), -3, 0); }, msg(11)},
         ErrorCase{"negative n, m = 0", 1, [] { return ins(Array::matrix(3, 0), 0, -5); }, msg(12)},
         // h = m(m+1)/2 is about 2^61 here, past any array: refused before scratch is taken.
         ErrorCase{"huge triangle", 1, [] { return ins(Array::matrix(1, 0), 2147483647, 0); }, msg(13)},
         // l·h = 2^40 · (2^20·(2^20+1)/2) does not fit in 64 bits.
         ErrorCase{"rows times triangle past 64 bits", 1,
                   [] { return ins(Array::matrix(std::size_t(1) << 40, 0), 1048576, 0); }, msg(13)},
         // 2^31 packed values for one row: more than the host grants, refused cleanly.
         ErrorCase{"scratch past the allocator", 1, [] { return ins(Array::matrix(1, 0), 65536, 0); },
                   msg(14)}})),
    tu::ByWhat());

// A row of P from the definition of the Gram matrix, the sums spelt out in their order.
struct RowCase {
  const char* what;
  // Doubles, since one case passes 2.9 and 3.2 and expects the results of m = 2 and n = 3.
  double m, n;
  // One row of X, n groups of m values each. For m = 2, n = 2 the row {a, b, c, d} holds the
  // groups (a, b) and (c, d), so a and c belong to the first variable and b and d to the second.
  std::vector<double> row;
  // The m(m+1)/2 values of the upper triangle, row by row: for m = 3 the order is 11, 12, 13, 22,
  // 23, 33. Diagonal sums are halved and the others are not.
  std::vector<double> packed;
};

// None of these is exact in binary, so the products round and the order of the additions can show
// in the last bit.
double a = 0.1, b = -0.7, c = 1.3, d = 2.9;
// The brackets fix the order of the sums, each starting from 0.0 and adding one group at a time,
// with the halving last; regrouping a sum may change its bits. In the last row Inf·Inf gives Inf,
// Inf·0 gives NaN and 0·0 stays 0, so a NaN must not spread to its neighbours.
const RowCase kRows[] = {
    {"m = 1: half the sum of squares", 1, 3, {a, b, c}, {(((0.0 + a * a) + b * b) + c * c) * 0.5}},
    {"m = 2, n = 1", 2, 1, {a, b}, {(0.0 + a * a) * 0.5, 0.0 + a* b, (0.0 + b * b) * 0.5}},
    {"m = 2, n = 2",
     2,
     2,
     {a, b, c, d},
     {((0.0 + a * a) + c * c) * 0.5, (0.0 + a * b) + c* d, ((0.0 + b * b) + d * d) * 0.5}},
    {"m = 3, n = 1",
     3,
     1,
     {a, b, c},
     {(0.0 + a * a) * 0.5, 0.0 + a* b, 0.0 + a* c, (0.0 + b * b) * 0.5, 0.0 + b* c, (0.0 + c * c) * 0.5}},
    {"truncated sizes 2.9 and 3.2",
     2.9,
     3.2,
     {a, b, c, d, a, b},
     {(((0.0 + a * a) + c * c) + a * a) * 0.5, ((0.0 + a * b) + c * d) + a* b,
      (((0.0 + b * b) + d * d) + b * b) * 0.5}},
    {"Inf and NaN propagate", 2, 1, {inf, 0.0}, {inf, nan, 0.0}},
};

TEST(GramPack, WorkedRowsToTheBit) {
  for (const RowCase& r : kRows) {
    const Array X = Array::row(r.row);
    const auto res = call(1, ins(X.clone(), r.m, r.n));
    // An assertion that ends the test, because out[0] is read next and a call that failed need not
    // have one.
    ASSERT_TRUE(tu::clean(res)) << r.what;
    // One row in, one row out. The truncated case must give 1 by 3, the width for m = 2, and not a
    // width worked out from 2.9.
    EXPECT_EQ(res.out[0].dims(), (std::vector<std::size_t>{1, r.packed.size()})) << r.what;
    EXPECT_TRUE(tu::sameBits(res.out[0].re(), r.packed)) << r.what;
  }
}

TEST(GramPack, EveryRowMatchesTheDefinition) {
  // l = 1 and m·n = 1 take the plain-copy path of the transposing copies.
  struct {
    std::ptrdiff_t l, m, n;
  } cases[] = {{7, 1, 1}, {1, 4, 3}, {7, 1, 5}, {7, 2, 3}, {9, 3, 1}, {5, 4, 4}, {6, 5, 2}, {3, 10, 7}};
  for (auto k : cases) {
    // The last argument differs from case to case: 25 for m = 1, n = 1 and 148 for m = 10, n = 7.
    const std::vector<double> x = tu::uniform(k.l * k.m * k.n, 11 + k.m * 13 + k.n);
    const auto r = call(1, ins(Array::matrix(k.l, k.m * k.n, x), double(k.m), double(k.n)));
    ASSERT_TRUE(tu::clean(r)) << k.l << " " << k.m << " " << k.n;
    // For l = 3, m = 10, n = 7 the input is 3 by 70 and the output 3 by 55.
    EXPECT_EQ(r.out[0].dims(),
              (std::vector<std::size_t>{std::size_t(k.l), std::size_t(k.m * (k.m + 1) / 2)}));
    // Equality to the bit ties the oracle to the plug-in's order of summation; changing that order
    // in one of them can break this check although both stay accurate.
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), oracle::grampacked(x, k.l, k.m, k.n)))
        << k.l << " " << k.m << " " << k.n;
  }
}

TEST(GramPack, EmptySizesGiveZerosOfTheirShape) {
  struct {
    const char* what;
    // Columns of X are given apart from m and n because they must equal the product of the
    // truncated sizes: m = -0.7 and n = 5 need 0 columns.
    std::size_t l, cols;
    double m, n;
    // Expected width m(m+1)/2 from the truncated m: 4 gives 10, and 65536 gives 65536·65537/2 =
    // 2147516416, which no longer fits a signed 32-bit integer.
    std::size_t h;
  } cases[] = {
      {"n = 0: all zero", 3, 0, 4, 0, 10},
      {"m = 0", 4, 0, 0, 5, 0},
      {"m = -0.7 acts as 0", 2, 0, -0.7, 5, 0},
      {"no rows", 0, 6, 2, 3, 3},
      {"no rows, m·n past 32 bits", 0, std::size_t(1) << 32, 65536, 65536, 2147516416},
      // No Gram matrix is taken for an empty batch, whatever m.
      {"no rows, m of 2^31 - 1", 0, 2147483647, 2147483647, 1, std::size_t(2147483647) * 1073741824},
  };
  for (auto c : cases) {
    // X has no elements in any of these cases, since l or cols is 0, so even the huge column
    // counts need no data.
    const auto r = call(1, ins(Array::matrix(c.l, c.cols), c.m, c.n));
    ASSERT_TRUE(tu::clean(r)) << c.what;
    EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{c.l, c.h})) << c.what;
    // Only the n = 0 case has elements to visit, 3 by 10 of them; for the others the shape is the
    // whole check. Comparing bits with 0 also refuses -0.0, which == would let through.
    for (double v : r.out[0].re()) ASSERT_EQ(tu::bits(v), 0u) << c.what;
  }
}

}  // namespace
