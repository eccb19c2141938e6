// trifill through the test host: checks and messages, the three modes, complex input,
// the side of the triangle for every element count, and the round trip with grampack.
#include <limits>

#include "plugins/trifill/unpacktriangle.h"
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

const th::Plugin& plugin() { return tu::plugin("trifill"); }

th::CallResult call(int nlhs, const std::vector<Array>& in) { return plugin().call(nlhs, in); }

const tu::Msg kImproper = tu::msg(7);

// msg(k): message k of plugins/trifill/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    TriFill, Errors,
    ::testing::ValuesIn(tu::errorsOf(
        "trifill",
        {ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
         ErrorCase{"three inputs", 1,
                   [] {
                     auto v = ins(Array::scalar(1), Array::scalar(1));
                     v.push_back(Array::scalar(1));
                     return v;
                   },
                   msg(2)},
         ErrorCase{"two outputs", 2, [] { return ins(Array::scalar(1)); }, msg(3)},
         ErrorCase{"outputs before class", 2,
                   [] {
                     return ins(Array::of(th::Class::Char, {1, 1}));
                   },
                   msg(3)},
         ErrorCase{"char V", 1,
                   [] {
                     return ins(Array::of(th::Class::Char, {1, 3}));
                   },
                   msg(4)},
         ErrorCase{"logical V", 1, [] { return ins(Array::of(th::Class::Logical, {1, 1})); }, msg(4)},
         ErrorCase{"sparse V", 1, [] { return ins(Array::row({1, 2, 3}).sparse()); }, msg(5)},
         ErrorCase{"3-D V of six elements", 1, [] { return ins(Array::real({1, 3, 2})); }, msg(6)},
         ErrorCase{
             "N = 2", 1,
             [] {
               return ins(Array::row({1, 2}));
             },
             kImproper},
         ErrorCase{"N = 4", 1, [] { return ins(Array::matrix(2, 2)); }, kImproper},
         ErrorCase{"N = 5", 1, [] { return ins(Array::matrix(5, 1)); }, kImproper},
         ErrorCase{
             "N = 7", 1,
             [] {
               return ins(Array::row({1, 2, 3, 4, 5, 6, 7}));
             },
             kImproper},
         ErrorCase{"size before mode", 1, [] { return ins(Array::row({1, 2}), Array::matrix(0, 0)); },
                   kImproper},
         ErrorCase{"char mode", 1, [] { return ins(Array::scalar(1), Array::of(th::Class::Char, {1, 1})); },
                   msg(9)},
         ErrorCase{"int32 mode", 1, [] { return ins(Array::scalar(1), Array::of(th::Class::Int32, {1, 1})); },
                   msg(9)},
         ErrorCase{"sparse mode", 1, [] { return ins(Array::scalar(1), Array::scalar(1).sparse()); },
                   msg(10)},
         ErrorCase{"0-by-0 mode", 1, [] { return ins(Array::scalar(1), Array::matrix(0, 0)); }, msg(11)},
         ErrorCase{"1-by-0 mode", 1, [] { return ins(Array::scalar(1), Array::matrix(1, 0)); }, msg(11)}})),
    tu::ByWhat());

// Matrices below are written row by row, as they print.
std::vector<double> byRows(std::size_t l, std::vector<double> rows) {
  std::vector<double> w(l * l);
  for (std::size_t r = 0; r < l; ++r)
    for (std::size_t c = 0; c < l; ++c) w[r + c * l] = rows[r * l + c];
  return w;
}

TEST(TriFill, WorkedModesGiveTheirMatrix) {
  struct {
    std::vector<double> v;
    double mode;
    std::size_t l;
    std::vector<double> rows;
  } cases[] = {
      {{7}, 0, 1, {7}},
      {{7}, 1, 1, {7}},
      {{7}, 2, 1, {7}},
      {{1, 2, 3}, 0, 2, {1, 2, 2, 3}},
      {{1, 2, 3}, 1, 2, {1, 2, 0, 3}},
      {{1, 2, 3}, 2, 2, {1, 0, 2, 3}},
      {{1, 2, 3, 4, 5, 6}, 0, 3, {1, 2, 3, 2, 4, 5, 3, 5, 6}},
      {{1, 2, 3, 4, 5, 6}, 1, 3, {1, 2, 3, 0, 4, 5, 0, 0, 6}},
      {{1, 2, 3, 4, 5, 6}, 2, 3, {1, 0, 0, 2, 4, 0, 3, 5, 6}},
      {{nan, -inf, -0.0}, 0, 2, {nan, -inf, -inf, -0.0}},
  };
  for (auto& c : cases) {
    const auto r = call(1, ins(Array::row(c.v), Array::scalar(c.mode)));
    ASSERT_TRUE(tu::clean(r)) << c.v.size() << " mode " << c.mode;
    EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{c.l, c.l}));
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), byRows(c.l, c.rows))) << c.v.size() << " mode " << c.mode;
    EXPECT_FALSE(r.out[0].isComplex());
  }
}

