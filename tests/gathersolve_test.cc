// pivotsolve problem by problem gives the oracle's bits (oracles.h) and one warning per
// singular problem on random batches of every kind of batch_util.h: batchsolve's kernel
// eliminates several problems side by side and falls back to this one problem at a time
// around singular matrices, which may change no result bit and no count of warnings (the
// kernel itself is checked on the same table in lanesolve_test.cc).
#include <random>
#include <string>

#include "plugins/batchsolve/gathersolve.h"
#include "shared/pivotsolve.h"
#include "tests/oracles.h"
#include "tests/test_util.h"
#include "tests/widths.h"

using namespace numplug;

namespace {

// The batches of batch_util.h at the orders whose batch sizes it widens, with their oracle
// solutions, drawn once. (batchsolve's kernel is checked on every batch of the table at every
// width and order in lanesolve_test.cc.)
struct Batch {
  batch::Kind kind;
  std::ptrdiff_t n, m;
  std::vector<double> b, a;
  oracle::Solved want;
  std::string where() const {
    return batch::name(kind) + " n=" + std::to_string(n) + " m=" + std::to_string(m);
  }
};

const std::vector<Batch>& batches() {
  static const std::vector<Batch> all = [] {
    std::vector<Batch> v;
    std::mt19937_64 gen(20261222);
    for (batch::Kind kind : batch::kinds)
      for (std::ptrdiff_t n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33})
        for (std::ptrdiff_t m : batch::batchsizes(n)) {
          Batch t{kind, n, m, batch::draw(kind, m * n, gen), batch::matrices(kind, m, n, gen), {}};
          t.want = oracle::solveeach(t.b, t.a, m, n);
          v.push_back(std::move(t));
        }
    return v;
  }();
  return all;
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
