// The lane solvers of batchsolve, boxstep and boxclip give the oracle's bits (oracles.h: one
// problem at a time in scalar arithmetic) and one warning per singular problem, at every
// vector width, on batches built to reach every branch (ties in pivot magnitude, singular
// matrices, zero rows, NaN, ±Inf, subnormals, huge and tiny scales, crossed and infinite
// bounds), for orders 1 to 40 and batch sizes around the group size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <tuple>

#include "plugins/batchsolve/gathersolve.h"
#include "plugins/boxclip/clipnewton.h"
#include "plugins/boxstep/boundstep.h"
#include "shared/boundsystem.h"
#include "tests/oracles.h"
#include "tests/test_util.h"
#include "tests/widths.h"

using namespace numplug;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// ---- Hostile batches (tests/batch_util.h) ----

using batch::Kind;
using batch::kinds;
using batch::matrices;
using batch::name;
inline std::vector<double> values(Kind kind, std::size_t count, std::mt19937_64& gen) {
  return batch::draw(kind, count, gen);
}

std::string where(Kind kind, std::ptrdiff_t n, std::ptrdiff_t m) {
  return name(kind) + " n=" + std::to_string(n) + " m=" + std::to_string(m);
}

// One test per width and order (1 to 40, each order with its own seed), so that the test
// runs and the memcheck shards share them out.
class LaneSolveOrder : public tu::WidthTest<std::tuple<int, int>> {
 protected:
  std::ptrdiff_t order() const { return std::get<1>(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Width, LaneSolveOrder,
                         ::testing::Combine(::testing::ValuesIn(tu::widths), ::testing::Range(1, 41)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                           return tu::widthname(std::get<0>(i.param)) + "_n" +
                                  std::to_string(std::get<1>(i.param));
                         });

TEST_P(LaneSolveOrder, BatchsolveKernelGivesTheOraclesBitsAndWarnings) {
  const std::ptrdiff_t n = order();
  std::mt19937_64 gen(20261224 + n);
  for (Kind kind : kinds) {
    for (std::ptrdiff_t m : batch::batchsizes(n)) {
      const std::vector<double> b = values(kind, m * n, gen), a = matrices(kind, m, n, gen);
      const oracle::Solved want = oracle::solveeach(b, a, m, n);
      std::vector<double> x(m * n, -7.0);
      gathersolvewith(width(), b.data(), a.data(), x.data(), m, n);
      ASSERT_TRUE(tu::sameBits(x, want.out)) << where(kind, n, m);
      ASSERT_EQ(th::takeLooseWarnings().size(), want.singular) << where(kind, n, m);
      ASSERT_EQ(th::looseAllocations(), 0u) << where(kind, n, m);
    }
  }
}

// Bounds that reach every case of the rule: free, lower, upper, ties on both bounds, NaN
// function values, infinite bounds, crossed bounds.
struct Boxes {
  std::vector<double> fx, x, xl, xu;
};
Boxes boxes(std::size_t count, std::mt19937_64& gen) {
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> pick(0, 11);
  Boxes b{std::vector<double>(count), std::vector<double>(count), std::vector<double>(count),
          std::vector<double>(count)};
  for (std::size_t p = 0; p < count; ++p) {
    const double x = u(gen), lo = x - 0.5 + 0.25 * u(gen), hi = x + 0.5 + 0.25 * u(gen);
    b.x[p] = x;
    b.xl[p] = lo;
    b.xu[p] = hi;
    double f = 1.5 * u(gen);
    switch (pick(gen)) {
      case 0: f = lo - x; break;  // tie on the lower bound: lower
      case 1: f = hi - x; break;  // tie on the upper bound: upper
      case 2: f = nan; break;     // lower
      case 3:
        b.xl[p] = -inf;
        b.xu[p] = inf;
        f = 1e300 * u(gen);
        break;  // free
      case 4:
        b.xl[p] = hi;
        b.xu[p] = lo;
        break;  // crossed
      case 5:
        b.xu[p] = nan;
        f = std::fabs(f) + 1.0;
        break;  // upper difference NaN: free
      default: break;
    }
    b.fx[p] = f;
  }
  return b;
}

TEST_P(LaneSolveOrder, BoundSolveGivesTheOraclesBitsAndWarnings) {
  const std::ptrdiff_t n = order();
  std::mt19937_64 gen(20261225 + 1000 * n);
  for (Kind kind : kinds) {
    for (std::ptrdiff_t m : batch::groupsizes) {
      const Boxes bx = boxes(m * n, gen);
      const std::vector<double> jac = matrices(kind, m, n, gen);
      for (bool negate : {false, true}) {
        const oracle::Solved want = oracle::boundeach(bx.fx, jac, bx.x, bx.xl, bx.xu, m, n, negate);
        std::vector<double> out(m * n, -7.0), phi = bx.fx;
        // boxclip's form clips fx in place; boxstep's leaves it alone.
        const boundbatch batch{phi.data(), jac.data(), bx.x.data(), bx.xl.data(), bx.xu.data(), m, n};
        if (negate) boundnewton(width(), batch, phi.data(), out.data());
        else boundsolve(width(), batch, out.data());
        const std::string at = where(kind, n, m) + (negate ? " clip" : " step");
        ASSERT_TRUE(tu::sameBits(out, want.out)) << at;
        ASSERT_TRUE(tu::sameBits(phi, negate ? want.clipped : bx.fx)) << at;
        ASSERT_EQ(th::takeLooseWarnings().size(), want.singular) << at;
        ASSERT_EQ(th::looseAllocations(), 0u) << at;
      }
    }
  }
}

// Every batch size from 1 to 40, at orders around the forms' boundaries (fixed orders,
// run-time orders, group sizes 16, 8 and 4): full groups, padded leftovers and leftovers
// solved one at a time all give the oracle's bits and warnings.
class LaneSolveBatchSize : public tu::WidthTest<> {};
INSTANTIATE_TEST_SUITE_P(Width, LaneSolveBatchSize, ::testing::ValuesIn(tu::widths), tu::ByWidth());

TEST_P(LaneSolveBatchSize, EveryBatchSizeGivesTheOraclesBitsAndWarnings) {
  std::mt19937_64 gen(20261226);
  for (std::ptrdiff_t n : {1, 2, 3, 4, 5, 6, 8, 9, 16, 17, 24, 25}) {
    for (std::ptrdiff_t m = 1; m <= 40; ++m) {
      for (Kind kind : {Kind::Ties, Kind::Special, Kind::Planted}) {
        const std::vector<double> b = values(kind, m * n, gen), a = matrices(kind, m, n, gen);
        const oracle::Solved want = oracle::solveeach(b, a, m, n);
        const Boxes bx = boxes(m * n, gen);
        const oracle::Solved clip = oracle::boundeach(bx.fx, a, bx.x, bx.xl, bx.xu, m, n, true);
        const std::string at = where(kind, n, m);
        std::vector<double> x(m * n, -7.0);
        gathersolvewith(width(), b.data(), a.data(), x.data(), m, n);
        ASSERT_TRUE(tu::sameBits(x, want.out)) << at;
        ASSERT_EQ(th::takeLooseWarnings().size(), want.singular) << at;
        std::vector<double> out(m * n, -7.0), phi = bx.fx;
        boundnewton(width(), boundbatch{phi.data(), a.data(), bx.x.data(), bx.xl.data(), bx.xu.data(), m, n},
                    phi.data(), out.data());
        ASSERT_TRUE(tu::sameBits(out, clip.out)) << at << " clip";
        ASSERT_TRUE(tu::sameBits(phi, clip.clipped)) << at << " clip";
        ASSERT_EQ(th::takeLooseWarnings().size(), clip.singular) << at << " clip";
        ASSERT_EQ(th::looseAllocations(), 0u) << at;
      }
    }
  }
}

// The batch solved at the vector width `width` as boxstep's and as boxclip's systems on the
// boxes bx, each against the oracle: the steps, boxclip's clipped values written back over
// its copy of fx, and one warning for each singular system.
void expectBoundedAsOracle(int width, const std::vector<double>& a, const Boxes& bx, std::ptrdiff_t m,
                           std::ptrdiff_t n, const std::string& at) {
  for (bool negate : {false, true}) {
    const oracle::Solved clip = oracle::boundeach(bx.fx, a, bx.x, bx.xl, bx.xu, m, n, negate);
    std::vector<double> out(m * n, -7.0), phi = bx.fx;
    const boundbatch batch{phi.data(), a.data(), bx.x.data(), bx.xl.data(), bx.xu.data(), m, n};
    if (negate) boundnewton(width, batch, phi.data(), out.data());
    else boundsolve(width, batch, out.data());
    const char* what = negate ? " clip" : " step";
    ASSERT_TRUE(tu::sameBits(out, clip.out)) << at << what;
    ASSERT_TRUE(tu::sameBits(phi, negate ? clip.clipped : bx.fx)) << at << what;
    ASSERT_EQ(th::takeLooseWarnings().size(), clip.singular) << at << what;
  }
}

// Groups in which the pivot steps exchange rows in some lanes and none in others, at the
// orders whose exchanges are done in whole vectors or skipped where no lane moves: every
// problem diagonally dominant (no exchange at any step), one in three uniform (the others'
// lanes stay while its lanes move), and dominant in the leading half of the rows only
// (steps without exchanges, then steps with them).
TEST_P(LaneSolveBatchSize, GroupsWithAndWithoutExchangesGiveTheOraclesBits) {
  std::mt19937_64 gen(20270105);
  std::uniform_real_distribution<double> u(-1, 1);
  const std::ptrdiff_t m = 8 * 3 + 5;
  for (std::ptrdiff_t n : {9, 10, 12, 13, 14, 15, 16, 17}) {
    for (int shape = 0; shape < 3; ++shape) {
      std::vector<double> a(m * n * n), b(m * n);
      for (double& e : a) e = u(gen);
      for (double& e : b) e = u(gen);
      for (std::ptrdiff_t i = 0; i < m; ++i) {
        if (shape == 1 && i % 3 == 0) continue;
        for (std::ptrdiff_t r = 0; r < (shape == 2 ? n / 2 : n); ++r) a[i + (r + r * n) * m] += double(n);
      }
      const oracle::Solved want = oracle::solveeach(b, a, m, n);
      const std::string at = "shape " + std::to_string(shape) + " n=" + std::to_string(n);
      std::vector<double> x(m * n, -7.0);
      gathersolvewith(width(), b.data(), a.data(), x.data(), m, n);
      ASSERT_TRUE(tu::sameBits(x, want.out)) << at;
      ASSERT_EQ(th::takeLooseWarnings().size(), 0u) << at;
      ASSERT_NO_FATAL_FAILURE(expectBoundedAsOracle(width(), a, boxes(m * n, gen), m, n, at));
    }
  }
}

// Batches whose stride is a multiple of 4 KiB (m a multiple of 512), which are copied a
// panel of groups at a time before they are solved: whole panels, a last panel padded
// past the batch, singular problems inside panels; boxclip's form clipping fx in place.
TEST_P(LaneSolveBatchSize, StridesOfWhole4KiBGiveTheOraclesBitsAndWarnings) {
  std::mt19937_64 gen(20270104);
  for (std::ptrdiff_t n : {9, 12, 24, 33, 40}) {
    for (std::ptrdiff_t m : {512, 1536}) {
      for (Kind kind : {Kind::Special, Kind::Planted}) {
        const std::vector<double> b = values(kind, m * n, gen), a = matrices(kind, m, n, gen);
        const oracle::Solved want = oracle::solveeach(b, a, m, n);
        const Boxes bx = boxes(m * n, gen);
        const std::string at = where(kind, n, m);
        std::vector<double> x(m * n, -7.0);
        gathersolvewith(width(), b.data(), a.data(), x.data(), m, n);
        ASSERT_TRUE(tu::sameBits(x, want.out)) << at;
        ASSERT_EQ(th::takeLooseWarnings().size(), want.singular) << at;
        ASSERT_NO_FATAL_FAILURE(expectBoundedAsOracle(width(), a, bx, m, n, at));
        ASSERT_EQ(th::looseAllocations(), 0u) << at;
      }
    }
  }
}

// One large system (m = 1): the blocked elimination of pivotsolvework gives the oracle's
// bits and warning, across panel boundaries, with singular columns early and late. The
// environment's NUMPLUG_LARGEST_ORDER, when set, leaves out the orders above it (order 2000
// alone takes minutes under an emulator); a test with an order left out reports itself
// skipped, naming the orders.
struct LargeCase {
  std::ptrdiff_t n;
  Kind kind;
};

void solvelarge(std::uint64_t seed, std::initializer_list<LargeCase> cases) {
  const char* limit = std::getenv("NUMPLUG_LARGEST_ORDER");
  const std::ptrdiff_t largest = limit != nullptr ? std::atoll(limit) : PTRDIFF_MAX;
  std::mt19937_64 gen(seed);
  std::string left;
  for (const LargeCase& c : cases) {
    const std::ptrdiff_t n = c.n;
    if (n > largest) {
      left += " " + std::to_string(n);
      continue;
    }
    const std::vector<double> b = values(c.kind, n, gen), a = matrices(c.kind, 1, n, gen);
    const oracle::Solved want = oracle::solveeach(b, a, 1, n);
    std::vector<double> x(n, -7.0);
    gathersolve(b.data(), a.data(), x.data(), 1, n);
    ASSERT_TRUE(tu::sameBits(x, want.out)) << where(c.kind, n, 1);
    ASSERT_EQ(th::takeLooseWarnings().size(), want.singular) << where(c.kind, n, 1);
    ASSERT_EQ(th::looseAllocations(), 0u) << where(c.kind, n, 1);
  }
  if (!left.empty()) GTEST_SKIP() << "left out above NUMPLUG_LARGEST_ORDER=" << largest << ":" << left;
}

TEST(LaneSolve, SingleLargeSystemMatchesTheOracle) {
  solvelarge(20261227, {{31, Kind::Uniform},
                        {33, Kind::Ties},
                        {64, Kind::Special},
                        {65, Kind::Planted},
                        {100, Kind::Scaled},
                        {257, Kind::Ties},
                        {300, Kind::Planted},
                        {500, Kind::Subnormal},
                        {1000, Kind::Uniform}});
}

TEST(LaneSolve, LargestSingleSystemMatchesTheOracle) { solvelarge(20261228, {{2000, Kind::Uniform}}); }

// The kernels' own entry points, as the plug-ins call them (at the widest width offered),
// give the oracle's bits and warnings.
TEST(LaneSolve, BoundstepAndClipnewtonGiveTheOraclesBits) {
  std::mt19937_64 gen(7);
  const std::ptrdiff_t m = 29, n = 5;
  const Boxes bx = boxes(m * n, gen);
  const std::vector<double> jac = matrices(Kind::Ties, m, n, gen);

  const oracle::Solved step = oracle::boundeach(bx.fx, jac, bx.x, bx.xl, bx.xu, m, n, false);
  std::vector<double> d(m * n);
  boundstep(boundbatch{bx.fx.data(), jac.data(), bx.x.data(), bx.xl.data(), bx.xu.data(), m, n}, d.data());
  EXPECT_TRUE(tu::sameBits(d, step.out));
  EXPECT_EQ(th::takeLooseWarnings().size(), step.singular);

  const oracle::Solved clip = oracle::boundeach(bx.fx, jac, bx.x, bx.xl, bx.xu, m, n, true);
  std::vector<double> phi = bx.fx, s(m * n);
  clipnewton(boundbatch{phi.data(), jac.data(), bx.x.data(), bx.xl.data(), bx.xu.data(), m, n}, phi.data(),
             s.data());
  EXPECT_TRUE(tu::sameBits(s, clip.out));
  EXPECT_TRUE(tu::sameBits(phi, clip.clipped));
  EXPECT_EQ(th::takeLooseWarnings().size(), clip.singular);
  EXPECT_GT(step.singular, 0u);  // the fixture does reach the singular path
}

// Through the test host: the plug-ins give the oracle's bits and one warning per singular
// problem, each with the solver's message, on a hostile batch with singular problems in
// several groups and among the problems left over.
TEST(LaneSolve, PluginsWarnOncePerSingularProblem) {
  std::mt19937_64 gen(11);
  const std::ptrdiff_t m = 16 * 3 + 5;
  const char* message = "Backslash: Matrix is singular to working precision.";
  for (std::ptrdiff_t n : {3, 7, 12, 20}) {
    const std::vector<double> b = values(Kind::Ties, m * n, gen), a = matrices(Kind::Planted, m, n, gen);
    const oracle::Solved want = oracle::solveeach(b, a, m, n);
    ASSERT_GT(want.singular, 1u) << n;
    static const th::Plugin batchsolve("batchsolve");
    const th::Array B = th::Array::matrix(m, n, b),
                    A = th::Array::real({std::size_t(m), std::size_t(n), std::size_t(n)}, a);
    const th::CallResult r = batchsolve.call(1, {&B, &A});
    ASSERT_TRUE(tu::clean(r)) << n;
    EXPECT_TRUE(tu::sameBits(r.out[0].re(), want.out)) << n;
    EXPECT_EQ(r.warnings, std::vector<std::string>(want.singular, message)) << n;

    const Boxes bx = boxes(m * n, gen);
    const th::Array FX = th::Array::matrix(m, n, bx.fx), J = th::Array::matrix(m, n * n, a),
                    X = th::Array::matrix(m, n, bx.x), XL = th::Array::matrix(m, n, bx.xl),
                    XU = th::Array::matrix(m, n, bx.xu);
    const oracle::Solved step = oracle::boundeach(bx.fx, a, bx.x, bx.xl, bx.xu, m, n, false);
    static const th::Plugin boxstep("boxstep");
    const th::CallResult rs = boxstep.call(1, {&FX, &J, &X, &XL, &XU});
    ASSERT_TRUE(tu::clean(rs)) << n;
    EXPECT_TRUE(tu::sameBits(rs.out[0].re(), step.out)) << n;
    EXPECT_EQ(rs.warnings, std::vector<std::string>(step.singular, message)) << n;

    const oracle::Solved clip = oracle::boundeach(bx.fx, a, bx.x, bx.xl, bx.xu, m, n, true);
    static const th::Plugin boxclip("boxclip");
    const th::CallResult rc = boxclip.call(2, {&X, &XL, &XU, &FX, &J});
    ASSERT_TRUE(tu::clean(rc)) << n;
    EXPECT_TRUE(tu::sameBits(rc.out[0].re(), clip.clipped)) << n;
    EXPECT_TRUE(tu::sameBits(rc.out[1].re(), clip.out)) << n;
    EXPECT_EQ(rc.warnings, std::vector<std::string>(clip.singular, message)) << n;
  }
}

}  // namespace
