// pagesolve: its checks, and every solution the oracle's on the permuted stack, to the last bit
// and warning for warning, on stacks that reach every branch of the solver; through the host,
// the same as batchsolve's.
#include <cmath>
#include <random>

#include "plugins/pagesolve/stacksolve.h"
#include "tests/oracles.h"
#include "tests/test_util.h"
#include "tests/widths.h"

using namespace numplug;

namespace {

using th::Array;
using tu::ErrorCase;
using tu::Errors;
using tu::inf;
using tu::ins;
using tu::msg;
using tu::nan;

// msg(k): message k of plugins/pagesolve/interface.txt, which lists them in check order.
INSTANTIATE_TEST_SUITE_P(
    PageSolve, Errors,
    ::testing::ValuesIn(tu::errorsOf(
        "pagesolve",
        {ErrorCase{"no input", 1, [] { return std::vector<Array>{}; }, msg(1)},
         ErrorCase{"one input", 1, [] { return ins(Array::scalar(1)); }, msg(1)},
         ErrorCase{"three inputs", 1,
                   [] {
                     auto v = ins(Array::scalar(1), Array::scalar(1));
                     v.push_back(Array::scalar(1));
                     return v;
                   },
                   msg(2)},
         ErrorCase{"two outputs", 2, [] { return ins(Array::scalar(1), Array::scalar(1)); }, msg(3)},
         ErrorCase{"single A", 1,
                   [] {
                     return ins(Array::of(th::Class::Single, {1, 1}), Array::scalar(1));
                   },
                   msg(4)},
         ErrorCase{"sparse A", 1, [] { return ins(Array::scalar(1).sparse(), Array::scalar(1)); }, msg(4)},
         ErrorCase{"complex A", 1, [] { return ins(Array::complex({1, 1}, {1}, {1}), Array::scalar(1)); },
                   msg(5)},
         ErrorCase{"class of A before B", 1,
                   [] { return ins(Array::of(th::Class::Char, {1, 1}), Array::of(th::Class::Cell, {1, 1})); },
                   msg(4)},
         ErrorCase{"logical B", 1,
                   [] { return ins(Array::scalar(1), Array::of(th::Class::Logical, {1, 1})); }, msg(6)},
         ErrorCase{"complex B", 1, [] { return ins(Array::scalar(1), Array::complex({1, 1}, {1}, {1})); },
                   msg(7)},
         ErrorCase{"classes before sizes", 1,
                   [] { return ins(Array::real({2, 3}), Array::scalar(1).sparse()); }, msg(6)},
         ErrorCase{"four-dimensional A", 1, [] { return ins(Array::real({1, 1, 1, 2}), Array::scalar(1)); },
                   msg(8)},
         ErrorCase{"pages not square", 1, [] { return ins(Array::real({2, 3, 4}), Array::real({2, 1, 4})); },
                   msg(9)},
         ErrorCase{"empty pages not square", 1, [] { return ins(Array::real({0, 2}), Array::real({0, 1})); },
                   msg(9)},
         ErrorCase{"four-dimensional B", 1,
                   [] { return ins(Array::real({2, 2, 3}), Array::real({2, 1, 3, 2})); }, msg(10)},
         ErrorCase{"B a row short", 1, [] { return ins(Array::real({3, 3, 2}), Array::real({2, 1, 2})); },
                   msg(11)},
         ErrorCase{"B of the other orientation", 1,
                   [] { return ins(Array::real({3, 3, 2}), Array::real({1, 3})); }, msg(11)},
         ErrorCase{"B a page short", 1, [] { return ins(Array::real({2, 2, 3}), Array::real({2, 1, 2})); },
                   msg(12)},
         ErrorCase{"B with pages for no A", 1,
                   [] { return ins(Array::real({2, 2, 0}), Array::real({2, 1, 2})); }, msg(12)},
         ErrorCase{"B of the wrong order for no pages", 1,
                   [] { return ins(Array::real({2, 2, 0}), Array::real({3, 0})); }, msg(11)}})),
    tu::ByWhat());

using batch::Kind;
using batch::draw;

// A stack of m pages of order n, with a few pages made singular: a first column of zeros
// in page 1, of NaN in page m−2 (each where the stack has it).
std::vector<double> stackof(Kind kind, std::ptrdiff_t m, std::ptrdiff_t n, std::mt19937_64& gen) {
  std::vector<double> a = draw(kind, m * n * n, gen);
  if (n > 1)
    for (std::ptrdiff_t r = 0; r < n; ++r) {
      if (m > 1) a[1 * n * n + r] = 0.0;
      if (m > 3) a[(m - 2) * n * n + r] = nan;
    }
  return a;
}

// Right-hand side q of every page in batchsolve's layout (row i the system of page i),
// from a paged B (n-by-k-by-m) or one shared page (n-by-k).
std::vector<double> batchrhs(const std::vector<double>& b, std::ptrdiff_t m, std::ptrdiff_t n,
                             std::ptrdiff_t k, std::ptrdiff_t q, bool shared) {
  std::vector<double> v(m * n);
  for (std::ptrdiff_t i = 0; i < m; ++i)
    for (std::ptrdiff_t j = 0; j < n; ++j) v[i + j * m] = b[(shared ? 0 : i * n * k) + q * n + j];
  return v;
}

// The stack permuted into batchsolve's batch layout: A_i(j, c) at i + j·m + c·m·n.
std::vector<double> batchmatrices(const std::vector<double>& a, std::ptrdiff_t m, std::ptrdiff_t n) {
  std::vector<double> p(m * n * n);
  for (std::ptrdiff_t i = 0; i < m; ++i)
    for (std::ptrdiff_t c = 0; c < n; ++c)
      for (std::ptrdiff_t j = 0; j < n; ++j) p[i + j * m + c * m * n] = a[j + c * n + i * n * n];
  return p;
}

// Every page's solution is the oracle's (oracles.h) on the stack permuted into batchsolve's
// layout, one right-hand side at a time, with one warning per singular page whatever k is.
class StackSolve : public tu::WidthTest<> {};
INSTANTIATE_TEST_SUITE_P(Width, StackSolve, ::testing::ValuesIn(tu::widths), tu::ByWidth());
INSTANTIATE_TEST_SUITE_P(Widest, StackSolve, ::testing::Values(tu::widest), tu::ByWidth());

TEST_P(StackSolve, SameBitsAndWarningsAsTheOracleOnThePermutedStack) {
  std::mt19937_64 gen(20261225);
  // One page, two, a group and one left over, and groups with a padded last group; above
  // order 12 (where one page costs most) only two groups and a padded one.
  const std::vector<std::ptrdiff_t> counts = {1, 2, 17, 37}, large = {21};
  for (Kind kind : {Kind::Uniform, Kind::Ties, Kind::Special, Kind::Scaled}) {
    for (std::ptrdiff_t n = 1; n <= 40; ++n) {
      // One right-hand side as well up to order 7, whose pages are stored whole by shuffles;
      // at some orders four or five, solved as three and the one or two left.
      std::vector<std::ptrdiff_t> ks = n <= 7 && n % 3 != 0 ? std::vector<std::ptrdiff_t>{1, 1 + n % 3}
                                                            : std::vector<std::ptrdiff_t>{1 + n % 3};
      if (n % 5 == 2) ks.push_back(4 + n % 2);
      for (std::ptrdiff_t k : ks)
        for (std::ptrdiff_t m : n <= 12 ? counts : large) {
          for (bool shared : {false, true}) {
            const std::vector<double> a = stackof(kind, m, n, gen);
            const std::vector<double> b = draw(kind, (shared ? 1 : m) * n * k, gen);
            const std::vector<double> pa = batchmatrices(a, m, n);
            std::vector<double> want(m * n * k);
            std::size_t singular = 0;
            for (std::ptrdiff_t q = 0; q < k; ++q) {
              const oracle::Solved xq = oracle::solveeach(batchrhs(b, m, n, k, q, shared), pa, m, n);
              singular = xq.singular;
              for (std::ptrdiff_t i = 0; i < m; ++i)
                for (std::ptrdiff_t j = 0; j < n; ++j) want[j + q * n + i * n * k] = xq.out[i + j * m];
            }
            const std::string where = "kind " + std::to_string(int(kind)) + " n=" + std::to_string(n) +
                                      " k=" + std::to_string(k) + " m=" + std::to_string(m) +
                                      (shared ? " shared" : "");
            if (n > 1 && m > 3) {
              EXPECT_GE(singular, 2u) << where;
            }
            std::vector<double> x(m * n * k, -7.0);
            stacksolvewith(width(), a.data(), b.data(), x.data(), m, n, k, shared);
            EXPECT_TRUE(tu::sameBits(x, want)) << where;
            // One warning per singular page, whatever k is.
            EXPECT_EQ(th::takeLooseWarnings().size(), singular) << where;
            EXPECT_EQ(th::looseAllocations(), 0u) << where;
          }
        }
    }
  }
}

// Stacks with no singular page, so that every group, the last full one too, is stored
// whole: X the oracle's bits, and nothing written past its end (a guard of 8 pages after it).
// Batch sizes of whole groups at every width (the groups of 4 at 8 lanes among them) and
// with a group's worth and one left over.
TEST_P(StackSolve, RegularStacksStoreEveryGroupInsideX) {
  std::mt19937_64 gen(22);
  for (std::ptrdiff_t n : {1, 2, 3, 5, 7, 8, 13, 16, 17, 25, 32, 33, 40})
    for (std::ptrdiff_t k : {1, 2, 3, 4})
      for (std::ptrdiff_t m : {16, 33}) {
        std::vector<double> a = draw(Kind::Uniform, m * n * n, gen);
        for (std::ptrdiff_t i = 0; i < m; ++i)
          for (std::ptrdiff_t j = 0; j < n; ++j) a[i * n * n + j + j * n] += double(n);
        const std::vector<double> b = draw(Kind::Uniform, m * n * k, gen);
        const std::vector<double> pa = batchmatrices(a, m, n);
        const std::ptrdiff_t guard = 8 * n * k;
        std::vector<double> want(m * n * k + guard, -7.0), x(m * n * k + guard, -7.0);
        for (std::ptrdiff_t q = 0; q < k; ++q) {
          const oracle::Solved xq = oracle::solveeach(batchrhs(b, m, n, k, q, false), pa, m, n);
          for (std::ptrdiff_t i = 0; i < m; ++i)
            for (std::ptrdiff_t j = 0; j < n; ++j) want[j + q * n + i * n * k] = xq.out[i + j * m];
        }
        stacksolvewith(width(), a.data(), b.data(), x.data(), m, n, k, false);
        EXPECT_TRUE(tu::sameBits(x, want)) << "n=" << n << " k=" << k << " m=" << m;
        EXPECT_TRUE(th::takeLooseWarnings().empty()) << "n=" << n << " k=" << k << " m=" << m;
      }
}

// Through the host: the plug-in's X and warnings against batchsolve's on the permuted
// stack, for paged and shared right-hand sides.
TEST(PageSolve, MatchesBatchSolveThroughTheHost) {
  std::mt19937_64 gen(7);
  for (std::ptrdiff_t n : {1, 2, 3, 5, 8, 9, 17, 40}) {
    for (std::ptrdiff_t k : {1, 2, 3}) {
      const std::ptrdiff_t m = 21;
      const std::vector<double> a = stackof(Kind::Special, m, n, gen);
      const std::vector<double> b = draw(Kind::Special, m * n * k, gen);
      const std::size_t N = n, K = k, M = m;
      const Array A = Array::real({N, N, M}, a);
      const Array B = Array::real({N, K, M}, b);
      const Array B1 = Array::real({N, K}, std::vector<double>(b.begin(), b.begin() + n * k));
      const Array P = Array::real({M, N, N}, batchmatrices(a, m, n));
      for (bool shared : {false, true}) {
        const auto r = tu::plugin("pagesolve").call(1, {&A, shared ? &B1 : &B});
        ASSERT_TRUE(tu::clean(r));
        EXPECT_EQ(r.out[0].dims(), (std::vector<std::size_t>{N, K, M}));
        const std::vector<double> x = r.out[0].re();
        std::size_t warned = 0;
        for (std::ptrdiff_t q = 0; q < k; ++q) {
          const Array Bq = Array::matrix(M, N, batchrhs(b, m, n, k, q, shared));
          const auto rb = tu::plugin("batchsolve").call(1, {&Bq, &P});
          ASSERT_TRUE(tu::clean(rb));
          if (q == 0) warned = rb.warnings.size();
          const std::vector<double> xq = rb.out[0].re();
          std::vector<double> got(m * n);
          for (std::ptrdiff_t i = 0; i < m; ++i)
            for (std::ptrdiff_t j = 0; j < n; ++j) got[i + j * m] = x[j + q * n + i * n * k];
          EXPECT_TRUE(tu::sameBits(got, xq))
              << "n=" << n << " k=" << k << " q=" << q << (shared ? " shared" : "");
        }
        EXPECT_EQ(r.warnings.size(), warned) << "n=" << n << " k=" << k;
      }
    }
  }
}

}  // namespace
