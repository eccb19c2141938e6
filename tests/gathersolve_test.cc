// batchsolve's kernel, and pivotsolve problem by problem, give the oracle's bits (oracles.h)
// and one warning per singular problem on random batches of every kind of batch_util.h. The
// kernel eliminates several problems side by side and falls back to one problem at a time
// around singular matrices; neither may change a result bit or the number of warnings.
#include <random>
#include <string>

#include "plugins/batchsolve/gathersolve.h"
#include "shared/pivotsolve.h"
#include "tests/oracles.h"
#include "tests/test_util.h"
#include "tests/widths.h"

using namespace numplug;

namespace {

using batch::Kind;
using batch::draw;

struct Batch {
  Kind kind;
  std::ptrdiff_t n, m;
  std::vector<double> b, a;
  oracle::Solved want;
  std::string where() const {
    return "kind " + std::to_string(int(kind)) + " n=" + std::to_string(n) + " m=" + std::to_string(m);
  }
};

// The batches with their oracle solutions, drawn once for all the tests below.
const std::vector<Batch>& batches() {
  static const std::vector<Batch> all = [] {
    std::vector<Batch> v;
    std::mt19937_64 gen(20261222);
    for (Kind kind : {Kind::Uniform, Kind::Small, Kind::Special, Kind::Scaled})
      for (std::ptrdiff_t n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33})
        for (std::ptrdiff_t m : {1, 5, 10, 15, 16, 49, 61}) {
          Batch t{kind, n, m, draw(kind, m * n, gen), draw(kind, m * n * n, gen), {}};
          t.want = oracle::solveeach(t.b, t.a, m, n);
          v.push_back(std::move(t));
        }
    return v;
  }();
  return all;
}

class GatherSolve : public tu::WidthTest<> {};
INSTANTIATE_TEST_SUITE_P(Width, GatherSolve, ::testing::ValuesIn(tu::widths), tu::ByWidth());
INSTANTIATE_TEST_SUITE_P(Widest, GatherSolve, ::testing::Values(tu::widest), tu::ByWidth());

TEST_P(GatherSolve, SameBitsAndWarningsAsTheOracle) {
  for (const Batch& t : batches()) {
    std::vector<double> x(t.m * t.n, -7.0);
    gathersolvewith(width(), t.b.data(), t.a.data(), x.data(), t.m, t.n);
    EXPECT_TRUE(tu::sameBits(x, t.want.out)) << t.where();
    EXPECT_EQ(th::takeLooseWarnings().size(), t.want.singular) << t.where();
    EXPECT_EQ(th::looseAllocations(), 0u) << t.where();
  }
}

TEST(PivotSolve, EachProblemGivesTheOraclesBitsAndWarning) {
  for (const Batch& t : batches()) {
    std::vector<double> each(t.m * t.n);
    batch::solveeach(t.b.data(), t.a.data(), each.data(), t.m, t.n,
                     [](double* s, double* v, std::ptrdiff_t n) { pivotsolve(s, v, v, n, 1); });
    EXPECT_TRUE(tu::sameBits(each, t.want.out)) << t.where();
    EXPECT_EQ(th::takeLooseWarnings().size(), t.want.singular) << t.where();
  }
}

}  // namespace