TEST(TriFill, EachModeValueSelectsItsTriangle) {
  // What each second input selects; 1, 2 or 0, read from the first element only.
  const std::vector<double> v = {1, 2, 3};
  const std::vector<double> upper = byRows(2, {1, 2, 0, 3}), lower = byRows(2, {1, 0, 2, 3}),
                            sym = byRows(2, {1, 2, 2, 3});
  struct {
    const char* what;
    Array mode;
    const std::vector<double>* want;
  } cases[] = {
      {"1.7", Array::scalar(1.7), &upper},
      {"2.5", Array::scalar(2.5), &lower},
      {"0.9", Array::scalar(0.9), &sym},
      {"3", Array::scalar(3), &sym},
      {"-1", Array::scalar(-1), &sym},
      {"NaN", Array::scalar(nan), &sym},
      {"Inf", Array::scalar(inf), &sym},
      {"2^32 + 1", Array::scalar(4294967297.0), &sym},
      {"vector (2, 1)", Array::row({2, 1}), &lower},
      {"complex 1 + 5i", Array::complex({1, 1}, {1}, {5}), &upper},
  };
  for (auto& c : cases) {
    const auto r = call(1, ins(Array::row(v), std::move(c.mode)));
    ASSERT_TRUE(tu::clean(r)) << c.what;
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), *c.want)) << c.what;
  }
  const auto none = call(1, ins(Array::row(v)));
  ASSERT_TRUE(tu::clean(none));
  EXPECT_TRUE(tu::sameBits(none.out[0].re(), sym));
}

TEST(TriFill, AnyShapeOfVIsReadByPosition) {
  const auto m = call(1, ins(Array::matrix(2, 3, {1, 2, 3, 4, 5, 6})));
  const auto c = call(1, ins(Array::matrix(6, 1, {1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(tu::clean(m));
  ASSERT_TRUE(tu::clean(c));
  EXPECT_TRUE(tu::sameBits(m.out[0].re(), byRows(3, {1, 2, 3, 2, 4, 5, 3, 5, 6})));
  EXPECT_TRUE(tu::sameBits(c.out[0].re(), m.out[0].re()));
}

TEST(TriFill, LargerTrianglesAgainstThePackedPositions) {
  // Cell (i, j), i >= j, holds element j·l − j(j−1)/2 + (i − j) of V; modes 1 and 2 are
  // each other's transposes and hold zeros off their triangle (the oracle's unpacked).
  const std::ptrdiff_t l = 37, n = l * (l + 1) / 2;
  const std::vector<double> v = tu::uniform(n, 9);
  for (int mode = 0; mode < 3; ++mode) {
    const auto r = call(1, ins(Array::row(v), Array::scalar(mode)));
    ASSERT_TRUE(tu::clean(r));
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), oracle::unpacked(v, l, mode))) << "mode " << mode;
  }
}

TEST(TriFillKernel, WritesEveryCellWhateverTheOutputHeld) {
  // Hosts need not hand over cleared matrices: mode 0 writes every cell, modes 1 and 2
  // clear what they do not fill.
  const std::vector<double> v = {1, 2, 3, 4, 5, 6};
  const std::vector<double> want[] = {byRows(3, {1, 2, 3, 2, 4, 5, 3, 5, 6}),
                                      byRows(3, {1, 2, 3, 0, 4, 5, 0, 0, 6}),
                                      byRows(3, {1, 0, 0, 2, 4, 0, 3, 5, 6})};
  for (int mode = 0; mode < 3; ++mode) {
    std::vector<double> w(9, 99.0);
    unpacktriangle(v.data(), w.data(), 3, mode);
    EXPECT_TRUE(tu::sameBits(w, want[mode])) << "mode " << mode;
  }
}

TEST(TriFill, ComplexVExpandsBothPartsAlike) {
  const std::vector<double> re = {1, 2, 3, 4, 5, 6}, im = {-1, -2, -3, -4, -5, -6};
  for (int mode = 0; mode < 3; ++mode) {
    const auto rc = call(1, ins(Array::complex({1, 6}, re, im), Array::scalar(mode)));
    const auto rr = call(1, ins(Array::row(re), Array::scalar(mode)));
    const auto ri = call(1, ins(Array::row(im), Array::scalar(mode)));
    ASSERT_TRUE(tu::clean(rc));
    ASSERT_TRUE(rc.out[0].isComplex());
    EXPECT_TRUE(tu::sameBits(rc.out[0].re(), rr.out[0].re())) << "mode " << mode;
    EXPECT_TRUE(tu::sameBits(rc.out[0].im(), ri.out[0].re())) << "mode " << mode;
  }
  // Mode 0 is symmetric in both parts (not conjugate-symmetric): W(0, 1) = W(1, 0) = 2 − 2i.
  const auto r = call(1, ins(Array::complex({1, 6}, re, im)));
  ASSERT_TRUE(tu::clean(r));
  EXPECT_EQ(r.out[0].im()[1], -2.0);
  EXPECT_EQ(r.out[0].im()[3], -2.0);
}

// The side for an element count, against exact 128-bit arithmetic: every triangular count
// gives its side, its neighbours are refused. Sides up to 23170 take the 32-bit square
// root; beyond it the counts no longer fit 8N + 1 in 32 bits.
unsigned __int128 tri(unsigned __int128 l) { return l * (l + 1) / 2; }

void expectSide(std::size_t l) {
  const std::size_t n = static_cast<std::size_t>(tri(l));
  std::size_t side = 0;
  EXPECT_TRUE(triangleside(n, &side)) << "l = " << l;
  EXPECT_EQ(side, l);
  if (l > 1) {
    EXPECT_FALSE(triangleside(n - 1, &side)) << "l = " << l;
  }
  if (l > 0) {
    EXPECT_FALSE(triangleside(n + 1, &side)) << "l = " << l;
  }
}

TEST(TriFillSide, EveryTriangularCount) {
  for (std::size_t l = 0; l <= 30000; ++l) expectSide(l);
  // Around the end of the 32-bit branch (8N + 1 <= 2^31 − 1 up to N = 268435455).
  for (std::size_t n = 268435455 - 40000; n <= 268435455 + 40000; ++n) {
    std::size_t side = 0;
    const bool ok = triangleside(n, &side);
    const std::size_t want = static_cast<std::size_t>(0.5 * (std::sqrt(8.0 * double(n) + 1.0) - 1.0));
    ASSERT_EQ(ok, tri(want) == n) << "N = " << n;
  }
  // Large sides up to the last whose count fits in 64 bits (l = 6074000999).
  std::mt19937_64 gen(5);
  for (int k = 0; k < 20000; ++k) expectSide(30000 + gen() % 6074000970u);
  const std::size_t sides[] = {94906265u,   94906266u,   94906267u,   3037000499u, 3037000500u,
                               4294967295u, 4294967296u, 6074000998u, 6074000999u};
  for (std::size_t l : sides) expectSide(l);
  std::size_t side = 0;
  EXPECT_FALSE(triangleside(std::numeric_limits<std::size_t>::max(), &side));
}

// A row of grampack's result expanded by trifill is the Gram matrix with halved diagonal: the
// oracle's packed row, unpacked symmetrically.
TEST(TriFill, ExpandsGramPackRows) {
  const th::Plugin& grampack = tu::plugin("grampack");
  const std::ptrdiff_t l = 4, m = 5, n = 3, h = m * (m + 1) / 2;
  const std::vector<double> x = tu::uniform(l * m * n, 21);
  const std::vector<double> packed = oracle::grampacked(x, l, m, n);
  const Array X = Array::matrix(l, m * n, x), M = Array::scalar(m), N = Array::scalar(n);
  const auto p = grampack.call(1, {&X, &M, &N});
  ASSERT_TRUE(tu::clean(p));
  const std::vector<double> pv = p.out[0].re();
  for (std::ptrdiff_t i = 0; i < l; ++i) {
    std::vector<double> row, want;
    for (std::ptrdiff_t k = 0; k < h; ++k) row.push_back(pv[i + k * l]);
    for (std::ptrdiff_t k = 0; k < h; ++k) want.push_back(packed[i + k * l]);
    const auto w = call(1, ins(Array::row(row)));
    ASSERT_TRUE(tu::clean(w));
    EXPECT_TRUE(tu::sameBits(w.out[0].re(), oracle::unpacked(want, m, 0))) << "row " << i;
  }
}

}  // namespace
